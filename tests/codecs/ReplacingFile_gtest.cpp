// Replacing a file: a flush to the disk that fails keeps the old file. In a folder that takes no
// temporary file the new content replaces the old one exactly, and a full disk or a file size
// limit leaves the old file as it was (its space is reserved before the first old byte is
// overwritten).
#include "base/Errors.h"
#include "codecs/ReplacingFile.h"
#include "support/FileSizeLimit.h"
#include "support/RawEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The flush to the disk, as the C library does it, unless a test makes it fail as a disk that
// reports an I/O error does. Defined here, it takes the place of the library's for the whole
// process, Qt's calls included.
std::atomic<bool> gFlushFails{false};

extern "C" int fdatasync(int fd) {
    if (gFlushFails)
        return errno = EIO, -1;
    using Flush = int (*)(int);
    static const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// Makes `folder` refuse new entries while its files stay writable: no write permission for an
// ordinary user; for root, whom permissions do not bind, the immutable attribute.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& folder) : FFolder(QFile::encodeName(folder)) {
        if (geteuid() != 0) {
            FClosed = ::chmod(FFolder.constData(), 0555) == 0;
            return;
        }
        const int fd = ::open(FFolder.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            FClosed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ClosedFolder() {
        if (!FClosed)
            return;
        if (geteuid() != 0) {
            ::chmod(FFolder.constData(), 0755);
            return;
        }
        const int fd = ::open(FFolder.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool Closed() const { return FClosed; }

private:
    QByteArray FFolder;
    bool FClosed = false;
};

void Replace(const QString& name, const QByteArray& content) {
    TReplacingFile file(name);
    ASSERT_EQ(file.Device().write(content), content.size());
    file.Commit();
}

TEST(ReplacingFile, AFailedFlushToTheDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    const QByteArray old = Pattern(3000, 'a');
    WriteFile(name, old);
    QString message, detail;
    gFlushFails = true;
    try {
        Replace(name, Pattern(100000, 'z'));
    } catch (const EWriteError& e) {
        message = e.Message();
        detail = e.Detail();
    }
    gFlushFails = false;
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(detail, "Input/output error"); // the system's words for the flush's EIO
    EXPECT_TRUE(ReadFile(name) == old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.bmp"});
    // With the disk well again, the same save goes through.
    const QByteArray content = Pattern(100000, 'z');
    Replace(name, content);
    EXPECT_TRUE(ReadFile(name) == content);
}

TEST(ReplacingFile, InPlaceReplacementWritesExactlyTheNewContent) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    const struct {
        const char* what;
        qsizetype oldSize, newSize;
    } cases[] = {{"longer than the old file", 1000, 70000},
                 {"shorter than the old file", 70000, 1000},
                 {"empty", 500, 0}};
    for (const auto& c : cases) {
        WriteFile(name, Pattern(c.oldSize, 'a'));
        const QByteArray content = Pattern(c.newSize, 'z');
        {
            ClosedFolder closed(dir.path());
            if (!closed.Closed())
                GTEST_SKIP() << "this file system cannot close a folder to new files";
            Replace(name, content);
        }
        EXPECT_TRUE(ReadFile(name) == content) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.bmp"}) << c.what;
    }
}

TEST(ReplacingFile, InPlaceReplacementPastAFileSizeLimitKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    const QByteArray old = Pattern(3000, 'a');
    WriteFile(name, old);
    ClosedFolder closed(dir.path());
    if (!closed.Closed())
        GTEST_SKIP() << "this file system cannot close a folder to new files";

    // A write limit above the old file and below the new one: EFBIG instead of the signal.
    const std::optional<QString> message =
        WriteErrorBeyondSizeLimit(4096, [&] { Replace(name, Pattern(100000, 'z')); });
    ASSERT_TRUE(message);

    EXPECT_EQ(*message, "Stream write error");
    EXPECT_TRUE(ReadFile(name) == old);
}

// A small file system of its own, whose inodes are all taken (so it takes no temporary file) and
// whose space is too small for the new content.
TEST(ReplacingFile, InPlaceReplacementOnAFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // Inodes: the root folder and the one file.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,nr_inodes=2,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    const QString name = dir.filePath("picture.bmp");
    const QByteArray old = Pattern(20000, 'a');
    WriteFile(name, old);
    ASSERT_FALSE(QFile(dir.filePath("other")).open(QIODevice::WriteOnly)); // no inode left

    QString message, detail;
    try {
        Replace(name, Pattern(200000, 'z'));
    } catch (const EWriteError& e) {
        message = e.Message();
        detail = e.Detail();
    }
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(detail, "No space left on device");
    EXPECT_TRUE(ReadFile(name) == old);
    // What fits is still written in place.
    const QByteArray fits = Pattern(30000, 'q');
    Replace(name, fits);
    EXPECT_TRUE(ReadFile(name) == fits);
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

TEST(ReplacingFile, NoFileAndNoTemporaryFileCannotBeCreated) {
    QTemporaryDir dir;
    const QString name = dir.filePath("new.bmp");
    ClosedFolder closed(dir.path());
    if (!closed.Closed())
        GTEST_SKIP() << "this file system cannot close a folder to new files";
    EXPECT_THROW(TReplacingFile file(name), EFCreateError);
    EXPECT_FALSE(QFile::exists(name));
}

// Names given as bytes that are not valid UTF-8, which no QString carries.

QByteArray ReadNative(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    ::close(fd);
    return bytes;
}

void ReplaceNative(const QByteArray& name, const QByteArray& content) {
    TReplacingFile file(name);
    ASSERT_EQ(file.Device().write(content), content.size());
    file.Commit();
}

void WriteNative(const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

TEST(ReplacingFile, ANameNotInUtf8IsWrittenByItsBytes) {
    QTemporaryDir dir;
    const RawEntriesRemoved removed(dir.path());
    const QByteArray odd = "caf\xe9\xff.bmp";
    const QByteArray name = QFile::encodeName(dir.path()) + '/' + odd;
    // New, then over the old file.
    for (const QByteArray& content : {Pattern(70000, 'n'), Pattern(10, 'r')}) {
        ReplaceNative(name, content);
        EXPECT_TRUE(ReadNative(name) == content);
        EXPECT_EQ(EntriesOf(dir.path()), QByteArrayList{odd});
    }
    // Through a link, the file it leads to is replaced and the link stays.
    const QByteArray link = QFile::encodeName(dir.path()) + "/link\xff.bmp";
    ASSERT_EQ(::symlink(odd.constData(), link.constData()), 0);
    const QByteArray content = Pattern(3000, 'l');
    ReplaceNative(link, content);
    struct stat info {};
    ASSERT_EQ(::lstat(link.constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(ReadNative(name) == content);
    EXPECT_EQ(EntriesOf(dir.path()), (QByteArrayList{odd, "link\xff.bmp"}));
}

// A flush that fails, a write that falls short and a save given up before its commit all keep
// the old file and leave nothing beside it.
TEST(ReplacingFile, ANameNotInUtf8KeepsTheOldFileWhenTheSaveFails) {
    QTemporaryDir dir;
    const RawEntriesRemoved removed(dir.path());
    const QByteArray odd = "old\xff.bmp";
    const QByteArray name = QFile::encodeName(dir.path()) + '/' + odd;
    const QByteArray old = Pattern(3000, 'a');
    WriteNative(name, old);

    gFlushFails = true;
    QString flushed;
    try {
        ReplaceNative(name, Pattern(100000, 'z'));
    } catch (const EWriteError& e) {
        flushed = e.Message();
    }
    gFlushFails = false;
    EXPECT_EQ(flushed, "Stream write error");
    EXPECT_TRUE(ReadNative(name) == old);
    EXPECT_EQ(EntriesOf(dir.path()), QByteArrayList{odd});

    // As the writers do, a write that falls short is told at once.
    const std::optional<QString> limited = WriteErrorBeyondSizeLimit(4096, [&] {
        TReplacingFile file(name);
        const QByteArray content = Pattern(100000, 'z');
        if (file.Device().write(content) != content.size())
            throw EWriteError(Messages::StreamWriteError());
        file.Commit();
    });
    if (limited) {
        EXPECT_EQ(*limited, "Stream write error");
        EXPECT_TRUE(ReadNative(name) == old);
        EXPECT_EQ(EntriesOf(dir.path()), QByteArrayList{odd});
    }

    {
        TReplacingFile file(name);
        file.Device().write(Pattern(5000, 'g'));
    }
    EXPECT_TRUE(ReadNative(name) == old);
    EXPECT_EQ(EntriesOf(dir.path()), QByteArrayList{odd});
}

TEST(ReplacingFile, ANameNotInUtf8InAFolderThatTakesNoNewFile) {
    QTemporaryDir dir;
    const RawEntriesRemoved removed(dir.path());
    const QByteArray name = QFile::encodeName(dir.path()) + "/old\xff.bmp";
    WriteNative(name, Pattern(70000, 'a'));
    const QByteArray content = Pattern(1000, 'z');
    QString message;
    {
        ClosedFolder closed(dir.path());
        if (!closed.Closed())
            GTEST_SKIP() << "this file system cannot close a folder to new files";
        ReplaceNative(name, content);
        try {
            TReplacingFile file(QFile::encodeName(dir.path()) + "/new\xff.bmp");
        } catch (const EFCreateError& e) {
            message = e.Message();
        }
    }
    EXPECT_TRUE(ReadNative(name) == content);
    EXPECT_EQ(message, "Cannot create file " + dir.path() + "/new\uFFFD.bmp");
    EXPECT_EQ(EntriesOf(dir.path()), QByteArrayList{"old\xff.bmp"});
}

} // namespace
