/*
 * Filters the surface's events from construction on: a wheel event there becomes one signed
 * vertical delta for the window and goes no further, while other events pass through.
 */
#include "tools/SurfaceWheel.h"

#include "app/Application.h"
#include "app/Main.h"
#include "render/DrawingSurface.h"

#include <QWheelEvent>

TSurfaceWheel::TSurfaceWheel(TMainForm* window) : QObject(window), FWindow(window) {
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
    // With inverted() set, an angleDelta y of -120 is handed on as 120.
    Guarded([&] { FWindow->FormMouseWheel(delta); });
    return true;
}
