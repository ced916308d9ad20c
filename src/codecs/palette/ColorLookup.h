// Colour lookup of the GIF writer: maps a colour to a palette slot through a cache of 32768
// cells (5 bits a channel). A cell keeps the first slot it got, so every colour of a cell maps to
// the same slot; the full search over the 256 slots runs at most once per cell.
#pragma once

#include "codecs/palette/SystemPalette.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ColorLookup {
public:
    // Prefills the cells in slot order: where several slots fall into one cell, the lowest wins.
    explicit ColorLookup(const Palette256& palette);

    static int CellOf(int r, int g, int b) { return ((b >> 3) << 10) | ((g >> 3) << 5) | (r >> 3); }

    // A slot and its colour in one word, so that the diffusion gets both from one load.
    struct Entry {
        uint32_t packed; // slot, red, green, blue from the low byte up
        int Slot() const { return int(packed & 0xFF); }
        int R() const { return int((packed >> 8) & 0xFF); }
        int G() const { return int((packed >> 16) & 0xFF); }
        int B() const { return int(packed >> 24); }
    };

    Entry Find(int r, int g, int b) {
        uint32_t& cell = FCells[size_t(CellOf(r, g, b))];
        if (cell == FEmpty) [[unlikely]]
            cell = Pack(NearestSlot(r, g, b));
        return Entry{cell};
    }
    int Slot(int r, int g, int b) { return Find(r, g, b).Slot(); }

    const Palette256& Palette() const { return FPalette; }

private:
    uint32_t Pack(int slot) const {
        const PaletteColor& c = FPalette[size_t(slot)];
        return uint32_t(slot) | uint32_t(c.r) << 8 | uint32_t(c.g) << 16 | uint32_t(c.b) << 24;
    }
    // The slot of the smallest sum of channel differences; the lowest slot wins a tie. Kept
    // out of line: it runs at most once per cell.
    [[gnu::noinline]] int NearestSlot(int r, int g, int b) const;

    Palette256 FPalette;
    // The palette channel by channel, for the search.
    alignas(16) int16_t FChannels[3][256];
    // Slot 0 with a colour other than slot 0's: no filled cell ever holds this.
    uint32_t FEmpty;
    std::array<uint32_t, 32768> FCells;
};
