/*
 * Makes a window's GL context and moves frames between its back buffer, a kept image and the
 * screen. Create must succeed before a frame is kept or presented, and Keep and PresentKept issue
 * GL calls, so the context must be current for them. A new frame is drawn, read back by Keep and
 * then swapped by Present; PresentKept later writes the same pixels into the back buffer and swaps
 * again.
 */
#include "engine/WindowFrame.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <QWindow>

QSurfaceFormat TWindowFrame::RequestedFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(32);
    // Frames are presented when drawn, never held back for the display's refresh.
    format.setSwapInterval(0);
    return format;
}

TWindowFrame::TWindowFrame(QWindow* window) : FWindow(window) {}

TWindowFrame::~TWindowFrame() {
    // The window is not owned and is still used here, so it must outlive this object.
    if (FContext && FContext->makeCurrent(FWindow))
        FContext->doneCurrent();
    FContext.reset();
}

bool TWindowFrame::Create() {
    if (FContext)
        return true;
    if (FFailed || !FWindow->handle())
        return false;
    // The context stays local until it is both created and current, so a failure leaves FContext
    // null.
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(FWindow->requestedFormat());
    if (!context->create() || !context->makeCurrent(FWindow)) {
        FFailed = true;
        return false;
    }
    FContext = std::move(context);
    glClearColor(1, 1, 1, 1);
    // A palette display (8 colour bits or fewer) draws through a logical palette spread over
    // the chosen format's channels: red in the low bits, then green, then blue.
    const QSurfaceFormat chosen = FContext->format();
    const int red = chosen.redBufferSize(), green = chosen.greenBufferSize(),
              blue = chosen.blueBufferSize();
    // Each shift is the sum of the widths below it: 3, 3 and 2 bits total 8, with red at 0, green
    // at 3 and blue at 6.
    if (NeedsPalette(red + green + blue))
        FPalette = LogicalPalette({red + green + blue, red, 0, green, red, blue, red + green});
    return true;
}

bool TWindowFrame::MakeCurrent() {
    return FContext && FContext->makeCurrent(FWindow);
}

void TWindowFrame::DoneCurrent() {
    if (FContext)
        FContext->doneCurrent();
}

void TWindowFrame::ReleaseCurrentContext() {
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

void TWindowFrame::Keep(QSize size) {
    if (FKept.size() != size)
        FKept = QImage(size, QImage::Format_RGB32);
    // Rows of 4-byte BGRA pixels are RGB32 scan lines, GL's bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This must run before the swap, after which the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, FKept.bits());
}

void TWindowFrame::Present() {
    FContext->swapBuffers(FWindow);
}

void TWindowFrame::PresentKept() {
    if (FKept.isNull())
        return;
    glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
    glViewport(0, 0, FKept.width(), FKept.height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Under identity matrices (-1, -1) is the viewport's lower-left corner, where the kept image's
    // first row belongs.
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(FKept.width(), FKept.height(), GL_BGRA, GL_UNSIGNED_BYTE, FKept.constBits());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // This also restores the matrix mode, so it comes after both matrix pops.
    glPopAttrib();
    FContext->swapBuffers(FWindow);
}
