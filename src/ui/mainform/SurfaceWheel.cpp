#include "ui/mainform/SurfaceWheel.h"

#include "ui/shell/Application.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"

#include <QWheelEvent>

TSurfaceWheel::TSurfaceWheel(TMainForm* window)
    : QObject(window), FWindow(window), FQueued(window->Surface()->FrameWindow()) {
    setObjectName(QStringLiteral("SurfaceWheel"));
    window->Surface()->installEventFilter(this);
}

bool TSurfaceWheel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || watched != FWindow->Surface())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Positive away from the user, whatever the desktop's scrolling direction.
    const int delta = wheel->inverted() ? -wheel->angleDelta().y() : wheel->angleDelta().y();
    wheel->accept();
    // A notch with more waiting behind it leaves its frame to the last of them. Should none of
    // them come (a window opened in the way), the frame is drawn once the waiting input is done.
    const bool moreQueued = delta != 0 && FQueued.TakeOne(std::uint32_t(wheel->timestamp()));
    Guarded([&] { FWindow->FormMouseWheel(delta, moreQueued); });
    if (moreQueued && !FCheckPosted) {
        FCheckPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FCheckPosted = false;
                Guarded([this] { FWindow->DrawOwedWheelFrame(); });
            },
            Qt::QueuedConnection);
    }
    return true;
}
