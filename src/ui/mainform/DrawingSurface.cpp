#include "ui/mainform/DrawingSurface.h"

#include "engine/SceneDraw.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cstdint>
#include <optional>

// The native window the frames are drawn in. It covers the surface widget exactly, so its
// mouse and wheel events, handed to the widget, keep their client coordinates. It never takes
// the keyboard focus: the main window's shortcuts keep working after a click on the drawing area.
class TDrawingSurface::TGLWindow : public QWindow {
public:
    explicit TGLWindow(TDrawingSurface* surface) : FSurface(surface) {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(surface->FFormat);
        setFlag(Qt::WindowDoesNotAcceptFocus);
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: {
            const std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(FSurface, copy.get());
            event->setAccepted(copy->isAccepted());
            return true;
        }
        default:
            return QWindow::event(event);
        }
    }
    void exposeEvent(QExposeEvent*) override {
        // Every paint puts a whole frame on screen, also when only an uncovered part asks for it.
        if (isExposed())
            FSurface->update();
    }

private:
    TDrawingSurface* FSurface;
};

TDrawingSurface::TDrawingSurface(QWidget* parent, TSurfaceOwner* owner)
    : QWidget(parent), FOwner(owner) {
    setObjectName(QStringLiteral("DrawingSurface"));
    FFormat = TWindowFrame::RequestedFormat();
    // The widget itself paints nothing: the frame lies in the GL window over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    FWindow = new TGLWindow(this);
    FFrame = std::make_unique<TWindowFrame>(FWindow);
    FContainer = QWidget::createWindowContainer(FWindow, this);
    FContainer->setFocusPolicy(Qt::NoFocus);
    // A window container takes drops for the window it holds, which takes none: drags over the
    // drawing area go up to the first widget that takes drops instead, as over any other widget.
    FContainer->setAcceptDrops(false);
    FContainer->setGeometry(rect());
}

TDrawingSurface::~TDrawingSurface() {
    // The context goes while its window is still there.
    FFrame.reset();
}

template <class Body> void TDrawingSurface::Forward(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        FOwner->SurfaceError(error);
    }
}

bool TDrawingSurface::Exposed() const {
    return FWindow->isExposed();
}

bool TDrawingSurface::EnsureContext() {
    if (FFrame->HasContext())
        return true;
    if (!FFrame->Create())
        return false;
    // Every paint of the main window puts a whole frame on screen, also when the window system
    // only asks for an uncovered part of it.
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this);
    // The projection follows the window's outer size, which the owner knows.
    Forward([this] { FOwner->SurfaceResized(); });
    return true;
}

bool TDrawingSurface::Current() {
    if (!EnsureContext())
        return false;
    return FFrame->MakeCurrent();
}

bool TDrawingSurface::MakeCurrent() {
    FKeptValid = false;
    return Current();
}

void TDrawingSurface::doneCurrent() {
    FFrame->DoneCurrent();
}

bool TDrawingSurface::event(QEvent* event) {
    // The GL window exists once the widget is shown for the first time.
    if (event->type() == QEvent::Show)
        FContainer->setGeometry(rect());
    return QWidget::event(event);
}

bool TDrawingSurface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
        update();
    return QWidget::eventFilter(watched, event);
}

void TDrawingSurface::resizeEvent(QResizeEvent*) {
    FContainer->setGeometry(rect());
    if (FFrame->HasContext())
        Forward([this] { FOwner->SurfaceResized(); });
}

void TDrawingSurface::SetProjection(const TProjectionValues& projection) {
    if (!Current())
        return;
    FProjection = projection;
    ApplyProjection(projection);
}

QWindow* TDrawingSurface::FrameWindow() const {
    return FWindow;
}

QSize TDrawingSurface::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

