// A folder's entries by their bytes, for names that are not valid UTF-8: listed, and removed as a
// guard ends, since a QTemporaryDir cannot name them and so cannot remove them with the rest.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <algorithm>
#include <dirent.h>
#include <unistd.h>

// Removes, before the folder's other files are, the entries whose names are not valid UTF-8.
class RawEntriesRemoved {
public:
    explicit RawEntriesRemoved(const QString& folder) : FFolder(QFile::encodeName(folder)) {}
    ~RawEntriesRemoved() {
        DIR* dir = ::opendir(FFolder.constData());
        while (dir) {
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const QByteArray name(entry->d_name);
            if (QFile::encodeName(QFile::decodeName(name)) != name)
                ::unlink((FFolder + '/' + name).constData());
        }
        if (dir)
            ::closedir(dir);
    }
    RawEntriesRemoved(const RawEntriesRemoved&) = delete;
    RawEntriesRemoved& operator=(const RawEntriesRemoved&) = delete;

private:
    QByteArray FFolder;
};

// The folder's entries but "." and "..", by their bytes, sorted.
inline QByteArrayList EntriesOf(const QString& folder) {
    QByteArrayList entries;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    while (dir) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries << name;
    }
    if (dir)
        ::closedir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}
