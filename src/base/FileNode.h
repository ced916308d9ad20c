// What a file name leads to once its links are followed: a regular file, a folder, or a node
// (device, pipe, socket) that is no file at all. Readers and writers look before they open, so
// that a pipe does not hold them in open() and a node is never replaced by a file.
#pragma once

#include <QString>

class QFile;

enum class TFileNode { Missing, Regular, Directory, CharDevice, BlockDevice, Fifo, Socket };

// The kind of what `fileName` names, links followed; Missing when nothing is there (a dangling
// link included) or it cannot be looked at.
TFileNode FileNodeOf(const QString& fileName);

// Why a name cannot be read as a file, in words: what it leads to when that is no file ("it is
// a folder", "it is a pipe"), else the system's words for `error`, the errno of the failed open.
QString WhyNotReadable(const QByteArray& encodedName, int error);

// Whether `fileName` leads to the null device, the usual way to switch a file off.
bool IsNullDevice(const QString& fileName);

// Opens a regular file for reading without ever waiting in open(): false when it is missing,
// cannot be read, or is not a regular file.
bool OpenRegularFileForReading(QFile& file, const QString& fileName);
