/*
 * Shows local pages in a QTextBrowser, which keeps the history that GoBack and GoForward use.
 * Navigate builds a file address and sets it as the source; the text then comes through
 * loadResource, which supplies a substitute page for one that cannot be read. Bad addresses and
 * printer errors go to RaiseViewerError instead.
 */
#include "ui/help/WebBrowser.h"

#include "base/Errors.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

TWebBrowser::TWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("WebBrowser"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

void TWebBrowser::Navigate(const QString& location) {
    // Stored before the address is checked, so LocationName also gives a location that failed.
    FLocation = location;
    // The path goes into the address as it is: a doubled separator at its start is kept as one,
    // not taken for a host name.
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setAuthority(QLatin1String("")); // present but empty
    // DecodedMode takes a percent sign literally: a folder named "a%20b" is not turned into "a b".
    url.setPath(location, QUrl::DecodedMode);
    if (!url.isValid())
        RaiseViewerError(url.errorString());
    setSource(url);
}

void TWebBrowser::GoBack() {
    backward();
}

void TWebBrowser::GoForward() {
    forward();
}

void TWebBrowser::Print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    document()->print(&printer);
    if (printer.printerState() == QPrinter::Error)
        RaiseViewerError(QStringLiteral("The page could not be printed."));
}

QVariant TWebBrowser::loadResource(int type, const QUrl& name) {
    QVariant resource = QTextBrowser::loadResource(type, name);
    // Only pages get the substitute; a missing image stays null.
    if (resource.isNull() && type == QTextDocument::HtmlResource)
        return QStringLiteral("<html><body><h3>The page cannot be displayed</h3>"
                              "<p>The file %1 cannot be read.</p></body></html>")
            .arg(name.toLocalFile().toHtmlEscaped());
    return resource;
}

void RaiseViewerError(const QString& description) {
    // Trailing quotes and brackets count as punctuation too: "Not found (x)." becomes "Not found
    // (x". Text with nothing else in it falls back to the numbered message.
    QString message = description.trimmed();
    while (!message.isEmpty() && message.back().isPunct())
        message.chop(1);
    if (message.isEmpty())
        message = QStringLiteral("OLE error %1").arg(0x80004005u, 8, 16, QLatin1Char('0'));
    throw EOleError(message);
}
