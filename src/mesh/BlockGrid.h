// The blocks of a relief in compact form: one word per pixel, the pixel's colour value, with a
// flag on the pixels that make no block (those of the key colour, engine/blocks/PixelBlocks.h),
// and with heights on, each pixel's level (engine/blocks/BlockHeights.h).
#pragma once

#include "base/ColorValue.h"

#include <QImage>
#include <cstdint>
#include <vector>

class TBlockHeights;

class TBlockGrid {
public:
    // Reads the picture by the block rule that the model compile follows too.
    explicit TBlockGrid(const QImage& picture);
    // The same, with every pixel's level by the height rule (none when the rule is off). The
    // pixels of the key colour keep level 0.
    TBlockGrid(const QImage& picture, const TBlockHeights& heights);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TColor Key() const { return FKey; }
    uint64_t BlockCount() const { return FBlocks; }

    // Outside the picture there are no blocks.
    bool IsBlock(int x, int y) const {
        return x >= 0 && y >= 0 && x < FWidth && y < FHeight && !(Cell(x, y) & kEmpty);
    }
    TColor ColorAt(int x, int y) const { return Cell(x, y) & 0x00FFFFFFu; }
    // The colour value, with kEmpty set where there is no block.
    uint32_t Cell(int x, int y) const { return FCells[size_t(y) * size_t(FWidth) + size_t(x)]; }

    // Whether the pixels have levels of their own; without, every block has the one depth.
    bool HasLevels() const { return !FLevels.empty(); }
    int Level(int x, int y) const {
        return FLevels.empty() ? 0 : FLevels[size_t(y) * size_t(FWidth) + size_t(x)];
    }

    static constexpr uint32_t kEmpty = 0x80000000u;

private:
    int FWidth = 0, FHeight = 0;
    TColor FKey = 0;
    uint64_t FBlocks = 0;
    std::vector<uint32_t> FCells;
    std::vector<uint16_t> FLevels; // levels up to 65535
};
