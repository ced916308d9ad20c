// The logical palette a palette display needs for the chosen pixel format: one entry for every
// colour index, each channel's bits spread over 0..255.
#pragma once

#include <cstdint>
#include <vector>

struct PaletteEntry {
    uint8_t red, green, blue, flags;
    bool operator==(const PaletteEntry&) const = default;
};

// The bits and shift of each channel within a colour index, as the chosen format gives them.
struct PixelChannels {
    int colorBits;
    int redBits, redShift;
    int greenBits, greenShift;
    int blueBits, blueShift;
};

// 2^colorBits entries; entry i takes ((i >> shift) & mask) * 255 / mask per channel, with
// mask = 2^bits - 1. A channel of 0 bits has nothing to spread and reads 0. Formats of more than
// 16 colour bits have no palette (empty).
std::vector<PaletteEntry> LogicalPalette(const PixelChannels& format);

// Whether the chosen format draws through a palette: colour-index bits of 8 or fewer.
bool NeedsPalette(int colorBits);
