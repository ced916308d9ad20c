#include "render/DrawingSurface.h"

#include "app/Application.h"
#include "app/Main.h"

#include <GL/gl.h>
#include <QMouseEvent>
#include <QSurfaceFormat>

TDrawingSurface::TDrawingSurface(TMainForm* owner) : QOpenGLWidget(owner), FOwner(owner) {
    setObjectName(QStringLiteral("DrawingSurface"));
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(32);
    setFormat(format);
    // The frame stays in the surface until the next DrawScene replaces it whole.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setMouseTracking(true);
}

bool TDrawingSurface::MakeCurrent() {
    if (!context() || !isValid())
        return false;
    makeCurrent();
    return true;
}

void TDrawingSurface::initializeGL() {
    glClearColor(1, 1, 1, 1);
}

void TDrawingSurface::resizeGL(int, int) {
    // The projection follows the window's outer size, set by FormResize.
    Guarded([this] { FOwner->SetProjection(); });
}

void TDrawingSurface::SetViewport(int width, int height) {
    FViewportWidth = width;
    FViewportHeight = height;
    glViewport(0, 0, width, height);
}

void TDrawingSurface::paintGL() {
    if (FViewportWidth > 0)
        glViewport(0, 0, FViewportWidth, FViewportHeight);
    FPainting = true;
    try {
        FOwner->FormPaint();
        FLastPaintError.clear();
    } catch (const std::exception& error) {
        if (FCommandFrame) {
            // The command that asked for the frame reports it.
            FFrameError = std::current_exception();
        } else {
            // A paint that fails again with the same error says nothing more; a later
            // successful frame, or a command's frame, lets it be told again.
            const QString message = QString::fromUtf8(error.what());
            if (message != FLastPaintError) {
                FLastPaintError = message;
                FPainting = false;
                Application()->HandleException(error);
            }
        }
    }
    FPainting = false;
}

void TDrawingSurface::DrawFrameNow() {
    if (FPainting) {
        FOwner->FormPaint();
        return;
    }
    FCommandFrame = true;
    FFrameError = nullptr;
    repaint();
    FCommandFrame = false;
    if (FFrameError) {
        FLastPaintError.clear();
        std::exception_ptr error = FFrameError;
        FFrameError = nullptr;
        std::rethrow_exception(error);
    }
}

QImage TDrawingSurface::ReadPixels(int x, int y, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    if (width <= 0 || height <= 0 || !MakeCurrent())
        return image;
    // GL rows run from the bottom; the picture's from the top.
    QImage gl(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, this->height() - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 gl.bits());
    image = gl.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
    doneCurrent();
    return image;
}

void TDrawingSurface::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Guarded([&] { FOwner->FormMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TDrawingSurface::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TDrawingSurface::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Guarded([&] { FOwner->FormMouseMove(e->modifiers(), p.x(), p.y()); });
}

void TDrawingSurface::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Guarded([&] { FOwner->FormMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
}
