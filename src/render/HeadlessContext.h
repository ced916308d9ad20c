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
    // display, context or framebuffer can be had. A context made with `shareWith` shares its
    // display lists (list 1: the model) and must be destroyed before it; each context is current
    // on one thread at a time, and may draw while the other draws on another thread.
    // Where the driver shares no objects, the context is made on the same display all the same,
    // without them: SharesObjects() then tells that it needs a model of its own.
    bool Create(const THeadlessContext* shareWith = nullptr);
    bool SharesObjects() const { return FSharesObjects; }
    // Whether a context made with this one as `shareWith` would share its objects.
    bool CanShare() const;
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
    bool CreateShared(const THeadlessContext& other);
    bool MakeCurrentAndLoad();

    void* FDisplay = nullptr; // EGLDisplay
    void* FContext = nullptr; // EGLContext
    void* FConfig = nullptr;  // EGLConfig
    bool FOwnsDisplay = false;
    bool FSharesObjects = false;
    unsigned FFramebuffer = 0, FColorBuffer = 0, FDepthBuffer = 0;
    int FWidth = 0, FHeight = 0;
    QString FError;
};
