// The bitmap picture kind: the whole stream is read and parsed as a BMP file; a failed load
// leaves the previous picture in place.
#include "source/codecs/BitmapGraphic.h"

#include "source/codecs/BmpReader.h"

#include <QIODevice>

void TBitmap::LoadFromStream(QIODevice& stream) {
    const QByteArray data = stream.readAll();
    FImage = ReadBmp(data);
}
