#include "codecs/ReplacingFile.h"

#include "base/Errors.h"
#include "base/NativeFileName.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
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

// The name the bytes go to: a link is followed to the file it names, as QSaveFile does, up to
// a depth past which the name itself is taken.
QByteArray LinkedName(const QByteArray& name) {
    QByteArray current = name;
    for (int depth = 0; depth < 128; ++depth) {
        struct stat link {};
        if (::lstat(current.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return current;
        target.truncate(length);
        const qsizetype slash = current.lastIndexOf('/');
        current = target.startsWith('/') || slash < 0 ? target : current.left(slash + 1) + target;
    }
    return name;
}

// A new file beside `name`, made as QSaveFile makes its temporary file (mode 0666 less the
// umask); -1 when the folder takes none.
int CreateFileBeside(const QByteArray& name, QByteArray& created) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        created = name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// "Cannot create file %s" with the system's words for `error` as its detail.
EFCreateError CreateError(const QString& shownName, const QString& cause) {
    const QString message = Messages::CannotCreateFile(shownName);
    return EFCreateError(message, Messages::Because(message, cause));
}
EFCreateError CreateError(const QString& shownName, int error) {
    return CreateError(shownName, Messages::SystemErrorText(error));
}

// "Stream write error" with the system's words for `error` as its detail.
EWriteError WriteError(int error) {
    return EWriteError(Messages::StreamWriteError(), Messages::SystemErrorText(error));
}
EWriteError WriteError(const QString& cause) {
    return EWriteError(Messages::StreamWriteError(), cause);
}

// Why an existing file cannot be written: the errno of access(), EACCES when it tells none.
int NotWritableError(const QByteArray& path) {
    return ::access(path.constData(), W_OK) != 0 && errno != 0 ? errno : EACCES;
}

// The words for a node that takes no file: a pipe that no program reads, or what it is.
QString NodeRefusal(const struct stat& node, bool opened, int error) {
    if (S_ISFIFO(node.st_mode) && !opened && error == ENXIO)
        return QStringLiteral("no program reads the pipe");
    if (S_ISSOCK(node.st_mode))
        return QStringLiteral("it is a socket");
    if (S_ISBLK(node.st_mode))
        return QStringLiteral("it is a block device");
    return Messages::SystemErrorText(opened ? EINVAL : error);
}

} // namespace

TReplacingFile::TReplacingFile(const QString& fileName) : FFile(fileName), FTarget(fileName) {
    Open(fileName);
}

TReplacingFile::TReplacingFile(const QByteArray& nativeName) {
    if (!NameSurvivesAsQString(nativeName)) {
        OpenNative(nativeName);
        return;
    }
    const QString fileName = QFile::decodeName(nativeName);
    FFile.setFileName(fileName);
    FTarget.setFileName(fileName);
    Open(fileName);
}

void TReplacingFile::Open(const QString& fileName) {
    struct stat target {};
    const bool exists = ::stat(QFile::encodeName(fileName).constData(), &target) == 0;
    // A folder meets the usual refusal below.
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        OpenNode(QFile::encodeName(fileName), fileName);
        return;
    }
    const QFileInfo existing(fileName);
    if (existing.exists() && !existing.isWritable())
        throw CreateError(fileName, NotWritableError(QFile::encodeName(fileName)));
    FFile.setDirectWriteFallback(false);
    if (FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (exists)
            KeepOwnerAndMode(FFile.handle(), target);
        return;
    }
    // No temporary file here: an existing file that opens for writing is replaced in place. It
    // is opened now, so that a file that cannot be replaced is refused before anything is
    // written, but without truncating it: nothing of it changes before Commit.
    if (!existing.exists())
        throw CreateError(fileName, FFile.errorString());
    if (!FTarget.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw CreateError(fileName, FTarget.errorString());
    FInPlace = true;
    Gather();
}

// The same steps as Open, on the bytes: a node is written into; a folder, a read-only file and
// a name nothing can be made under are refused; a folder that takes no new file has an existing
// file replaced in place.
void TReplacingFile::OpenNative(const QByteArray& name) {
    const QString shown = ShownFileName(name);
    struct stat target {};
    const bool exists = ::stat(name.constData(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        OpenNode(name, shown);
        return;
    }
    if (exists && S_ISDIR(target.st_mode))
        throw CreateError(shown, EISDIR);
    if (exists && ::access(name.constData(), W_OK) != 0)
        throw CreateError(shown, NotWritableError(name));
    const QByteArray finalName = LinkedName(name);
    QByteArray temp;
    const int fd = CreateFileBeside(finalName, temp);
    const int besideError = errno;
    if (fd >= 0) {
        if (!FNative.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                          QFileDevice::DontCloseHandle)) {
            ::close(fd);
            ::unlink(temp.constData());
            throw CreateError(shown, FNative.errorString());
        }
        FNativeHandle = fd;
        FNativeTemp = temp;
        FNativeName = finalName;
        if (exists)
            KeepOwnerAndMode(fd, target);
        return;
    }
    const int old = exists ? ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY) : -1;
    if (old < 0)
        throw CreateError(shown, exists ? errno : besideError);
    if (!FTarget.open(old, QIODevice::ReadWrite | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        ::close(old);
        throw CreateError(shown, FTarget.errorString());
    }
    FInPlace = true;
    Gather();
}

TReplacingFile::~TReplacingFile() {
    if (FNode >= 0)
        ::close(FNode);
    DiscardNative();
}

void TReplacingFile::DiscardNative() {
    if (FNativeHandle < 0)
        return;
    FNative.close();
    ::close(FNativeHandle);
    FNativeHandle = -1;
    ::unlink(FNativeTemp.constData());
}

// A character device or a pipe is opened now, so that one that takes nothing is refused before
// anything is made. A pipe is opened without waiting: with no program reading it, open() fails
// (ENXIO) at once instead of holding the save for ever. Whatever else it is, it stays as it is.
void TReplacingFile::OpenNode(const QByteArray& path, const QString& shownName) {
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int openError = errno;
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
    const int error = fd >= 0 ? EINVAL : openError;
    if (fd >= 0)
        ::close(fd);
    else
        ::stat(path.constData(), &node);
    throw CreateError(shownName, NodeRefusal(node, fd >= 0, error));
}

std::unique_ptr<TReplacingFile> TReplacingFile::IntoDescriptor(int fd) {
    std::unique_ptr<TReplacingFile> file(new TReplacingFile());
    file->FNode = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file->FNode < 0)
        throw EFCreateError(Messages::CannotCreateFile(QStringLiteral("-")));
    file->Gather();
    return file;
}

