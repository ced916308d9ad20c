// The desktop's default program as the opener of documents and addresses, and its test seam.
#include "help/FileOpener.h"

#include <QDesktopServices>
#include <QDir>

namespace {
// The desktop cannot take parameters or a show command for a document; its outcome is ignored,
// as nothing is reported when no program opens the address.
void OpenWithDesktop(const QString& fileName, const QString&, const QString& dir, int) {
    QDesktopServices::openUrl(UrlOfFileName(fileName, dir));
}

TFileOpener& Opener() {
    static TFileOpener opener = OpenWithDesktop;
    return opener;
}
} // namespace

void SetFileOpener(TFileOpener opener) {
    Opener() = opener ? std::move(opener) : TFileOpener(OpenWithDesktop);
}

const TFileOpener& FileOpener() {
    return Opener();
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
