/*
 * Classifies what a name leads to by the mode bits of stat, and opens regular files only. The
 * questions asked by name hold nothing open, so their answers can be stale by the next call. The
 * opener therefore checks the descriptor it already has.
 */
#include "base/FileNode.h"

#include "base/Errors.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The callers' stat has followed the links, so no link's mode arrives here; a mode that passes
// none of the tests counts as a socket.
TFileNode KindOf(mode_t mode) {
    if (S_ISREG(mode))
        return TFileNode::Regular;
    if (S_ISDIR(mode))
        return TFileNode::Directory;
    if (S_ISCHR(mode))
        return TFileNode::CharDevice;
    if (S_ISBLK(mode))
        return TFileNode::BlockDevice;
    if (S_ISFIFO(mode))
        return TFileNode::Fifo;
    return TFileNode::Socket;
}
} // namespace

TFileNode FileNodeOf(const QString& fileName) {
    struct stat info {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return TFileNode::Missing;
    return KindOf(info.st_mode);
}

// The errno comes in as `error` because the stat here may overwrite it. A regular file, or a
// failed stat, ends at the system's words for it.
QString WhyNotReadable(const QByteArray& encodedName, int error) {
    struct stat info {};
    if (::stat(encodedName.constData(), &info) == 0) {
        switch (KindOf(info.st_mode)) {
        case TFileNode::Directory:
            return QStringLiteral("it is a folder");
        case TFileNode::Fifo:
            return QStringLiteral("it is a pipe");
        case TFileNode::CharDevice:
        case TFileNode::BlockDevice:
            return QStringLiteral("it is a device");
        case TFileNode::Socket:
            return QStringLiteral("it is a socket");
        default:
            break;
        }
    }
    return Messages::SystemErrorText(error);
}

bool IsNullDevice(const QString& fileName) {
    struct stat info {};
    struct stat null {};
    // Device numbers are compared, not names, so a link or a second node for the same device
    // counts too.
    return !fileName.isEmpty() && ::stat(QFile::encodeName(fileName).constData(), &info) == 0 &&
           S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           info.st_rdev == null.st_rdev;
}

bool OpenRegularFileForReading(QFile& file, const QString& fileName) {
    // Without O_NONBLOCK, opening a pipe that no program writes to waits for ever.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // The flag served only the open; later reads go without it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(fileName);
    // From a successful open on, the QFile owns the descriptor and closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
