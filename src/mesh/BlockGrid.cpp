#include "mesh/BlockGrid.h"

#include "engine/blocks/PixelBlocks.h"

TBlockGrid::TBlockGrid(const QImage& picture) {
    const TPixelBlocks pixels(picture);
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        return;
    FWidth = pixels.Width();
    FHeight = pixels.Height();
    FKey = pixels.Key();
    FCells.resize(size_t(FWidth) * size_t(FHeight));
    FBlocks = pixels.ReadCells(FCells.data(), kEmpty);
}
