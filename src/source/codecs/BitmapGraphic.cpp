#include "source/codecs/BitmapGraphic.h"

#include <QIODevice>

void TBitmap::LoadFromStream(QIODevice& stream) {
    // Placeholder until the BMP reader lands.
    FImage = QImage::fromData(stream.readAll(), "BMP");
}
