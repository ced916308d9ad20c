#include "export/codecs/JpegWriter.h"

// Placeholders until the JPEG writer lands.
QByteArray EncodeJpeg(const QImage&, const JpegSettings&) { return QByteArray(); }
void SaveJpegToFile(const QImage&, const JpegSettings&, const QString&) {}
