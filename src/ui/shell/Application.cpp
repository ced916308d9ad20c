#include "ui/shell/Application.h"

#include "base/Errors.h"
#include "base/FontSubstitutes.h"

#include <QCursor>
#include <QFont>
#include <QMessageBox>
#include <QWidget>

namespace {
// The hint of a widget or of its nearest parent that has one.
QString HintOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant hint = w->property("hint");
        if (hint.isValid() && !hint.toString().isEmpty())
            return hint.toString();
        if (w->isWindow())
            break;
    }
    return QString();
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Vorrin3D"));
    setOrganizationName(QStringLiteral("Qelt"));
    // Only the main window's close ends the run; closing a dialog or tool window never does.
    setQuitOnLastWindowClosed(false);
    InsertFontSubstitutes();
}

TApplication* Application() {
    return static_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::HandleException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error))
        return; // the user stopped the command; nothing to tell
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? own->Message() : QString::fromUtf8(error.what());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vorrin 3D"), message, QMessageBox::Ok,
                    activeWindow());
    box.exec();
}

void TApplication::SetHint(const QString& hint) {
    if (hint == FHint)
        return;
    FHint = hint;
    if (OnHint)
        OnHint();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // The hint follows the control under the mouse pointer: the one entered, or, when the
    // pointer leaves a control for its parent (which gets no enter), the one now under it.
    if (receiver->isWidgetType()) {
        if (event->type() == QEvent::Enter)
            SetHint(GetLongHint(HintOf(static_cast<QWidget*>(receiver))));
        else if (event->type() == QEvent::Leave)
            SetHint(GetLongHint(HintOf(QApplication::widgetAt(QCursor::pos()))));
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // Last resort: handlers run their bodies through Guarded, so nothing should get here.
        HandleException(error);
        return true;
    }
}

QString GetLongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString GetShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}
