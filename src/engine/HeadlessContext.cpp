/*
 * Sets up OpenGL through EGL without a window and draws into a framebuffer object that can be read
 * back as a QImage. Create has to succeed first, then Resize, which supplies the buffer that
 * drawing and ReadPixels use. Create also finds out whether the driver can draw top-down, and
 * FTopDown then steers ApplyViewport, ViewportFits and ReadPixels, so that callers count rows from
 * the top either way. The GL calls go to the current context, which Create sets once and the other
 * methods do not set again. A step that returns false through Create or Resize leaves its reason
 * in FError, which success does not clear.
 */
#include "engine/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstring>

namespace {
// Framebuffer objects are not GL 1.1: their entry points are looked up from the context.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLCLIPCONTROLPROC ClipControl = nullptr; // GL 4.5, ARB_clip_control: may be missing

    // Fills the table and reports whether the framebuffer calls are all there. ClipControl is left
    // out of the test because Create can do without it, drawing bottom-up instead.
    bool Load() {
        auto get = [](const char* name) { return eglGetProcAddress(name); };
        GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        DeleteFramebuffers =
            reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        GenRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        DeleteRenderbuffers =
            reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        BindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        RenderbufferStorage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        FramebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        CheckFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(get("glClipControl"));
        return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && GenRenderbuffers &&
               DeleteRenderbuffers && BindRenderbuffer && RenderbufferStorage &&
               FramebufferRenderbuffer && CheckFramebufferStatus;
    }
};

// One table serves all contexts of the process. Its pointers are null until Create has run Load,
// so nothing may be called through it before that.
FramebufferCalls& Calls() {
    static FramebufferCalls calls;
    return calls;
}

// eglGetError reports the latest EGL call and resets the code, so this must run right after the
// failing step, before another EGL call. The code is padded to four hex digits.
QString EglError(const char* step) {
    return QStringLiteral("No OpenGL without a display: %1 failed (EGL error 0x%2)")
        .arg(QLatin1String(step))
        .arg(eglGetError(), 4, 16, QLatin1Char('0'));
}
} // namespace

THeadlessContext::THeadlessContext() = default;

// Undoes Create from the last step back, and copes with a Create that stopped halfway. The
// framebuffer goes first, while the context that owns it still exists; the context is released
// before it is destroyed, since EGL puts off destroying a current one.
THeadlessContext::~THeadlessContext() {
    if (FContext) {
        ReleaseFramebuffer();
        eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(FDisplay, FContext);
    }
    if (FDisplay)
        eglTerminate(FDisplay);
}

bool THeadlessContext::Create() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        FError = EglError("eglGetPlatformDisplayEXT");
        return false;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        FError = EglError("eglGetPlatformDisplay");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        FError = EglError("eglInitialize");
        return false;
    }
    // Stored only once initialized, so that the destructor terminates just a display that was
    // brought up; from here on an early return leaves the cleaning up to it.
    FDisplay = display;
    // EGL creates OpenGL ES contexts unless told otherwise, and those lack the legacy calls.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        FError = EglError("eglBindAPI");
        return false;
    }
    // Pairs of name and value, closed by EGL_NONE; the colour sizes are minimums. Without a
    // surface type EGL would look for configurations that can draw to windows, although no EGL
    // surface is made here at all.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        FError = EglError("eglChooseConfig");
        return false;
    }
    // No version asked for: a context of the legacy, compatibility kind.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        FError = EglError("eglCreateContext");
        return false;
    }
    // Stored before it is made current, so that the destructor destroys it even if a later step
    // fails.
    FContext = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        FError = EglError("eglMakeCurrent");
        return false;
    }
    if (!Calls().Load()) {
        FError =
            QStringLiteral("No OpenGL without a display: the context has no framebuffer objects");
        return false;
    }
    // A window's buffer holds its top row first and GL flips the view into it; with the clip
    // origin at the upper left an offscreen buffer is drawn the same way round, with the same
    // viewport arithmetic and edge rule.
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A non-null address does not prove that the driver supports the function, so the extension
    // list is asked too. GL_NEGATIVE_ONE_TO_ONE keeps GL's usual depth range; only the origin
    // changes.
    if (Calls().ClipControl && extensions && std::strstr(extensions, "GL_ARB_clip_control")) {
        Calls().ClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        FTopDown = glGetError() == GL_NO_ERROR;
    }
    // Where a viewport's corner may lie: a GL without viewport arrays has no such bounds.
    glGetError();
    // The call above discards an older error, so that the test below speaks of this query alone.
    // If the query is refused, the members keep their limits of 1e300 either way, which no int
    // coordinate reaches.
    GLfloat bounds[2] = {0, 0};
    glGetFloatv(GL_VIEWPORT_BOUNDS_RANGE, bounds);
    if (glGetError() == GL_NO_ERROR) {
        FViewportBounds[0] = bounds[0];
        FViewportBounds[1] = bounds[1];
    }
    return true;
}

