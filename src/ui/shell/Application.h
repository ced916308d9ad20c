// The application object: the default error handler that shows an error's message and returns
// to the event loop, and the application-wide hint that the main window's status line shows.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Shows the error's message in a message box.
    void HandleException(const std::exception& error);

    // The current hint: the long part (behind "|") of the hint of the control under the mouse
    // or of the highlighted menu item. Every change calls the hint handler.
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint);
    std::function<void()> OnHint;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString FHint;
};

TApplication* Application();

// The part of a hint behind "|", or the whole hint where it has none.
QString GetLongHint(const QString& hint);
// The part of a hint before "|".
QString GetShortHint(const QString& hint);

// Runs an event handler's body; an error it raises goes to the default handler.
template <class Body> void Guarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        Application()->HandleException(error);
    }
}
