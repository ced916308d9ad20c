// The desktop's default program as the opener of documents and addresses.
#include "help/FileOpener.h"

#include <QDesktopServices>
#include <QDir>

void OpenWithDesktop(const QString& fileName, const QString& dir) {
    QDesktopServices::openUrl(UrlOfFileName(fileName, dir));
}

QUrl UrlOfFileName(const QString& fileName, const QString& dir) {
    // A scheme is two letters or more, so that a drive letter is not taken for one.
    const qsizetype colon = fileName.indexOf(QLatin1Char(':'));
    if (colon >= 2) {
        const QUrl url(fileName);
        if (url.isValid() && url.scheme().size() == colon)
            return url;
    }
    const QDir base(dir.isEmpty() ? QDir::currentPath() : dir);
    return QUrl::fromLocalFile(base.absoluteFilePath(fileName));
}
