#include "ui/shell/ModalStacking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Changes the stay-on-top state of a window that may be on screen. QWidget::setWindowFlags
// would re-create the native window, which unmaps it and lets the window manager place it
// anew; the window system is told through the existing native window instead (on X11 a
// _NET_WM_STATE_ABOVE request), and the widget only learns the new flags.
void SetStaysOnTop(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

bool IsModalWindow(const QWidget* w) {
    return w->isWindow() && w->isModal();
}

QRect gClosedFrame;
QElapsedTimer gSinceClosed;
} // namespace

QRect RecentlyClosedModalFrame(int withinMs) {
    if (!gSinceClosed.isValid() || gSinceClosed.elapsed() >= withinMs)
        return QRect();
    return gClosedFrame;
}

TModalStacking::TModalStacking(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

TModalStacking::~TModalStacking() {
    if (qApp)
        qApp->removeEventFilter(this);
    RestoreToolWindows();
}

bool TModalStacking::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes before the window is mapped, so the tool windows are lowered
    // before the window manager stacks the new modal window.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Show && IsModalWindow(w))
            ModalShown(w);
        else if (type == QEvent::Hide && FModals.contains(w)) {
            gClosedFrame = w->frameGeometry();
            gSinceClosed.start();
            ModalGone(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TModalStacking::ModalShown(QWidget* modal) {
    if (FModals.contains(modal))
        return;
    FModals.append(modal);
    // A modal window deleted while open sends no hide event.
    connect(modal, &QObject::destroyed, this, &TModalStacking::ModalGone, Qt::UniqueConnection);
    if (FModals.size() == 1)
        LowerToolWindows();
}

void TModalStacking::ModalGone(QObject* modal) {
    FModals.removeAll(modal);
    FModals.removeAll(nullptr);
    disconnect(modal, &QObject::destroyed, this, &TModalStacking::ModalGone);
    if (FModals.isEmpty())
        RestoreToolWindows();
}

void TModalStacking::LowerToolWindows() {
    // Hidden ones too: a tool window shown while a dialog is open must not cover it either.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (IsModalWindow(w) || type == Qt::Popup || type == Qt::ToolTip ||
            !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        SetStaysOnTop(w, false);
        // At the top of the ordinary layer, under the dialog mapped next. (A window manager that
        // raises a modal dialog's parent with it, as openbox does, puts the main window above
        // them too until the dialog closes.)
        if (w->isVisible())
            w->raise();
        FLowered.append(w);
    }
}

void TModalStacking::RestoreToolWindows() {
    for (const QPointer<QWidget>& w : std::as_const(FLowered))
        if (w)
            SetStaysOnTop(w, true);
    FLowered.clear();
}
