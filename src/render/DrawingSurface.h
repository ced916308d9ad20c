// TDrawingSurface: the GL drawing area of the main window. A thin widget: it owns the one GL
// context (double-buffered RGBA, 24 colour bits, 32 depth bits requested), forwards paints to
// FormPaint and mouse events, in client coordinates, to the main window's mouse handlers.
#pragma once

#include "render/LogicalPalette.h"
#include <QOpenGLWidget>

#include <exception>
#include <vector>

class TMainForm;

class TDrawingSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TDrawingSurface(TMainForm* owner);

    // Draws one frame through FormPaint and presents it before returning. An error of the frame
    // is raised here, to the caller; the paints that follow do not report it again.
    void DrawFrameNow();

    // The frames drawn since the surface was made, failed ones included.
    int FramesDrawn() const { return FFrames; }

    // True while a frame is being drawn (inside paintGL).
    bool Painting() const { return FPainting; }

    // The logical palette made for a palette display; empty on true-colour displays.
    const std::vector<PaletteEntry>& Palette() const { return FPalette; }

    // Reads rows of the last presented frame: top-left origin, RGB32.
    QImage ReadPixels(int x, int y, int width, int height);

    // Makes the context current, for GL work outside a paint (model builds).
    bool MakeCurrent();

    // Sets the GL viewport and keeps it for every later frame (the widget would otherwise
    // reset it to its own size before each paint).
    void SetViewport(int width, int height);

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
    TMainForm* FOwner;
    bool FPainting = false;
    int FFrames = 0;
    bool FPainted = false;          // paintGL ran since DrawFrameNow asked for a frame
    bool FCommandFrame = false;     // the frame was asked for by DrawFrameNow
    std::exception_ptr FFrameError; // the error of a frame asked for by DrawFrameNow
    QString FLastPaintError;        // a failing paint is reported once, not at every repaint
    int FViewportWidth = 0, FViewportHeight = 0;
    std::vector<PaletteEntry> FPalette;
};
