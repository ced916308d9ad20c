// What ExecuteFile hands a document or an address to: the desktop's default program, or what a
// test puts in its place so that nothing is opened.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

using TFileOpener = std::function<void(const QString& fileName, const QString& params,
                                       const QString& dir, int showCmd)>;

// The message when the desktop has no program to open a file name or address with.
QString NoProgramToOpen(const QString& fileName);

// Replaces the opener; an empty one brings back the desktop's.
void SetFileOpener(TFileOpener opener);
// The opener in use.
const TFileOpener& FileOpener();

// The address a file name stands for: a URL where it has a scheme ("MailTo:", "https:"), else a
// local file, relative to the folder given or the current one.
QUrl UrlOfFileName(const QString& fileName, const QString& dir);
