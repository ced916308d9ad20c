// The bitmap picture kind: the stream is parsed as a BMP file; a failed load leaves the previous
// picture in place.
#include "codecs/bmp/BitmapGraphic.h"

#include "codecs/bmp/BmpReader.h"

void TBitmap::LoadFromStream(QIODevice& stream) {
    FImage = ReadBmp(stream);
}
