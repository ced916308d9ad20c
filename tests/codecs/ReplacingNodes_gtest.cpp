// Replacing a file whose name leads (here through a link) to something that is no regular file:
// a character device and a pipe that a program reads are written into, anything else is refused,
// and the node is never renamed over or removed. A file replaced keeps its mode, and, replaced by
// root, its owner and group.
#include "base/Errors.h"
#include "codecs/ReplacingFile.h"
#include "support/RawEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

mode_t KindOf(const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// A pipe's reading end, open before the save opens the other, that reads until the writer
// closes (or stops after `limit` bytes).
class PipeReader {
public:
    explicit PipeReader(const QString& fifo)
        : FFd(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK)) {}
    ~PipeReader() {
        if (FThread.joinable())
            FThread.join();
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Open() const { return FFd >= 0; }
    // Starts reading, once the writer holds the pipe open (before it, a read sees the end).
    void Start(qsizetype limit = -1) {
        ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
        FThread = std::thread([this, limit] {
            char chunk[4096];
            ssize_t n;
            while ((limit < 0 || FRead.size() < limit) &&
                   (n = ::read(FFd, chunk, sizeof chunk)) > 0)
                FRead.append(chunk, n);
            ::close(FFd);
            FFd = -1;
        });
    }
    QByteArray Finish() {
        if (FThread.joinable())
            FThread.join();
        return FRead;
    }

private:
    int FFd;
    std::thread FThread;
    QByteArray FRead;
};

// The folder's entries, by their bytes.
int EntryCount(const QString& folder) {
    return int(EntriesOf(folder).size());
}

// A listening socket at `name`, closed with the object.
class Socket {
public:
    explicit Socket(const QString& name) : FFd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        if (FFd < 0 || size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        FBound = ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(FFd, 1) == 0;
    }
    ~Socket() {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Bound() const { return FBound; }

private:
    int FFd;
    bool FBound = false;
};

TEST(ReplacingNodes, NodesBehindALinkAreWrittenIntoOrRefusedAndStayWhatTheyAre) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socket = dir.filePath("socket");
    const Socket listening(socket);
    ASSERT_TRUE(listening.Bound());
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));

    const QByteArray content = Pattern(300000, 'c'); // more than a pipe holds at once
    struct Case {
        const char* what;
        QString target;
        mode_t kind;
        bool reader;
        QString message; // empty when the content goes in; %1 stands for the link's name
    } cases[] = {
        {"null device", "/dev/null", S_IFCHR, false, ""},
        {"device that takes nothing", "/dev/full", S_IFCHR, false, "Stream write error"},
        {"pipe that a program reads", fifo, S_IFIFO, true, ""},
        {"pipe that nobody reads", fifo, S_IFIFO, false, "Cannot create file %1"},
        {"socket", socket, S_IFSOCK, false, "Cannot create file %1"},
        {"folder", folder, S_IFDIR, false, "Cannot create file %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (KindOf(c.target) != c.kind)
            continue; // a system without that device
        const QString link = dir.filePath("picture.bmp");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.target, link));

        std::optional<PipeReader> reader;
        if (c.reader) {
            reader.emplace(fifo);
            ASSERT_TRUE(reader->Open());
        }
        QString message;
        try {
            TReplacingFile file(link);
            if (reader)
                reader->Start();
            ASSERT_EQ(file.Device().write(content), content.size());
            file.Commit();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message.isEmpty() ? c.message : c.message.arg(link));
        if (reader) {
            EXPECT_TRUE(reader->Finish() == content);
        }

        EXPECT_EQ(KindOf(link), mode_t(S_IFLNK));
        EXPECT_EQ(QFile::symLinkTarget(link), c.target);
        EXPECT_EQ(KindOf(c.target), c.kind);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"folder", "picture.bmp", "pipe", "socket"}));
    }
}

// The same through a link whose name is not valid UTF-8, given as its bytes.
TEST(ReplacingNodes, NodesBehindALinkNamedByBytesAreWrittenIntoOrRefused) {
    QTemporaryDir dir;
    const RawEntriesRemoved removed(dir.path());
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray link = QFile::encodeName(dir.path()) + "/picture\xff.bmp";
    const QString refused = "Cannot create file " + dir.path() + "/picture\uFFFD.bmp";

    const QByteArray content = Pattern(300000, 'c');
    struct Case {
        const char* what;
        QString target;
        mode_t kind;
        bool reader;
        QString message; // empty when the content goes in
    } cases[] = {
        {"null device", "/dev/null", S_IFCHR, false, ""},
        {"pipe that a program reads", fifo, S_IFIFO, true, ""},
        {"pipe that nobody reads", fifo, S_IFIFO, false, refused},
        {"folder", folder, S_IFDIR, false, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (KindOf(c.target) != c.kind)
            continue;
        ::unlink(link.constData());
        ASSERT_EQ(::symlink(QFile::encodeName(c.target).constData(), link.constData()), 0);
        std::optional<PipeReader> reader;
        if (c.reader) {
            reader.emplace(fifo);
            ASSERT_TRUE(reader->Open());
        }
        QString message;
        try {
            TReplacingFile file(link);
            if (reader)
                reader->Start();
            ASSERT_EQ(file.Device().write(content), content.size());
            file.Commit();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message);
        if (reader) {
            EXPECT_TRUE(reader->Finish() == content);
        }
        struct stat info {};
        ASSERT_EQ(::lstat(link.constData(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(KindOf(c.target), c.kind);
        EXPECT_EQ(EntryCount(dir.path()), 3); // the pipe, the folder and the link
    }
}

// A reader that goes away part way: the write fails with the program's message, instead of the
// pipe's signal ending the process.
TEST(ReplacingNodes, APipeWhoseReaderLeavesFailsTheSave) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PipeReader reader(fifo);
    ASSERT_TRUE(reader.Open());
    QString message;
    try {
        TReplacingFile file(fifo);
        reader.Start(100);
        const QByteArray content = Pattern(1 << 20, 'r');
        ASSERT_EQ(file.Device().write(content), content.size());
        file.Commit();
    } catch (const EWriteError& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, "Stream write error");
    EXPECT_GE(reader.Finish().size(), 100);
    EXPECT_EQ(KindOf(fifo), mode_t(S_IFIFO));
}

// The replacement is a new file: it takes the old one's mode and, when root saves over a file of
// another user, that user's owner and group, so that the owner can still read it.
TEST(ReplacingNodes, AReplacedFileKeepsItsModeAndOwner) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    const QByteArray encoded = QFile::encodeName(name);
    const bool root = ::geteuid() == 0;
    const uid_t owner = 65534; // nobody
    const gid_t group = 65534;
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
    if (root) {
        ASSERT_EQ(::chown(encoded.constData(), owner, group), 0);
    }

    const QByteArray content = Pattern(5000, 'n');
    {
        TReplacingFile file(name);
        ASSERT_EQ(file.Device().write(content), content.size());
        file.Commit();
    }
    struct stat after {};
    ASSERT_EQ(::stat(encoded.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Only root can save over another user's file; anyone else owns what they write anyway.
    if (root) {
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == content);
}

} // namespace
