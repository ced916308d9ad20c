/*
 * Consumes the whole stream without storing any of its bytes.
 */
#include "source/codecs/MetafileGraphic.h"

#include <QIODevice>

void TMetafile::LoadFromStream(QIODevice& stream) { stream.readAll(); }
