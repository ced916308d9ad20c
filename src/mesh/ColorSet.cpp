/*
 * Collects a grid's colours as bits and prepares the running counts from which Index gets a
 * colour's number.
 */
#include "mesh/ColorSet.h"

TColorSet::TColorSet(const TBlockGrid& grid, bool withKey) : TColorSet() {
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (grid.IsBlock(x, y))
                Add(grid.ColorAt(x, y));
    if (withKey)
        Add(grid.Key());
    Number();
}

void TColorSet::Number() {
    FRanks.resize(kWords);
    uint32_t count = 0;
    for (uint32_t w = 0; w < kWords; ++w) {
        // Stored before this word's own bits are added: words with 3 and 2 colours get 0 and 3.
        FRanks[w] = count;
        count += uint32_t(std::popcount(FBits[w]));
    }
    FCount = count;
}
