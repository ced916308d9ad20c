#include "base/NativeFileName.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ShownFileName(const QByteArray& name) {
    return QString::fromUtf8(name);
}

bool NameSurvivesAsQString(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool OpenNativeFileForReading(QFile& file, const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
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
    QByteArray absolute(folder);
    if (!absolute.endsWith('/'))
        absolute += '/';
    return absolute + name;
}
