// TWindowFrame: the GL side of a window's drawing area. It owns the one GL context of a native
// window, keeps a read-back copy of the last frame drawn there, and presents either a frame just
// drawn or that kept copy. The window program's drawing widget forwards to it; it knows no widget.
#pragma once

#include "engine/LogicalPalette.h"

#include <QImage>
#include <QSize>
#include <QSurfaceFormat>
#include <memory>
#include <vector>

class QOpenGLContext;
class QWindow;

class TWindowFrame {
public:
    // The format a drawing window asks for: double-buffered RGBA, 24 colour bits, 32 depth bits,
    // in the compatibility profile, presented when drawn.
    static QSurfaceFormat RequestedFormat();

    // Serves `window`, which must ask for RequestedFormat(); no context is made yet.
    explicit TWindowFrame(QWindow* window);
    ~TWindowFrame();
    TWindowFrame(const TWindowFrame&) = delete;
    TWindowFrame& operator=(const TWindowFrame&) = delete;

    // Makes the context on first use, once the window has its native handle, and leaves it
    // current, cleared white; false while it cannot (no handle yet, or no GL here: once made in
    // vain it is never tried again, and every later GL call of the program does nothing).
    bool Create();
    bool HasContext() const { return FContext != nullptr; }
    // Makes the context current in the window; false without a context.
    bool MakeCurrent();
    void DoneCurrent();
    // Leaves whatever context is current, so that nothing is drawn into another window's.
    static void ReleaseCurrentContext();

    // The logical palette made for a palette display; empty on true-colour displays.
    const std::vector<PaletteEntry>& Palette() const { return FPalette; }

    // Reads the frame just drawn (its back buffer, `size` in device pixels) into the kept copy.
    void Keep(QSize size);
    // The kept copy as GL rows (bottom row first), RGB32; null before the first frame is kept.
    const QImage& Kept() const { return FKept; }
    // Puts the frame just drawn on screen.
    void Present();
    // Puts the kept copy on screen again, as it was; nothing before a frame was kept. The GL
    // state a frame reads (viewport, matrices, depth test, fog) is left as it was.
    void PresentKept();

private:
    QWindow* FWindow;
    std::unique_ptr<QOpenGLContext> FContext;
    bool FFailed = false;
    QImage FKept;
    std::vector<PaletteEntry> FPalette;
};
