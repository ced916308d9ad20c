// The plain values a frame and a model build take: the view state, the fog, the projection and
// the model's settings. Whoever draws (the main window, the export tool) reads its own controls or
// options into these; the engine reads nothing else.
#pragma once

#include "base/ColorValue.h"
#include "engine/blocks/BlockHeights.h"

#include <QImage>

#include <cstdint>
#include <optional>

// Where the model lies: offsets in GL units, a uniform scale, angles in units of 10 degrees.
struct TViewState {
    float OffsetX = 0, OffsetY = 0, Scale = 1, AngleX = 0, AngleY = 0, AngleZ = 0;
};

enum class TFogMode { Exp, Exp2, Linear };

// Fog of a frame. Mode empty: the context keeps the mode it last had (GL starts with Exp).
// Density in hundredths (the frame hands GL Density / 100).
struct TFogValues {
    bool Enabled = false;
    std::optional<TFogMode> Mode;
    TColor Color = 0;
    int32_t Density = 0;
};

// The projection and the viewport, in device pixels, from the surface's lower-left corner.
struct TProjectionValues {
    bool Perspective = true;
    int ViewportWidth = 0, ViewportHeight = 0;
};

// A model build: the block depth in picture pixels, the sides' colour and the clear colour.
// With heights on, each block's depth follows the rule instead (MIN and MAX in picture pixels),
// read from the picture or from HeightMap, a picture of its size.
struct TModelValues {
    int32_t Length = 0;
    TColor Shade = 0;
    TColor Background = 0;
    THeightRule Heights = {};
    QImage HeightMap = {};
};