bool TDrawingSurface::KeptFrameShows() {
    if (!FKeptValid || FFrame->Kept().isNull() || !(FKept.Projection == FProjection) ||
        FKept.Size != DeviceSize())
        return false;
    try {
        return FOwner->SurfaceScene() == FKept.Scene;
    } catch (const std::exception&) {
        return false; // the frame fails as it reads its scene: it is drawn, and fails, as ever
    }
}

void TDrawingSurface::PaintFailed(const std::exception& error) {
    // The failing frame drew nothing; the screen shows the last good one again.
    FFrame->PresentKept();
    const QString message = QString::fromUtf8(error.what());
    if (FCommandFrame) {
        // The command that asked for the frame reports it.
        FFrameError = std::current_exception();
    } else if (message != FLastPaintError) {
        // A paint that fails again with the same error says nothing more; a later successful
        // frame lets it be told again. The message box runs an event loop, so it is shown after
        // the paint, not inside it.
        FLastPaintError = message;
        QMetaObject::invokeMethod(
            this,
            [this, error = std::current_exception()] {
                Forward([&] { std::rethrow_exception(error); });
            },
            Qt::QueuedConnection);
    }
}

void TDrawingSurface::paintEvent(QPaintEvent*) {
    if (FPainting || !isVisible() || !Exposed() || !Current())
        return;
    Forward([this] { FOwner->SurfaceBeforePaint(); });
    // An expose, a window or menu moved away, a repaint asked for by the window system: when
    // nothing the frame reads has changed, the kept frame is put back on screen as it was.
    // A frame a command asks for is always drawn.
    if (!FCommandFrame && KeptFrameShows()) {
        FFrame->MakeCurrent();
        FFrame->PresentKept();
        return;
    }
    // One frame in the context: drawn by the owner's paint handler, kept for ReadPixels and
    // presented. A failing frame shows the last good one again.
    FFrame->MakeCurrent();
    FPainted = true;
    FPainting = true;
    FKeptValid = false;
    try {
        // The scene is read as the frame reads it, just before it; when it cannot be read, the
        // frame fails the same way and nothing is kept.
        std::optional<TFrameScene> scene;
        try {
            scene = FOwner->SurfaceScene();
        } catch (const std::exception&) {
        }
        FOwner->FormPaint();
        FLastPaintError.clear();
        FFrame->Keep(DeviceSize());
        if (scene) {
            FKept = {*scene, FProjection, FFrame->Kept().size()};
            FKeptValid = true;
        }
        FFrame->Present();
    } catch (const std::exception& error) {
        PaintFailed(error);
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
    FPainted = false;
    // The surface's paint draws the frame into the GL window and swaps it to the screen at once.
    // It is sent straight to the surface: the widget has nothing of its own to put on screen.
    if (isVisible() && Exposed()) {
        QPaintEvent paint(rect());
        QCoreApplication::sendEvent(this, &paint);
    }
    if (!FPainted) {
        // Nothing to show it on (hidden, no context yet): the frame still runs, so that its
        // errors reach the command; its GL calls do nothing without a context.
        FPainting = true;
        FKeptValid = false;
        try {
            const bool current = Current();
            if (!current)
                TWindowFrame::ReleaseCurrentContext(); // never draw into another window's
            FOwner->FormPaint();
            if (current)
                FFrame->Keep(DeviceSize());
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

QImage TDrawingSurface::ReadPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    const QImage& kept = FFrame->Kept();
    if (kept.isNull()) {
        // Nothing drawn yet: the surface is cleared white.
        QImage white(width, height, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }
    // GL rows run from the bottom; the picture's from the top.
    return kept.copy(x, kept.height() - y - height, width, height).mirrored(false, true);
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

void TDrawingSurface::wheelEvent(QWheelEvent* e) {
    // Positive away from the user, whatever the desktop's scrolling direction.
    const int delta = e->inverted() ? -e->angleDelta().y() : e->angleDelta().y();
    e->accept();
    Forward([&] { FOwner->SurfaceWheel(delta, std::uint32_t(e->timestamp())); });
}
