// Hands the wheel turns over the drawing area to the main window's wheel handler: an event
// filter on the surface, so that the surface itself only forwards paints and the mouse buttons.
// Notches already waiting behind the one handled are taken first, each step in its order, and
// shown by one frame.
#pragma once

#include "ui/mainform/QueuedWheel.h"

#include <QObject>

class TMainForm;

class TSurfaceWheel : public QObject {
    Q_OBJECT
public:
    // Watches the window's drawing surface.
    explicit TSurfaceWheel(TMainForm* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm* FWindow;
    TQueuedWheel FQueued;
    bool FCheckPosted = false; // a look for a frame still owed is queued
};
