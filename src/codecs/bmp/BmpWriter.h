// The BMP writer: a Windows bitmap without compression, rows from the bottom up, in the bit depth
// asked for (32, 24, 16, or 8 and fewer with a colour table).
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Writes the picture as a BMP stream of `bitsPerPixel`; "Stream write error" on a short write.
void SaveBitmapToStream(const QImage& picture, int bitsPerPixel, QIODevice& stream);

// Writes the picture to a file, replacing it only once the whole picture is written;
// "Cannot create file %s" when it cannot be created.
void SaveBitmapToFile(const QImage& picture, int bitsPerPixel, const QString& fileName);