void TReplacingFile::Gather() {
    FGathered.setBuffer(&FContent);
    FGathered.open(QIODevice::WriteOnly);
}

QIODevice& TReplacingFile::Device() {
    if (FInPlace || FNode >= 0)
        return FGathered;
    if (FNativeHandle >= 0)
        return FNative;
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
    if (FNativeHandle >= 0) {
        CommitNative();
        return;
    }
    // QSaveFile's commit would put a file whose late write failed in place of the old one, so a
    // short write is never committed. Nor is a file whose flush to the disk failed: the commit
    // flushes too but does not look at the result, so the file is flushed here first (the
    // commit's second flush then finds nothing left to do).
    if (FFile.error() != QFileDevice::NoError) {
        const QString cause = WriteFailure();
        FFile.cancelWriting();
        throw WriteError(cause);
    }
    if (::fdatasync(FFile.handle()) != 0) {
        const int error = errno;
        FFile.cancelWriting();
        throw WriteError(error);
    }
    if (!FFile.commit())
        throw WriteError(FFile.errorString());
}

QString TReplacingFile::WriteFailure() const {
    const QFileDevice* file = nullptr;
    int shortWrite = 0;
    if (FNativeHandle >= 0) {
        file = &FNative;
        shortWrite = FNative.ShortWriteError();
    } else if (!FInPlace && FNode < 0) {
        file = &FFile;
        shortWrite = FFile.ShortWriteError();
    }
    if (file && file->error() != QFileDevice::NoError)
        return file->errorString();
    return shortWrite != 0 ? Messages::SystemErrorText(shortWrite) : QString();
}

// As QSaveFile commits: a file any write of which fell short, or whose flush to the disk or
// close failed, is removed and the old one kept; a whole one is renamed over it.
void TReplacingFile::CommitNative() {
    QString cause = WriteFailure();
    const bool written = FNative.error() == QFileDevice::NoError;
    const bool whole = written && ::fdatasync(FNativeHandle) == 0;
    if (written && !whole)
        cause = Messages::SystemErrorText(errno);
    FNative.close();
    const int fd = FNativeHandle;
    FNativeHandle = -1;
    const bool closed = ::close(fd) == 0;
    if (whole && !closed)
        cause = Messages::SystemErrorText(errno);
    if (!whole || !closed || ::rename(FNativeTemp.constData(), FNativeName.constData()) != 0) {
        if (whole && closed)
            cause = Messages::SystemErrorText(errno);
        ::unlink(FNativeTemp.constData());
        throw WriteError(cause);
    }
}

namespace {

// False with errno set when a write fails (ENOSPC for one that writes nothing).
bool WriteAllAt(int fd, const char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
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
    int error = 0;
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
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
    }
    ::close(fd);
    if (!written)
        throw WriteError(error);
}

void TReplacingFile::CommitInPlace() {
    FGathered.close();
    const int fd = FTarget.handle();
    const qint64 size = FContent.size();
    struct stat before {};
    if (fd < 0)
        throw WriteError(EBADF);
    if (::fstat(fd, &before) != 0)
        throw WriteError(errno);
    // Reserve the space first: on a full disk (or past a file size limit) this fails while the
    // old bytes are all still there. A reservation that failed part way is cut back.
    if (size > 0) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(size));
        if (reserved != 0) {
            if (::ftruncate(fd, before.st_size) != 0) {
                // The old bytes are untouched either way; only the size may show the attempt.
            }
            throw WriteError(reserved);
        }
    }
    if (!WriteAllAt(fd, FContent.constData(), size) || ::ftruncate(fd, off_t(size)) != 0 ||
        ::fdatasync(fd) != 0)
        throw WriteError(errno);
    FTarget.close();
}
