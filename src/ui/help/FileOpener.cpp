// The desktop's default program as the opener of documents and addresses.
#include "ui/help/FileOpener.h"

#include "base/Errors.h"

#include <QDesktopServices>
#include <QDir>

void OpenWithDesktop(const QString& fileName, const QString& dir) {
    // Where the desktop has nothing to hand the address to, the user is told, rather than left
    // with a link that does nothing.
    if (!QDesktopServices::openUrl(UrlOfFileName(fileName, dir)))
        throw Exception(NoProgramToOpen(fileName));
}

QString NoProgramToOpen(const QString& fileName) {
    return QStringLiteral("Cannot open %1: no program is set up to open it").arg(fileName);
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
