// TDrawingSurface: the GL drawing area of the main window. A thin widget: it owns the one GL
// context (double-buffered RGBA, 24 colour bits, 32 depth bits requested), forwards paints and
// mouse events, in client coordinates, to its owner.
#pragma once

#include "render/LogicalPalette.h"
#include "render/SurfaceOwner.h"
#include <QOpenGLWidget>

#include <exception>
#include <vector>

class TDrawingSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    TDrawingSurface(QWidget* parent, TSurfaceOwner* owner);

    // Draws one frame through the owner's paint and presents it before returning. An error of the
    // frame is raised here, to the caller; the paints that follow do not report it again.
    void DrawFrameNow();

    // True while a frame is being drawn (inside paintGL).
    bool Painting() const { return FPainting; }

    // The logical palette made for a palette display; empty on true-colour displays.
    const std::vector<PaletteEntry>& Palette() const { return FPalette; }

    // Reads rows of the last presented frame, in device pixels: top-left origin, RGB32.
    QImage ReadPixels(int x, int y, int width, int height);

    // Makes the context current, for GL work outside a paint (model builds).
    bool MakeCurrent();

    // Sets the GL viewport (device pixels) and keeps it for every later frame (the widget would
    // otherwise reset it to its own size before each paint).
    void SetViewport(int width, int height);
    QSize Viewport() const { return {FViewportWidth, FViewportHeight}; }

    // The surface's size in device pixels: what ReadPixels can read.
    QSize DeviceSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Runs an event's body; an error goes to the owner.
    template <class Body> void Forward(Body&& body);

    TSurfaceOwner* FOwner;
    bool FPainting = false;
    bool FPainted = false;          // paintGL ran since DrawFrameNow asked for a frame
    bool FCommandFrame = false;     // the frame was asked for by DrawFrameNow
    std::exception_ptr FFrameError; // the error of a frame asked for by DrawFrameNow
    QString FLastPaintError;        // a failing paint is reported once, not at every repaint
    int FViewportWidth = 0, FViewportHeight = 0;
    std::vector<PaletteEntry> FPalette;
};
