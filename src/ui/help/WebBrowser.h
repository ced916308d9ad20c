// TWebBrowser: the help window's HTML viewer. Navigates to a local file, goes back and forward in
// its own history and prints the page; a failure it reports becomes an EOleError. A file it
// cannot read is shown as its own "cannot be displayed" page.
#pragma once

#include <QTextBrowser>

class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent);

    // The location is taken as it is: no check, no separator handling.
    void Navigate(const QString& location);
    void GoBack();
    void GoForward();
    // Asks for a printer and prints the current page; a cancelled dialog prints nothing.
    void Print();

    // The location of the last Navigate.
    const QString& LocationName() const { return FLocation; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString FLocation;
};

// Raises the viewer's failure as an EOleError: its description without trailing punctuation.
[[noreturn]] void RaiseViewerError(const QString& description);
