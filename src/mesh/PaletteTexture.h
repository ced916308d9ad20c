// The palette texture of a textured model: one texel per colour of a colour set, in the set's
// order row by row from the top-left, in an image whose sides are powers of two (at most
// 4096 x 4096, every 24-bit colour). A texture coordinate at a texel's centre is then an exact
// binary fraction, and any filtering there gives that texel's colour alone.
#pragma once

#include "mesh/ColorSet.h"

#include <QImage>
#include <array>
#include <cstdint>

class TPaletteTexture {
public:
    explicit TPaletteTexture(const TColorSet& colors);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The centre of the texel of the colour numbered `index`, as OBJ's texture coordinates have
    // it: u from the left, v from the bottom row, both 0 to 1.
    std::array<double, 2> TexelCentre(uint32_t index) const {
        const uint32_t column = index & (uint32_t(FWidth) - 1), row = index >> FWidthShift;
        return {(column + 0.5) / FWidth, 1 - (row + 0.5) / FHeight};
    }
    // The texels, the ones past the last colour black.
    QImage Image() const;

private:
    const TColorSet& FColors;
    int FWidth = 1, FHeight = 1, FWidthShift = 0;
};
