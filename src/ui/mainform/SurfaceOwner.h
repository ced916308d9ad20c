// TSurfaceOwner: what the drawing surface asks of the window it serves (paints, resizes, mouse
// events, errors), so that the surface knows no window class.
#pragma once

#include "engine/FrameScene.h"

#include <Qt>
#include <exception>

class TSurfaceOwner {
public:
    // A paint: draws one frame (the window's DrawScene).
    virtual void SurfacePaint() = 0;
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
    // An error of an event the surface forwarded, for the window's default handler.
    virtual void SurfaceError(const std::exception& error) = 0;

protected:
    ~TSurfaceOwner() = default;
};
