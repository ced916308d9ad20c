#include "source/codecs/GIFImage.h"

#include <QIODevice>

void TGIFImage::LoadFromStream(QIODevice& stream) {
    // Placeholder until the GIF reader lands.
    stream.readAll();
    throw GIFException(QStringLiteral("Invalid GIF signature"));
}

QImage TGIFImage::AssignToBitmap() const { return QImage(); }
