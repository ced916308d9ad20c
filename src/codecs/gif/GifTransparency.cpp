/*
 * Counts the opaque pixels of each palette slot, picks a slot from those counts, then writes it
 * over the transparent pixels. Counting and marking test the same ARGB32 picture with one
 * threshold, so no counted pixel is overwritten by the marking. The slots change in place, while
 * the palette is only read.
 */
#include "codecs/gif/GifTransparency.h"

#include <array>
#include <cstdint>
#include <limits>

namespace {
bool Transparent(QRgb pixel) {
    return qAlpha(pixel) < 128;
}
} // namespace

int MarkTransparentSlot(TGifConvertedFrame& frame, const QImage& source) {
    const QImage picture = source.format() == QImage::Format_ARGB32
                               ? source
                               : source.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width(), height = picture.height();
    uint8_t* cells = frame.Slots.get();
    std::array<uint64_t, 256> used{};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Slots hold one byte a pixel with no row padding, so the width is the stride.
        const uint8_t* line = cells + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            if (!Transparent(row[x]))
                ++used[line[x]];
    }
    // The last unused slot; or the least used, its pixels moved to the nearest other colour.
    int slot = 255;
    // Ends at -1 when opaque pixels use all 256 slots.
    while (slot >= 0 && used[size_t(slot)] != 0)
        --slot;
    if (slot < 0) {
        slot = 0;
        for (int s = 1; s < 256; ++s)
            if (used[size_t(s)] < used[size_t(slot)])
                slot = s;
        const PaletteColor& lost = frame.Palette[size_t(slot)];
        int nearest = slot == 0 ? 1 : 0;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int s = 0; s < 256; ++s) {
            if (s == slot)
                continue;
            const PaletteColor& c = frame.Palette[size_t(s)];
            const int64_t dr = c.r - lost.r, dg = c.g - lost.g, db = c.b - lost.b;
            const int64_t distance = dr * dr + dg * dg + db * db;
            // The strict comparison leaves a tie with the lower slot.
            if (distance < best) {
                best = distance;
                nearest = s;
            }
        }
        // Must come before the marking, which writes this same slot: run afterwards, it would
        // recolour the transparent pixels too.
        for (size_t i = 0; i < frame.SlotCount; ++i)
            if (cells[i] == slot)
                cells[i] = uint8_t(nearest);
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uint8_t* line = cells + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            if (Transparent(row[x]))
                line[x] = uint8_t(slot);
    }
    return slot;
}
