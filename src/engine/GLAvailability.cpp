/*
 * Finds out whether OpenGL works by making a throwaway context and making it current, and returns
 * a text for whichever of the two stages failed. Context and surface are locals, so nothing of the
 * trial outlives the call.
 */
#include "engine/GLAvailability.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

QString OpenGLUnavailableReason() {
    QOpenGLContext context;
    context.setFormat([] {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        return format;
    }());
    if (!context.create())
        return QStringLiteral(
            "Vorrin 3D draws with OpenGL, and this display offers no OpenGL rendering context: "
            "it may have no OpenGL support (as some remote displays have no GLX), or its "
            "graphics driver may be missing or broken.");
    // A context can only be made current on a surface. This one takes the format the context
    // really got, which may differ from the one requested, so that the two match.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QStringLiteral("Vorrin 3D draws with OpenGL, and the OpenGL rendering context of "
                              "this display cannot be used: its graphics driver may be broken.");
    context.doneCurrent();
    return QString();
}
