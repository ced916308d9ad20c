// Reads back state that the last frame left in the drawing surface's GL context, so that checks
// can see what a frame set (the fog, the projection) without drawing.
#pragma once

#include <array>

class TDrawingSurface;

namespace GLStateProbe {
float FogDensity(TDrawingSurface& surface);
// GL_EXP, GL_EXP2 or GL_LINEAR.
int FogMode(TDrawingSurface& surface);
std::array<float, 4> FogColor(TDrawingSurface& surface);
// Column-major, as GL keeps it.
std::array<float, 16> ProjectionMatrix(TDrawingSurface& surface);
} // namespace GLStateProbe
