// What ExecuteFile hands a document or an address to: the desktop's default program.
#pragma once

#include <QString>
#include <QUrl>

// Opens the document or address with the desktop's default program. The desktop takes no
// parameters or show command; the outcome is ignored, as nothing is reported when no program
// opens the address.
void OpenWithDesktop(const QString& fileName, const QString& dir);

// The address a file name stands for: a URL where it has a scheme ("MailTo:", "https:"), else a
// local file, relative to the folder given or the current one.
QUrl UrlOfFileName(const QString& fileName, const QString& dir);
