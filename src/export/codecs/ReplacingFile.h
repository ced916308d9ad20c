// TReplacingFile: how every writer replaces a file. The bytes go to a temporary file beside the
// target, which takes the target's place only once all of them are written, so a failed save
// leaves an existing file as it was.
#pragma once

#include <QSaveFile>
#include <QString>

class TReplacingFile {
public:
    // Opens the file for replacing; "Cannot create file %s" when it cannot be created, also
    // when an existing file is read-only.
    explicit TReplacingFile(const QString& fileName);

    // Unbuffered, so that every write tells at once how much the disk took.
    QIODevice& Device() { return FFile; }

    // Puts the new file in place; "Stream write error" when any write fell short, in which case
    // the old file stays.
    void Commit();

private:
    QSaveFile FFile;
};
