// A file name as the command line gives it: the argument's own bytes, which need not be valid
// UTF-8. A QString cannot carry such a name (Qt decodes names as UTF-8 and loses invalid bytes),
// so the file is opened from the bytes and handed on as an open QFile.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The name as messages show it: invalid bytes become U+FFFD.
QString ShownFileName(const QByteArray& name);

// True when Qt's own decoding and encoding of the name give its bytes back, so that the name
// opens as a QString alike.
bool NameSurvivesAsQString(const QByteArray& name);

// Opens the file named by the bytes for reading into file; false, with errno set, when it cannot
// be opened or is not a regular file (a folder, a pipe, a device).
bool OpenNativeFileForReading(QFile& file, const QByteArray& name);

// The name made absolute against the current folder, byte for byte, as QFileInfo does for a
// QString.
QByteArray AbsoluteNativeFileName(const QByteArray& name);
