#include "export/codecs/ReplacingFile.h"

#include "base/Errors.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TReplacingFile::TReplacingFile(const QString& fileName) : FFile(fileName), FTarget(fileName) {
    const QFileInfo existing(fileName);
    if (existing.exists() && !existing.isWritable())
        throw EFCreateError(Messages::CannotCreateFile(fileName));
    FFile.setDirectWriteFallback(false);
    if (FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    // No temporary file here: an existing file that opens for writing is replaced in place. It
    // is opened now, so that a file that cannot be replaced is refused before anything is
    // written, but without truncating it: nothing of it changes before Commit.
    if (!existing.exists() || !FTarget.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EFCreateError(Messages::CannotCreateFile(fileName));
    FInPlace = true;
    FGathered.setBuffer(&FContent);
    FGathered.open(QIODevice::WriteOnly);
}

QIODevice& TReplacingFile::Device() {
    if (FInPlace)
        return FGathered;
    return FFile;
}

void TReplacingFile::Commit() {
    if (FInPlace) {
        CommitInPlace();
        return;
    }
    // QSaveFile's commit would put a file whose late write failed in place of the old one, so a
    // short write is never committed. Nor is a file whose flush to the disk failed: the commit
    // flushes too but does not look at the result, so the file is flushed here first (the
    // commit's second flush then finds nothing left to do).
    if (FFile.error() != QFileDevice::NoError || ::fdatasync(FFile.handle()) != 0) {
        FFile.cancelWriting();
        throw EWriteError(Messages::StreamWriteError());
    }
    if (!FFile.commit())
        throw EWriteError(Messages::StreamWriteError());
}

namespace {

bool WriteAllAt(int fd, const char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

void TReplacingFile::CommitInPlace() {
    FGathered.close();
    const int fd = FTarget.handle();
    const qint64 size = FContent.size();
    struct stat before {};
    if (fd < 0 || ::fstat(fd, &before) != 0)
        throw EWriteError(Messages::StreamWriteError());
    // Reserve the space first: on a full disk (or past a file size limit) this fails while the
    // old bytes are all still there. A reservation that failed part way is cut back.
    if (size > 0) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(size));
        if (reserved != 0) {
            if (::ftruncate(fd, before.st_size) != 0) {
                // The old bytes are untouched either way; only the size may show the attempt.
            }
            throw EWriteError(Messages::StreamWriteError());
        }
    }
    if (!WriteAllAt(fd, FContent.constData(), size) || ::ftruncate(fd, off_t(size)) != 0 ||
        ::fdatasync(fd) != 0)
        throw EWriteError(Messages::StreamWriteError());
    FTarget.close();
}
