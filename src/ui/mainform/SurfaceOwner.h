// TSurfaceOwner: what the drawing surface asks of the window it serves (paints, resizes, mouse
// events, the wheel, errors), so that the surface knows no window class.
#pragma once

#include "engine/FrameScene.h"

#include <Qt>
#include <cstdint>
#include <exception>

class TSurfaceOwner {
public:
    // The window's paint handler: draws one frame through its DrawScene.
    virtual void FormPaint() = 0;
    // The scene a frame drawn now would show, read as the frame reads it; raises the error the
    // frame itself would raise.
    virtual TFrameScene SurfaceScene() = 0;
    // Before each paint: the window may set the projection again (its outer size may have
    // changed without a resize, when a window manager added its frame).
    virtual void SurfaceBeforePaint() = 0;
    // The surface's size changed.
    virtual void SurfaceResized() = 0;
    virtual void SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                  int y) = 0;
    virtual void SurfaceMouseMove(Qt::KeyboardModifiers shift, int x, int y) = 0;
    virtual void SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                int y) = 0;
    // A wheel turn over the drawing area: `angleDelta` in eighths of a degree, positive away
    // from the user; `time` the event's time stamp (the X server's time on X).
    virtual void SurfaceWheel(int angleDelta, std::uint32_t time) = 0;
    // An error of an event the surface forwarded, for the window's default handler.
    virtual void SurfaceError(const std::exception& error) = 0;

protected:
    ~TSurfaceOwner() = default;
};
