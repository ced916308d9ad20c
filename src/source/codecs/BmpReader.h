// The BMP file parser: Windows and core headers, 1 to 32 bits per pixel, colour tables, bit-field
// masks and RLE4/RLE8, into a QImage that keeps the file's bit depth and colour table.
#pragma once

#include <QByteArrayView>
#include <QImage>

class QIODevice;

// The largest picture the reader builds; larger claimed sizes fail with "Out of memory".
inline constexpr qint64 kBmpMaxPixels = qint64(1) << 28;

// Parses a BMP file from the stream's position to its end, or from memory. Empty data gives a null
// image. 1, 4 and 8 bits per pixel give Format_Indexed8 with the colour table padded to 2^bits
// entries with black; 16, 24 and 32 bits give Format_RGB32. The file's depth is kept as the image
// text "BitsPerPixel". Fails with "Stream read error" (EReadError), "Bitmap image is not valid"
// (EInvalidGraphic) or "Out of memory" (EOutOfMemory), also for a picture of more than `maxPixels`
// pixels.
QImage ReadBmp(QIODevice& stream, qint64 maxPixels = kBmpMaxPixels);
QImage ReadBmp(QByteArrayView data, qint64 maxPixels = kBmpMaxPixels);
