// Runs of one colour in rows of 32-bit pixels (0x??RRGGBB, the top byte ignored), compared
// several pixels at a time: the GIF writer's octree and diffusion step through flat areas with it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PixelRuns {

constexpr uint32_t kColorBits = 0x00FFFFFF;

// Whether pixels[0] to pixels[3] all have `color` (0xRRGGBB).
inline bool FourHave(const uint32_t* pixels, uint32_t color) {
#if defined(__SSE2__)
    const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                                       _mm_set1_epi32(int(kColorBits)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(four, _mm_set1_epi32(int(color)))) == 0xFFFF;
#else
    return ((pixels[0] ^ color) & kColorBits) == 0 && ((pixels[1] ^ color) & kColorBits) == 0 &&
           ((pixels[2] ^ color) & kColorBits) == 0 && ((pixels[3] ^ color) & kColorBits) == 0;
#endif
}

// How many pixels from `at` on, and before `end`, have `color` before the first that does not.
inline size_t Length(const uint32_t* pixels, size_t at, size_t end, uint32_t color) {
    const size_t from = at;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(kColorBits)), wanted = _mm_set1_epi32(int(color));
    for (; at + 8 <= end; at += 8) {
        const auto* block = reinterpret_cast<const __m128i*>(pixels + at);
        const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block), mask), wanted);
        const __m128i high =
            _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block + 1), mask), wanted);
        // Two bits a pixel, in pixel order.
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_packs_epi32(low, high)));
        if (same != 0xFFFF)
            return at + size_t(__builtin_ctz(~same) / 2) - from;
    }
#endif
    while (at < end && ((pixels[at] ^ color) & kColorBits) == 0)
        ++at;
    return at - from;
}

} // namespace PixelRuns
