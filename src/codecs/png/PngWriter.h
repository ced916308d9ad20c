// The PNG writer: the picture through Qt's PNG encoder, its colours kept exactly.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Writes the picture as a PNG stream; "Stream write error" when the encoder or the stream fails.
void SavePngToStream(const QImage& picture, QIODevice& stream);

// Writes the picture to a file, replacing it only once the whole picture is written;
// "Cannot create file %s" when it cannot be created.
void SavePngToFile(const QImage& picture, const QString& fileName);
