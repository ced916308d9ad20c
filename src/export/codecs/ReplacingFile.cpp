#include "export/codecs/ReplacingFile.h"

#include "base/Errors.h"

#include <QFileInfo>

TReplacingFile::TReplacingFile(const QString& fileName) : FFile(fileName) {
    // A folder that takes no temporary file still lets a writable file be replaced in place.
    FFile.setDirectWriteFallback(true);
    const QFileInfo existing(fileName);
    if ((existing.exists() && !existing.isWritable()) ||
        !FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(Messages::CannotCreateFile(fileName));
}

void TReplacingFile::Commit() {
    // QSaveFile's commit would put a file whose late write failed in place of the old one, so a
    // short write is never committed.
    if (FFile.error() != QFileDevice::NoError) {
        FFile.cancelWriting();
        throw EWriteError(Messages::StreamWriteError());
    }
    if (!FFile.commit())
        throw EWriteError(Messages::StreamWriteError());
}
