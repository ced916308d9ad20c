// Colour lookup of the GIF writer.
#include "codecs/palette/ColorLookup.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ColorLookup::ColorLookup(const Palette256& palette) : FPalette(palette), FEmpty(Pack(0) ^ 0x100) {
    for (int slot = 0; slot < 256; ++slot) {
        FChannels[0][slot] = int16_t(FPalette[size_t(slot)].r);
        FChannels[1][slot] = int16_t(FPalette[size_t(slot)].g);
        FChannels[2][slot] = int16_t(FPalette[size_t(slot)].b);
    }
    FCells.fill(FEmpty);
    for (int slot = 0; slot < 256; ++slot) {
        const PaletteColor& c = FPalette[size_t(slot)];
        uint32_t& cell = FCells[size_t(CellOf(c.r, c.g, c.b))];
        if (cell == FEmpty)
            cell = Pack(slot);
    }
}

#if defined(__SSE2__)
// Eight slots at a time in 16-bit lanes (a distance is at most 765). Each lane keeps the lowest
// slot of its smallest distance, since only a strictly smaller distance replaces it; the lanes are
// then compared by distance, and by slot on a tie.
int ColorLookup::NearestSlot(int r, int g, int b) const {
    const __m128i red = _mm_set1_epi16(int16_t(r)), green = _mm_set1_epi16(int16_t(g)),
                  blue = _mm_set1_epi16(int16_t(b));
    const auto absDiff = [](__m128i x, __m128i y) {
        return _mm_max_epi16(_mm_sub_epi16(x, y), _mm_sub_epi16(y, x));
    };
    __m128i best = _mm_set1_epi16(0x7FFF);
    __m128i bestSlot = _mm_setzero_si128();
    __m128i slot = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i eight = _mm_set1_epi16(8);
    for (int at = 0; at < 256; at += 8) {
        const auto load = [&](int channel) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(&FChannels[channel][at]));
        };
        const __m128i distance = _mm_add_epi16(
            _mm_add_epi16(absDiff(load(0), red), absDiff(load(1), green)), absDiff(load(2), blue));
        const __m128i smaller = _mm_cmplt_epi16(distance, best);
        best = _mm_min_epi16(best, distance);
        bestSlot = _mm_or_si128(_mm_and_si128(smaller, slot), _mm_andnot_si128(smaller, bestSlot));
        slot = _mm_add_epi16(slot, eight);
    }
    alignas(16) int16_t distances[8], slots[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(distances), best);
    _mm_store_si128(reinterpret_cast<__m128i*>(slots), bestSlot);
    int winner = 0;
    for (int lane = 1; lane < 8; ++lane)
        if (distances[lane] < distances[winner] ||
            (distances[lane] == distances[winner] && slots[lane] < slots[winner]))
            winner = lane;
    return slots[winner];
}
#else
int ColorLookup::NearestSlot(int r, int g, int b) const {
    int best = 0;
    int bestDistance = 0x30000; // above any real distance, so slot 0 is taken first
    for (int slot = 0; slot < 256; ++slot) {
        const int distance = std::abs(r - FChannels[0][slot]) + std::abs(g - FChannels[1][slot]) +
                             std::abs(b - FChannels[2][slot]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = slot;
        }
    }
    return best;
}
#endif
