#include "ui/shell/LongWork.h"

#include "ui/shell/ModalStacking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {
// A dialog's closing is told to the window manager at once; the window is told what to repaint
// when the manager has taken the dialog's frame away, a moment later.
constexpr int kClosedJustNowMs = 500;
constexpr int kLongestWaitMs = 300;

// Notes which of the watched windows have been told to repaint.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(const QList<QWindow*>& windows) : FWaiting(windows) {
        for (QWindow* w : windows)
            w->installEventFilter(this);
    }
    ~ExposeWatch() override {
        for (QWindow* w : std::as_const(FWatched))
            if (w)
                w->removeEventFilter(this);
    }
    bool AllSeen() const { return FWaiting.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            FWaiting.removeAll(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QWindow*> FWaiting;
    QList<QPointer<QWindow>> FWatched{FWaiting.cbegin(), FWaiting.cend()};
};

// Paints what is due, without taking any user input (which waits for the command's end).
void PaintPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

TLongWork::TLongWork() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The program's windows that lay under the dialog are told to repaint those parts.
    const QRect uncovered = RecentlyClosedModalFrame(kClosedJustNowMs);
    QList<QWindow*> under;
    if (!uncovered.isEmpty())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && uncovered.intersects(w->frameGeometry()))
                under << w->windowHandle();
    if (!under.isEmpty()) {
        const ExposeWatch watch(under);
        QElapsedTimer waited;
        waited.start();
        for (PaintPending(); !watch.AllSeen() && waited.elapsed() < kLongestWaitMs; PaintPending())
            QThread::msleep(1);
    }
    // The repaints that the exposures asked for, and the cursor, reach the screen now.
    PaintPending();
    PaintPending();
}

TLongWork::~TLongWork() {
    QGuiApplication::restoreOverrideCursor();
}
