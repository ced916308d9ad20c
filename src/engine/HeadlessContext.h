// THeadlessContext: a GL context that needs no display server. EGL on Mesa's surfaceless
// platform gives a compatibility context, which draws with the same legacy GL calls as the
// window into an offscreen framebuffer of RGBA colour and 32-bit depth, the depth the window's
// drawing surface asks for. The framebuffer is drawn with its rows top-down, as a window's buffer
// is (the clip origin at the upper left), so that the same GL calls land on the same pixels as in
// the window: the rasterizer breaks ties on block edges by the rows' direction in memory.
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

    // The largest side a framebuffer may have.
    int LargestSize() const;

    // Sets the GL viewport in the framebuffer's pixels, its top-left corner `left` columns and
    // `top` rows from the framebuffer's top-left; it may reach beyond the framebuffer on any
    // side. The viewport's top row shows the top of the view.
    void ApplyViewport(int left, int top, int width, int height);
    // Whether GL takes that viewport as it stands: no side beyond GL's largest viewport and its
    // corner within GL's viewport bounds. GL narrows any other, and draws it elsewhere.
    bool ViewportFits(int left, int top, int width, int height) const;

    // Makes the clear colour's alpha 0, so that pixels where nothing is drawn read back
    // transparent; the blocks are drawn opaque.
    void ClearTransparent();

    // The framebuffer's pixels after the last frame: all of them, or the rectangle from `left`,
    // `top` (from the top-left); top-left origin, RGB32, or ARGB32 after ClearTransparent.
    QImage ReadPixels() const { return ReadPixels(0, 0, FWidth, FHeight); }
    QImage ReadPixels(int left, int top, int width, int height) const;
    // The same into the top-left of `into` (of ReadPixels' format, at least that large), so that
    // a buffer is read into again and again without being made anew; false when it does not fit.
    bool ReadPixels(int left, int top, int width, int height, QImage& into) const;

    // The GL renderer's name, for messages and tests.
    QString Renderer() const;

private:
    void ReleaseFramebuffer();

    void* FDisplay = nullptr; // EGLDisplay
    void* FContext = nullptr; // EGLContext
    unsigned FFramebuffer = 0, FColorBuffer = 0, FDepthBuffer = 0;
    int FWidth = 0, FHeight = 0;
    // The rows are drawn top-down (GL's clip origin at the upper left); false where the driver
    // cannot, and the rows drawn bottom-up are read back mirrored.
    bool FTopDown = false;
    bool FTransparent = false;
    // The least and the most a viewport's corner may be (GL_VIEWPORT_BOUNDS_RANGE).
    double FViewportBounds[2] = {-1e300, 1e300};
    QString FError;
};
