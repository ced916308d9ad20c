/*
 * Marks the colours of a grid's blocks as bits, then numbers them, so that a colour can index a
 * plain array. MostCommonColor counts blocks that way, with one counter per distinct colour.
 */
#include "mesh/ColorSet.h"

TColorSet::TColorSet(const TBlockGrid& grid, bool withKey) : TColorSet() {
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (grid.IsBlock(x, y))
                Add(grid.ColorAt(x, y));
    if (withKey)
        Add(grid.Key());
    // The ranks are sums over the finished bits, so numbering comes after the last Add.
    Number();
}

void TColorSet::Number() {
    FRanks.resize(kWords);
    uint32_t count = 0;
    for (uint32_t w = 0; w < kWords; ++w) {
        // The bits set in all earlier words: with 3 in word 0 and 2 in word 1, the ranks begin 0,
        // 3, 5.
        FRanks[w] = count;
        count += uint32_t(std::popcount(FBits[w]));
    }
    FCount = count;
}

TColor MostCommonColor(const TBlockGrid& grid, const std::function<bool(int x, int y)>& counted) {
    const TColorSet colors(grid, false);
    // 32-bit counts, as the coloured files number their vertices: a model they can hold has
    // fewer blocks.
    std::vector<uint32_t> counts(colors.Count(), 0);
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (grid.IsBlock(x, y) && counted(x, y))
                ++counts[colors.Index(grid.ColorAt(x, y))];
    TColor best = 0;
    uint32_t bestCount = 0;
    colors.ForEach([&](TColor c) {
        const uint32_t n = counts[colors.Index(c)];
        // Strictly greater, so among equal counts the colour visited first wins; with nothing
        // counted the result stays 0.
        if (n > bestCount)
            best = c, bestCount = n;
    });
    return best;
}
