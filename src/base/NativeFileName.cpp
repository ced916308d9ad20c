/*
 * Handles file names as raw bytes and passes them to the system calls unchanged. A QString is made
 * only to show a name or to test whether Qt could carry it.
 */
#include "base/NativeFileName.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ShownFileName(const QByteArray& name) {
    return QString::fromUtf8(name);
}

// A lone byte FF decodes to U+FFFD and encodes back as EF BF BD, so such a name fails the test.
bool NameSurvivesAsQString(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool OpenNativeFileForReading(QFile& file, const QByteArray& name) {
    // Without waiting in open(): a pipe that nothing writes to would hold it for ever. Only a
    // regular file is a picture.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        // Chosen before the close, which may change errno.
        const int error = !known ? errno : S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QByteArray AbsoluteNativeFileName(const QByteArray& name) {
    if (name.startsWith('/'))
        return name;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return name;
    // In the root folder getcwd gives "/" already, so "a.bmp" becomes "/a.bmp", not "//a.bmp".
    QByteArray absolute(folder);
    if (!absolute.endsWith('/'))
        absolute += '/';
    return absolute + name;
}
