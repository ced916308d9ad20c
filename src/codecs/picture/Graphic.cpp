#include "codecs/picture/Graphic.h"

#include "base/Errors.h"
#include "base/FileNode.h"

#include <QFile>
#include <cerrno>

void TGraphic::LoadFromFile(const QString& fileName) {
    // A pipe or a device is no picture file: it is refused rather than read (or waited for).
    QFile file;
    if (!OpenRegularFileForReading(file, fileName)) {
        const int error = errno;
        throw CannotOpenError(fileName, WhyNotReadable(QFile::encodeName(fileName), error));
    }
    LoadFromStream(file);
}

QImage TGraphic::AssignToBitmap() const {
    throw EInvalidGraphicOperation(
        QStringLiteral("Cannot assign a %1 to a %2").arg(QLatin1String(ClassName()), "TBitmap"));
}
