#include "source/codecs/GIFImage.h"

#include <QIODevice>

// Placeholders until the GIF writer lands.
void TGIFImage::Add(const QImage&) {}
void TGIFImage::SaveToStream(QIODevice&) const {}
void TGIFImage::SaveToFile(const QString&) const {}
