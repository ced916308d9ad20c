#include "render/DrawingSurface.h"

#include "render/LogicalPalette.h"

#include <GL/gl.h>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

TDrawingSurface::TDrawingSurface(QWidget* parent, TSurfaceOwner* owner)
    : QOpenGLWidget(parent), FOwner(owner) {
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

template <class Body> void TDrawingSurface::Forward(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        FOwner->SurfaceError(error);
    }
}

bool TDrawingSurface::MakeCurrent() {
    if (!context() || !isValid())
        return false;
    makeCurrent();
    return true;
}

void TDrawingSurface::initializeGL() {
    glClearColor(1, 1, 1, 1);
    // A palette display (8 colour bits or fewer) draws through a logical palette spread over
    // the chosen format's channels: red in the low bits, then green, then blue.
    const QSurfaceFormat chosen = context()->format();
    const int red = chosen.redBufferSize(), green = chosen.greenBufferSize(),
              blue = chosen.blueBufferSize();
    if (NeedsPalette(red + green + blue))
        FPalette = LogicalPalette({red + green + blue, red, 0, green, red, blue, red + green});
    // Every paint of the main window draws a frame, also when the window system only asks for
    // an uncovered part of it (Qt would show the last frame again without drawing).
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this);
}

bool TDrawingSurface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
        update();
    return QOpenGLWidget::eventFilter(watched, event);
}

void TDrawingSurface::resizeGL(int, int) {
    // The projection follows the window's outer size, which the owner knows.
    Forward([this] { FOwner->SurfaceResized(); });
}

void TDrawingSurface::SetViewport(int width, int height) {
    FViewportWidth = width;
    FViewportHeight = height;
    glViewport(0, 0, width, height);
}

void TDrawingSurface::paintGL() {
    Forward([this] { FOwner->SurfaceBeforePaint(); });
    if (FViewportWidth > 0)
        glViewport(0, 0, FViewportWidth, FViewportHeight);
    FPainted = true;
    FPainting = true;
    try {
        FOwner->SurfacePaint();
        FLastPaintError.clear();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        if (FCommandFrame) {
            // The command that asked for the frame reports it.
            FFrameError = std::current_exception();
        } else if (message != FLastPaintError) {
            // A paint that fails again with the same error says nothing more; a later
            // successful frame lets it be told again. The message box runs an event loop, so
            // it is shown after the paint, not inside it.
            FLastPaintError = message;
            QMetaObject::invokeMethod(
                this,
                [this, error = std::current_exception()] {
                    Forward([&] { std::rethrow_exception(error); });
                },
                Qt::QueuedConnection);
        }
    }
    FPainting = false;
}

void TDrawingSurface::DrawFrameNow() {
    if (FPainting) {
        FOwner->SurfacePaint();
        return;
    }
    FCommandFrame = true;
    FFrameError = nullptr;
    FPainted = false;
    // The window's update request paints what is dirty and composes the window at once, so the
    // frame is on screen when it returns. (repaint() would put the paint off to the event loop
    // when the window was composed less than one refresh interval ago.)
    if (isVisible() && window()->windowHandle() && window()->windowHandle()->isExposed()) {
        update();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &request);
    }
    if (!FPainted) {
        // Nothing to paint on (hidden, no context yet): the frame still runs, so that its
        // errors reach the command; its GL calls do nothing without a context.
        FPainting = true;
        try {
            if (!MakeCurrent())
                if (QOpenGLContext* other = QOpenGLContext::currentContext())
                    other->doneCurrent(); // never draw into another window's context
            FOwner->SurfacePaint();
        } catch (...) {
            FFrameError = std::current_exception();
        }
        FPainting = false;
    }
    FCommandFrame = false;
    if (FFrameError) {
        std::exception_ptr error = FFrameError;
        FFrameError = nullptr;
        // The command tells the user; the paints that follow its message box need not again.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            FLastPaintError = QString::fromUtf8(e.what());
        } catch (...) {
        }
        std::rethrow_exception(error);
    }
}

QSize TDrawingSurface::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

QImage TDrawingSurface::ReadPixels(int x, int y, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    if (width <= 0 || height <= 0 || !MakeCurrent())
        return image;
    // GL rows run from the bottom; the picture's from the top.
    QImage gl(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, DeviceSize().height() - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 gl.bits());
    return gl.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}

void TDrawingSurface::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Forward([&] { FOwner->SurfaceMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TDrawingSurface::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void TDrawingSurface::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Forward([&] { FOwner->SurfaceMouseMove(e->modifiers(), p.x(), p.y()); });
}

void TDrawingSurface::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Forward([&] { FOwner->SurfaceMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
}
