// What ExecuteFile hands a document or an address to: the desktop's default program.
#pragma once

#include <QString>
#include <QUrl>

// Opens the document or address with the desktop's default program. The desktop takes no
// parameters or show command. Where it has nothing to hand the address to at all, the error
// NoProgramToOpen is raised; what the program it hands the address to makes of it is that
// program's affair.
void OpenWithDesktop(const QString& fileName, const QString& dir);

// The message when the desktop has no program to open a file name or address with.
QString NoProgramToOpen(const QString& fileName);

// The address a file name stands for: a URL where it has a scheme ("MailTo:", "https:"), else a
// local file, relative to the folder given or the current one.
QUrl UrlOfFileName(const QString& fileName, const QString& dir);
