#include "export/codecs/ReplacingFile.h"

#include "base/Errors.h"

#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file takes the old file's place with the old file's mode and, when root writes
// it, its owner and group: a file of another user saved over by root stays that user's. The owner
// goes first, as a change of owner clears the set-id bits. A file system that keeps no owners
// or modes leaves the temporary file as it was made.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    if (fd < 0)
        return;
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Kept as the temporary file was made.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        // Likewise.
    }
}

} // namespace

TReplacingFile::TReplacingFile(const QString& fileName) : FFile(fileName), FTarget(fileName) {
    struct stat target {};
    const bool exists = ::stat(QFile::encodeName(fileName).constData(), &target) == 0;
    // A folder meets the usual refusal below.
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        OpenNode(fileName);
        return;
    }
    const QFileInfo existing(fileName);
    if (existing.exists() && !existing.isWritable())
        throw EFCreateError(Messages::CannotCreateFile(fileName));
    FFile.setDirectWriteFallback(false);
    if (FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (exists)
            KeepOwnerAndMode(FFile.handle(), target);
        return;
    }
    // No temporary file here: an existing file that opens for writing is replaced in place. It
    // is opened now, so that a file that cannot be replaced is refused before anything is
    // written, but without truncating it: nothing of it changes before Commit.
    if (!existing.exists() || !FTarget.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EFCreateError(Messages::CannotCreateFile(fileName));
    FInPlace = true;
    Gather();
}

TReplacingFile::~TReplacingFile() {
    if (FNode >= 0)
        ::close(FNode);
}

// A character device or a pipe is opened now, so that one that takes nothing is refused before
// anything is made. A pipe is opened without waiting: with no program reading it, open() fails
// (ENXIO) at once instead of holding the save for ever. Whatever else it is, it stays as it is.
void TReplacingFile::OpenNode(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat node {};
    if (fd >= 0 && ::fstat(fd, &node) == 0 && (S_ISCHR(node.st_mode) || S_ISFIFO(node.st_mode))) {
        // Writes may wait for the reader from here on: the content goes in whole.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            FNode = fd;
            Gather();
            return;
        }
    }
    if (fd >= 0)
        ::close(fd);
    throw EFCreateError(Messages::CannotCreateFile(fileName));
}

void TReplacingFile::Gather() {
    FGathered.setBuffer(&FContent);
    FGathered.open(QIODevice::WriteOnly);
}

QIODevice& TReplacingFile::Device() {
    if (FInPlace || FNode >= 0)
        return FGathered;
    return FFile;
}

void TReplacingFile::Commit() {
    if (FInPlace) {
        CommitInPlace();
        return;
    }
    if (FNode >= 0) {
        CommitIntoNode();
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

// Keeps a pipe whose reader has gone from ending the process with SIGPIPE while this thread
// writes into it: the signal is held back, and the one the write raised dropped, so that the
// write fails with EPIPE instead. A SIGPIPE that was pending before is left pending.
class TPipeSignalHeld {
public:
    TPipeSignalHeld() {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
        sigset_t pending;
        FWasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~TPipeSignalHeld() {
        if (!FWasPending) {
            const struct timespec now {};
            while (::sigtimedwait(&FPipe, nullptr, &now) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
    }
    TPipeSignalHeld(const TPipeSignalHeld&) = delete;
    TPipeSignalHeld& operator=(const TPipeSignalHeld&) = delete;

private:
    sigset_t FPipe;
    sigset_t FOld;
    bool FWasPending = false;
};

} // namespace

void TReplacingFile::CommitIntoNode() {
    FGathered.close();
    const int fd = FNode;
    FNode = -1;
    bool written = true;
    {
        const TPipeSignalHeld held;
        const char* data = FContent.constData();
        qint64 done = 0;
        while (done < FContent.size()) {
            const ssize_t n = ::write(fd, data + done, size_t(FContent.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                written = false;
                break;
            }
            done += n;
        }
    }
    ::close(fd);
    if (!written)
        throw EWriteError(Messages::StreamWriteError());
}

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
