// TDrawingSurface: the GL drawing area of the main window. A thin widget over a native GL window
// of its own, whose context, kept frame and presentation the engine's TWindowFrame holds: each
// frame is drawn straight into that window and presented with a buffer swap. The widget forwards
// paints, mouse events and the wheel, in client coordinates, to its owner. A paint whose scene is
// the one of the last frame shows that frame again from its read-back copy instead of drawing the
// model once more. Widgets that lie over it (the bars) must be native windows stacked above it.
#pragma once

#include "engine/FrameScene.h"
#include "engine/LogicalPalette.h"
#include "engine/WindowFrame.h"
#include "ui/mainform/SurfaceOwner.h"

#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

class QWindow;

class TDrawingSurface : public QWidget {
    Q_OBJECT
public:
    TDrawingSurface(QWidget* parent, TSurfaceOwner* owner);
    ~TDrawingSurface() override;

    // Draws one frame through the owner's paint and presents it before returning, whatever frame
    // is kept. An error of the frame is raised here, to the caller; the paints that follow do not
    // report it again.
    void DrawFrameNow();

    // True while a frame is being drawn (inside a paint).
    bool Painting() const { return FPainting; }

    // The format asked for.
    QSurfaceFormat format() const { return FFormat; }

    // The logical palette made for a palette display; empty on true-colour displays.
    const std::vector<PaletteEntry>& Palette() const { return FFrame->Palette(); }

    // Reads rows of the last frame drawn, in device pixels: top-left origin, RGB32.
    QImage ReadPixels(int x, int y, int width, int height);

    // Makes the context current, for GL work outside a paint (model builds); false while the
    // surface has no context (never shown, or no GL). What that work does may change the next
    // frame, so the next paint draws one.
    bool MakeCurrent();
    void doneCurrent();

    // Sets the GL viewport (device pixels) and the projection, kept for every later frame; does
    // nothing while the surface has no context.
    void SetProjection(const TProjectionValues& projection);
    QSize Viewport() const { return {FProjection.ViewportWidth, FProjection.ViewportHeight}; }

    // The surface's size in device pixels: what ReadPixels can read.
    QSize DeviceSize() const;

    // The native window the frames are drawn in; the window system sends it the mouse and the
    // wheel over the drawing area.
    QWindow* FrameWindow() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    class TGLWindow;

    // Runs an event's body; an error goes to the owner.
    template <class Body> void Forward(Body&& body);
    // Makes the context on first use, once the GL window exists.
    bool EnsureContext();
    // Makes the context current for a frame or the projection.
    bool Current();
    bool Exposed() const;
    // A frame of a paint failed with the error being handled: the last good frame is shown
    // again, and the error goes to the command that asked for the frame, or to the owner.
    void PaintFailed(const std::exception& error);
    // True when the last frame is kept and a frame drawn now would give its very pixels.
    bool KeptFrameShows();

    TSurfaceOwner* FOwner;
    QSurfaceFormat FFormat;
    TGLWindow* FWindow = nullptr; // owned by its container
    QWidget* FContainer = nullptr;
    std::unique_ptr<TWindowFrame> FFrame; // the context and the last good frame
    // What the last good frame showed; FKeptValid is false while it is not known, or GL work
    // outside a frame (a model build) may have changed what the next frame draws.
    struct TKeptScene {
        TFrameScene Scene;
        TProjectionValues Projection;
        QSize Size;
    } FKept;
    bool FKeptValid = false;
    bool FPainting = false;
    bool FPainted = false;          // a paint drew a frame since DrawFrameNow asked for one
    bool FCommandFrame = false;     // the frame was asked for by DrawFrameNow
    std::exception_ptr FFrameError; // the error of a frame asked for by DrawFrameNow
    QString FLastPaintError;        // a failing paint is reported once, not at every repaint
    TProjectionValues FProjection;
};
