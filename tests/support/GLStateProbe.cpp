/*
 * Each read makes the surface's context current, queries GL and releases the context, so a caller
 * that needs it must make it current again. The result stays zero when MakeCurrent fails.
 */
#include "support/GLStateProbe.h"

#include "ui/mainform/DrawingSurface.h"

#include <GL/gl.h>

namespace GLStateProbe {
namespace {
// N must cover every value GL writes for `name`, 16 for a matrix, since glGetFloatv takes no
// length.
template <size_t N> std::array<float, N> ReadFloats(TDrawingSurface& surface, GLenum name) {
    std::array<float, N> values{};
    if (surface.MakeCurrent()) {
        glGetFloatv(name, values.data());
        surface.doneCurrent();
    }
    return values;
}
} // namespace

float FogDensity(TDrawingSurface& surface) {
    return ReadFloats<1>(surface, GL_FOG_DENSITY)[0];
}

int FogMode(TDrawingSurface& surface) {
    // 0 is none of GL's fog modes, so it marks a failed MakeCurrent.
    GLint mode = 0;
    if (surface.MakeCurrent()) {
        glGetIntegerv(GL_FOG_MODE, &mode);
        surface.doneCurrent();
    }
    return mode;
}

std::array<float, 4> FogColor(TDrawingSurface& surface) {
    return ReadFloats<4>(surface, GL_FOG_COLOR);
}

std::array<float, 16> ProjectionMatrix(TDrawingSurface& surface) {
    return ReadFloats<16>(surface, GL_PROJECTION_MATRIX);
}
} // namespace GLStateProbe
