#include "codecs/png/PngWriter.h"

#include "base/Errors.h"
#include "codecs/ReplacingFile.h"

#include <QBuffer>
#include <QImageWriter>

void SavePngToStream(const QImage& picture, QIODevice& stream) {
    // The encoder writes in many small pieces: it fills a buffer, which goes to the stream in
    // one write, so that a short write is seen as such.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || stream.write(bytes) != bytes.size())
        throw EWriteError(Messages::StreamWriteError());
}

void SavePngToFile(const QImage& picture, const QString& fileName) {
    TReplacingFile file(fileName);
    SavePngToStream(picture, file.Device());
    file.Commit();
}
