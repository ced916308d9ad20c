// THeadlessContext: a GL context that needs no display server. EGL on Mesa's surfaceless
// platform gives a compatibility context, which draws with the same legacy GL calls as the
// window into an offscreen framebuffer of RGBA colour and packed 24-bit depth and 8-bit stencil,
// the buffers the window's drawing surface renders into.
#pragma once

#include <QImage>
#include <QString>

class THeadlessContext {
public:
    THeadlessContext();
    ~THeadlessContext();
    THeadlessContext(const THeadlessContext&) = delete;
    THeadlessContext& operator=(const THeadlessContext&) = delete;

    // Creates the context and makes it current on this thread; false with Error() set when no
    // display, context or framebuffer can be had.
    bool Create();
    const QString& Error() const { return FError; }

    // Makes the offscreen framebuffer `width` x `height` device pixels and binds it for drawing
    // and reading; earlier contents are lost. False with Error() set when GL refuses the size.
    bool Resize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Sets the GL viewport in the framebuffer's pixels, lower-left origin; it may reach beyond
    // the framebuffer on any side.
    void ApplyViewport(int x, int y, int width, int height);

    // The framebuffer's pixels after the last frame: top-left origin, RGB32.
    QImage ReadPixels() const;

    // The GL renderer's name, for messages and tests.
    QString Renderer() const;

private:
    void ReleaseFramebuffer();

    void* FDisplay = nullptr; // EGLDisplay
    void* FContext = nullptr; // EGLContext
    unsigned FFramebuffer = 0, FColorBuffer = 0, FDepthBuffer = 0;
    int FWidth = 0, FHeight = 0;
    QString FError;
};
