#include "export/codecs/BmpWriter.h"

// Placeholders until the BMP writer lands.
void SaveBitmapToStream(const QImage&, int, QIODevice&) {}
void SaveBitmapToFile(const QImage&, int, const QString&) {}
