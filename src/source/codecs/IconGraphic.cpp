/*
 * Reads the stream to its end and keeps no data.
 */
#include "source/codecs/IconGraphic.h"

#include <QIODevice>

void TIcon::LoadFromStream(QIODevice& stream) { stream.readAll(); }
