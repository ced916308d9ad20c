// Colour lookup of the GIF writer.
#include "export/codecs/ColorLookup.h"

#include <cstdlib>

ColorLookup::ColorLookup(const Palette256& palette) : FPalette(palette), FEmpty(Pack(0) ^ 0x100) {
    FCells.fill(FEmpty);
    for (int slot = 0; slot < 256; ++slot) {
        const PaletteColor& c = FPalette[size_t(slot)];
        uint32_t& cell = FCells[size_t(CellOf(c.r, c.g, c.b))];
        // The first slot to reach a cell keeps it, so of equal colours the lowest slot wins.
        if (cell == FEmpty)
            cell = Pack(slot);
    }
}

// Searches all 256 slots by the sum of the channel differences.
int ColorLookup::NearestSlot(int r, int g, int b) const {
    int best = 0;
    int bestDistance = 0x30000; // above any real distance, so slot 0 is taken first
    for (int slot = 0; slot < 256; ++slot) {
        const PaletteColor& c = FPalette[size_t(slot)];
        const int distance = std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b);
        // The strict comparison leaves ties to the lower slot: red 10 is equally far from red 0
        // and red 20, so the earlier stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = slot;
        }
    }
    return best;
}
