// The BMP file parser: Windows and core headers, 1 to 32 bits per pixel, colour tables, bit-field
// masks and RLE4/RLE8, into a QImage that keeps the file's bit depth and colour table.
#pragma once

#include "codecs/PixelBudget.h"

#include <QByteArrayView>
#include <QImage>

class QIODevice;

// Parses a BMP file from the stream's position to its end, or from memory. Empty data gives a null
// image. 1, 4 and 8 bits per pixel give Format_Indexed8 with the colour table padded to 2^bits
// entries with black; 16, 24 and 32 bits give Format_RGB32. The file's depth is kept as the image
// text "BitsPerPixel". Fails with "Stream read error" (EReadError), "Bitmap image is not valid"
// (EInvalidGraphic) or "Out of memory" (EOutOfMemory) for a picture beyond the pixel budget (or
// beyond `maxPixels`), before its memory is taken. Time follows the data: rows that the data does
// not reach are left 0 without being visited.
QImage ReadBmp(QIODevice& stream, qint64 maxPixels = kMaxPicturePixels);
QImage ReadBmp(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels);
