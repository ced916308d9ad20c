// TReplacingFile: how every writer replaces a file. The bytes go to a temporary file beside the
// target, which takes the target's place only once all of them are written, so a failed save
// leaves an existing file as it was. In a folder that takes no temporary file, a writable
// existing file is replaced in place instead: the whole new content is gathered first and its
// space reserved on the disk before the first old byte is overwritten, so a full disk leaves the
// old file as it was too; only a process killed while it overwrites can leave it damaged.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QString>

class TReplacingFile {
public:
    // Opens the file for replacing; "Cannot create file %s" when it cannot be created, also
    // when an existing file is read-only.
    explicit TReplacingFile(const QString& fileName);

    // Unbuffered, so that every write tells at once how much the disk took.
    QIODevice& Device();

    // Puts the new file in place once it is on the disk; "Stream write error" when any write
    // fell short or the flush to the disk failed, in which case the old file stays.
    void Commit();

private:
    void CommitInPlace();

    QSaveFile FFile;
    // In place: the open target, untouched until Commit, and the new content gathered for it.
    QFile FTarget;
    QByteArray FContent;
    QBuffer FGathered;
    bool FInPlace = false;
};
