/*
 * Holds the file's bytes at load and decodes them on conversion.
 */
#include "source/codecs/JPEGImage.h"

#include <QIODevice>

void TJPEGImage::LoadFromStream(QIODevice& stream) { FData = stream.readAll(); }

QImage TJPEGImage::AssignToBitmap() const { return QImage::fromData(FData, "JPEG"); }
