// The values a frame of the window reads when it is drawn: the view state and the fog. Together
// with what the drawing surface itself knows (the projection, its size, GL work done outside a
// frame) they settle the frame's pixels, so that a paint of an equal scene can show the frame
// kept from the last one instead of drawing it again.
#pragma once

#include "engine/SceneValues.h"

#include <bit>
#include <cstdint>

struct TFrameScene {
    TViewState View;
    TFogValues Fog;
};

// Floats compare by their bits: -0 and 0 are told apart, a NaN equals itself, and nothing that
// could draw differently is taken as equal.
inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool operator==(const TViewState& a, const TViewState& b) {
    return SameBits(a.OffsetX, b.OffsetX) && SameBits(a.OffsetY, b.OffsetY) &&
           SameBits(a.Scale, b.Scale) && SameBits(a.AngleX, b.AngleX) &&
           SameBits(a.AngleY, b.AngleY) && SameBits(a.AngleZ, b.AngleZ);
}

inline bool operator==(const TFogValues& a, const TFogValues& b) {
    return a.Enabled == b.Enabled && a.Mode == b.Mode && a.Color == b.Color &&
           a.Density == b.Density;
}

inline bool operator==(const TProjectionValues& a, const TProjectionValues& b) {
    return a.Perspective == b.Perspective && a.ViewportWidth == b.ViewportWidth &&
           a.ViewportHeight == b.ViewportHeight;
}

inline bool operator==(const TFrameScene& a, const TFrameScene& b) {
    return a.View == b.View && a.Fog == b.Fog;
}
