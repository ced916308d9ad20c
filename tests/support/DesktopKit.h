// What the tests of the program on a real desktop share: the openbox window manager on the
// test's own display, the stacking order that it reports, the window states that it keeps, and
// real pointer clicks and key presses through the X server (xdotool).
#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace DesktopKit {

// The window manager: the one the test's display runs already, or openbox started for this test
// program when the display is bare.
class WindowManager {
public:
    // False when none runs and openbox is not installed.
    static bool Available() { return TestSupport::WindowManagerRuns() || !Openbox().isEmpty(); }
    // False when none runs and openbox is not installed or does not start.
    bool Start() {
        if (TestSupport::WindowManagerRuns())
            return true;
        const QString openbox = Openbox();
        if (openbox.isEmpty())
            return false;
        FProcess.start(openbox, {});
        if (!FProcess.waitForStarted())
            return false;
        QTest::qWait(500);
        return true;
    }
    ~WindowManager() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            FProcess.waitForFinished();
        }
    }

private:
    static QString Openbox() { return QStandardPaths::findExecutable(QStringLiteral("openbox")); }

    QProcess FProcess;
};

inline QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The managed windows from the bottom of the stack to the top.
inline QList<WId> StackingOrder() {
    const QString line = Run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<WId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(line); it.hasNext();)
        windows << WId(it.next().captured().toULongLong(nullptr, 16));
    return windows;
}

// -1 when the window manager does not list the window.
inline int StackPosition(const QWidget* window) {
    return int(StackingOrder().indexOf(window->winId()));
}

// The window's _NET_WM_STATE atoms as the window manager keeps them.
inline QString NetWmState(const QWidget* window) {
    return Run(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), "_NET_WM_STATE"});
}

// Every window of `lower` lies below `upper` in the stack (and both are listed).
inline bool StackedAbove(const QWidget* upper, const QList<QWidget*>& lower) {
    const QList<WId> order = StackingOrder();
    const qsizetype top = order.indexOf(upper->winId());
    if (top < 0)
        return false;
    for (const QWidget* w : lower) {
        const qsizetype position = order.indexOf(w->winId());
        if (position < 0 || position > top)
            return false;
    }
    return true;
}

// A real click of the first button at `point` of `widget` (the window manager sees it).
inline void PointerClick(QWidget* widget, QPoint point) {
    // The X server counts device pixels.
    const QPointF global = QPointF(widget->mapToGlobal(point)) * widget->devicePixelRatioF();
    const QString x = QString::number(qRound(global.x())), y = QString::number(qRound(global.y()));
    // "mousemove --sync" waits for a motion, and there is none when the pointer is there.
    const QString at = Run(QStringLiteral("xdotool"), {"getmouselocation"});
    if (!at.startsWith(QStringLiteral("x:%1 y:%2 ").arg(x, y)))
        Run(QStringLiteral("xdotool"), {"mousemove", "--sync", x, y});
    Run(QStringLiteral("xdotool"), {"click", "1"});
}

// Puts the pointer in the screen's bottom-right corner, away from the program's windows.
inline void MovePointerAway() {
    Run(QStringLiteral("xdotool"), {"mousemove", "1279", "1023"});
}

// A real key press for the window that has the focus, e.g. "ctrl+n".
inline void PressKeys(const QString& keys) {
    Run(QStringLiteral("xdotool"), {"key", keys});
}

} // namespace DesktopKit
