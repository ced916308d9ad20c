/*
 * Turns the bit layout of a pixel format into a colour table by taking each index apart into its
 * channels and scaling each one to 0..255.
 */
#include "engine/LogicalPalette.h"

namespace {
uint8_t Spread(uint32_t index, int bits, int shift) {
    // The mask is computed in 8 bits, so that 8 bits give 255 (and more bits stay 255).
    const auto mask = uint8_t((1u << (bits > 8 ? 8 : bits)) - 1u);
    // Guards the division by mask and a shift beyond the 32 bits of index.
    if (mask == 0 || shift < 0 || shift > 31)
        return 0;
    // Three bits at shift 0 have mask 7, so index 5 gives 5 * 255 / 7 = 182, rounded down; a full
    // 7 gives 255.
    return uint8_t((((index >> shift) & mask) * 255u) / mask);
}
} // namespace

std::vector<PaletteEntry> LogicalPalette(const PixelChannels& f) {
    // The bound keeps the table at 65536 entries or fewer; 0 bits still give one black entry.
    if (f.colorBits < 0 || f.colorBits > 16)
        return {};
    const uint32_t n = 1u << f.colorBits;
    std::vector<PaletteEntry> entries(n);
    for (uint32_t i = 0; i < n; ++i)
        entries[i] = {Spread(i, f.redBits, f.redShift), Spread(i, f.greenBits, f.greenShift),
                      Spread(i, f.blueBits, f.blueShift), 0};
    return entries;
}

bool NeedsPalette(int colorBits) {
    return colorBits > 0 && colorBits <= 8;
}
