/*
 * Default file path for picture kinds: the file is opened read-only and passed to the kind's
 * LoadFromStream, and bitmap conversion throws unless overridden.
 */
#include "source/codecs/Graphic.h"

#include "base/Errors.h"

#include <QFile>

void TGraphic::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Messages::CannotOpenFile(fileName));
    LoadFromStream(file);
}

QImage TGraphic::AssignToBitmap() const {
    throw EInvalidGraphicOperation(
        QStringLiteral("Cannot assign a %1 to a %2").arg(QLatin1String(ClassName()), "TBitmap"));
}
