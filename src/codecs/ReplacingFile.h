// TReplacingFile: how every writer replaces a file. The bytes go to a temporary file beside the
// target, which takes the target's place only once all of them are written, so a failed save
// leaves an existing file as it was. In a folder that takes no temporary file, a writable
// existing file is replaced in place instead: the whole new content is gathered first and its
// space reserved on the disk before the first old byte is overwritten, so a full disk leaves the
// old file as it was too; only a process killed while it overwrites can leave it damaged.
// The new file keeps the old one's mode and, written by root, its owner and group.
//
// A name that leads (through links or not) to something that is not a regular file is never
// renamed over: a character device, and a pipe that a program reads, are written into, once the
// whole content is there; a pipe nobody reads, a socket, a block device and a folder are refused.
//
// A name may also be given as its own bytes (a command-line argument), which need not be valid
// UTF-8. One that a QString carries takes the QString way; any other is replaced alike, with
// the system's calls on the bytes, and shown in messages with U+FFFD for the invalid bytes.
//
// Every error carries the system's words for its cause as its detail ("Cannot create file
// a.png: File name too long", "No space left on device"); the messages stay the program's.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>
#include <cerrno>

// A file device that keeps the system's error of a write that fell short part way: Qt reports
// the error of a write only when nothing of it was written, so a write that fills the disk
// returns short with no error of its own.
template <class File> class TShortWriteKeeping : public File {
public:
    using File::File;
    // The errno of the last write that fell short, 0 when none did.
    int ShortWriteError() const { return FShortWriteError; }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        const qint64 written = File::writeData(data, length);
        if (written >= 0 && written < length)
            FShortWriteError = errno;
        return written;
    }

private:
    int FShortWriteError = 0;
};

class TReplacingFile {
public:
    // Opens the file for replacing; "Cannot create file %s" when it cannot be created, also
    // when an existing file is read-only, and when it is a node that takes no file (above).
    explicit TReplacingFile(const QString& fileName);
    explicit TReplacingFile(const QByteArray& nativeName);
    // Into an open descriptor (standard output), written into as a pipe is: the whole content at
    // Commit, the descriptor itself left open.
    static std::unique_ptr<TReplacingFile> IntoDescriptor(int fd);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Unbuffered, so that every write tells at once how much the disk took.
    QIODevice& Device();

    // Puts the new file in place once it is on the disk; "Stream write error" when any write
    // fell short or the flush to the disk failed, in which case the old file stays.
    void Commit();

    // The system's words for why a write into Device() failed ("No space left on device");
    // empty when no write failed.
    QString WriteFailure() const;

private:
    TReplacingFile() = default;
    void Open(const QString& fileName);
    void OpenNative(const QByteArray& name);
    void OpenNode(const QByteArray& path, const QString& shownName);
    void Gather();
    void CommitInPlace();
    void CommitIntoNode();
    void CommitNative();
    void DiscardNative();

    TShortWriteKeeping<QSaveFile> FFile;
    // In place: the open target, untouched until Commit, and the new content gathered for it.
    QFile FTarget;
    QByteArray FContent;
    QBuffer FGathered;
    bool FInPlace = false;
    // Into a device or a pipe: its descriptor, open from the start, written at Commit.
    int FNode = -1;
    // A name that is no QString: the temporary file beside the target, open from the start and
    // renamed over FNativeName at Commit, removed when it is not.
    TShortWriteKeeping<QFile> FNative;
    int FNativeHandle = -1;
    QByteArray FNativeTemp;
    QByteArray FNativeName;
};
