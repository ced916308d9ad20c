// The desktop's default program as the opener of documents and addresses, and its test seam.
#include "help/FileOpener.h"

#include "base/Errors.h"

#include <QDesktopServices>
#include <QDir>

namespace {
// The desktop cannot take parameters or a show command for a document. Where it has nothing to
// hand the address to at all, the user is told, rather than left with a link that does nothing;
// what the program it hands the address to makes of it is that program's affair.
void OpenWithDesktop(const QString& fileName, const QString&, const QString& dir, int) {
    if (!QDesktopServices::openUrl(UrlOfFileName(fileName, dir)))
        throw Exception(NoProgramToOpen(fileName));
}

TFileOpener& Opener() {
    static TFileOpener opener = OpenWithDesktop;
    return opener;
}
} // namespace

QString NoProgramToOpen(const QString& fileName) {
    return QStringLiteral("Cannot open %1: no program is set up to open it").arg(fileName);
}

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
