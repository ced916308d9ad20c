#include "app/LongWork.h"

#include "app/ModalStacking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {
// A dialog's closing is told to the window manager at once; the window is told what to repaint
// when the manager has taken the dialog's frame away, a moment later.
constexpr int kClosedJustNowMs = 500;
constexpr int kLongestWaitMs = 300;

class ExposeSeen : public QObject {
public:
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            Seen = true;
        return QObject::eventFilter(watched, event);
    }
};

// Paints what is due, without taking any user input (which waits for the command's end).
void PaintPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

TLongWork::TLongWork(QWidget* window) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QWindow* handle = window ? window->windowHandle() : nullptr;
    const QRect uncovered = RecentlyClosedModalFrame(kClosedJustNowMs);
    if (handle && window->isVisible() && uncovered.intersects(window->frameGeometry())) {
        ExposeSeen expose;
        handle->installEventFilter(&expose);
        QElapsedTimer waited;
        waited.start();
        for (PaintPending(); !expose.Seen && waited.elapsed() < kLongestWaitMs; PaintPending())
            QThread::msleep(1);
        handle->removeEventFilter(&expose);
    }
    // The repaints that the exposure asked for, and the cursor, reach the screen now.
    PaintPending();
    PaintPending();
}

TLongWork::~TLongWork() {
    QGuiApplication::restoreOverrideCursor();
}