// Safe to repeat: the names and sizes end at 0, and with no framebuffer no GL call is made. That
// also keeps the destructor from calling through null pointers when Load failed.
void THeadlessContext::ReleaseFramebuffer() {
    FramebufferCalls& gl = Calls();
    if (FFramebuffer) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &FFramebuffer);
        gl.DeleteRenderbuffers(1, &FColorBuffer);
        gl.DeleteRenderbuffers(1, &FDepthBuffer);
    }
    FFramebuffer = FColorBuffer = FDepthBuffer = 0;
    FWidth = FHeight = 0;
}

bool THeadlessContext::Resize(int width, int height) {
    if (!FContext) {
        FError = QStringLiteral("No OpenGL context");
        return false;
    }
    // The old buffer goes before the new size is checked, so a refused size leaves no framebuffer
    // and a Width and Height of 0.
    ReleaseFramebuffer();
    const int largest = LargestSize();
    if (width <= 0 || height <= 0 || width > largest || height > largest) {
        FError = QStringLiteral("A drawing area of %1 x %2 pixels is more than OpenGL can draw "
                                "(at most %3 x %3)")
                     .arg(width)
                     .arg(height)
                     .arg(largest);
        return false;
    }
    FramebufferCalls& gl = Calls();
    gl.GenFramebuffers(1, &FFramebuffer);
    gl.GenRenderbuffers(1, &FColorBuffer);
    gl.GenRenderbuffers(1, &FDepthBuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, FColorBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColorBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, FDepthBuffer);
    // 32 depth bits, as the window asks for and gets: depth precision moves ties too.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FDepthBuffer);
    // Storage that cannot be allocated shows up as a GL error, an unusable combination of
    // attachments as an incomplete status, hence both tests. The half-made buffers are released
    // before returning.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        glGetError() != GL_NO_ERROR) {
        ReleaseFramebuffer();
        FError = QStringLiteral("OpenGL has no memory for a drawing area of %1 x %2 pixels")
                     .arg(width)
                     .arg(height);
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    FWidth = width;
    FHeight = height;
    return true;
}

// A square of this side fits each limit: with renderbuffers up to 16384 and viewports up to 16384
// x 8192, the result is 8192.
int THeadlessContext::LargestSize() const {
    GLint largest = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({int(largest), int(viewport[0]), int(viewport[1])});
}

// Bottom-up, GL wants the distance from the buffer's last row to the viewport's lower edge: in a
// buffer 600 high, top 100 and height 200 give 600 - 100 - 200 = 300. Negative results are fine
// for a viewport reaching past the edge.
void THeadlessContext::ApplyViewport(int left, int top, int width, int height) {
    // Drawn top-down, GL's viewport origin is the buffer's first row: the top.
    glViewport(left, FTopDown ? top : FHeight - top - height, width, height);
}

bool THeadlessContext::ViewportFits(int left, int top, int width, int height) const {
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    if (width > largest[0] || height > largest[1])
        return false;
    // The same corner as ApplyViewport passes to GL, so the two formulas must change together. It
    // is worked out in double, where extreme values of top and height cannot overflow an int. The
    // same pair of bounds holds for x and y.
    const double x = left, y = FTopDown ? top : double(FHeight) - top - height;
    return x >= FViewportBounds[0] && x <= FViewportBounds[1] && y >= FViewportBounds[0] &&
           y <= FViewportBounds[1];
}

// Keeps the clear colour's red, green and blue. A later glClearColor replaces the alpha again, so
// this has to come after it and before the glClear it is meant for. FTransparent is not set back
// by any method.
void THeadlessContext::ClearTransparent() {
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(clear[0], clear[1], clear[2], 0.0f);
    FTransparent = true;
}

// A null image comes back when QImage cannot make one, as for a width or height of 0 or too little
// memory.
QImage THeadlessContext::ReadPixels(int left, int top, int width, int height) const {
    QImage frame(width, height, FTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (frame.isNull() || !ReadPixels(left, top, width, height, frame))
        return QImage();
    return frame;
}

// Only the size and the 32-bit depth are checked; the right format is up to the caller. A
// bottom-up read is turned over in place by swapping rows from both ends: of 5 rows, 0 changes
// with 4 and 1 with 3, while 2 stays.
bool THeadlessContext::ReadPixels(int left, int top, int width, int height, QImage& into) const {
    if (into.width() < width || into.height() < height || into.depth() != 32)
        return false;
    // Rows of 4-byte BGRA pixels are RGB32 (ARGB32) scan lines; opaque ones have alpha 255.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Tells GL the full row length of the target in pixels, so that a narrower rectangle lands in
    // its left columns: in an image 800 wide, reading 200 columns skips 600 pixels after each row.
    // It is set back to 0 below, since the setting would otherwise affect later reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(into.bytesPerLine() / 4));
    glReadPixels(left, FTopDown ? top : FHeight - top - height, width, height, GL_BGRA,
                 GL_UNSIGNED_BYTE, into.bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Drawn bottom-up, the first row read is the picture's last.
    if (!FTopDown)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(into.scanLine(y), into.scanLine(y) + 4 * width,
                             into.scanLine(height - 1 - y));
    return true;
}

// glGetString may return null, which becomes an empty string here.
QString THeadlessContext::Renderer() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? QString::fromLatin1(name) : QString();
}
