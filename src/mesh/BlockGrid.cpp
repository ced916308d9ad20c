/*
 * Reads the picture's cells through TPixelBlocks, then, in the constructor that delegates to the
 * first, takes a level for each block from those cells. A picture without area leaves the fields
 * at their defaults, and the empty FCells then stops the level pass too.
 */
#include "mesh/BlockGrid.h"

#include "engine/blocks/BlockHeights.h"
#include "engine/blocks/PixelBlocks.h"

TBlockGrid::TBlockGrid(const QImage& picture) {
    const TPixelBlocks pixels(picture);
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        return;
    FWidth = pixels.Width();
    FHeight = pixels.Height();
    FKey = pixels.Key();
    // Multiplied as size_t: 50000 x 50000 pixels would overflow a 32-bit int.
    FCells.resize(size_t(FWidth) * size_t(FHeight));
    FBlocks = pixels.ReadCells(FCells.data(), kEmpty);
}

TBlockGrid::TBlockGrid(const QImage& picture, const TBlockHeights& heights) : TBlockGrid(picture) {
    if (!heights.On() || FCells.empty())
        return;
    FLevels.assign(FCells.size(), 0);
    for (int y = 0; y < FHeight; ++y) {
        const size_t row = size_t(y) * size_t(FWidth);
        for (int x = 0; x < FWidth; ++x) {
            const uint32_t cell = FCells[row + size_t(x)];
            if (!(cell & kEmpty))
                FLevels[row + size_t(x)] = uint16_t(heights.Level(x, y, cell & 0x00FFFFFFu));
        }
    }
}
