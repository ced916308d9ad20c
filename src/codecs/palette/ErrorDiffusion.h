// Serpentine Floyd-Steinberg error diffusion with exact integer rules (weights 7, 3, 5, 1 in
// sixteenths). The GIF writer maps pictures to its palette with it; the GIF reader reduces frames
// to the web palette with it on palette displays. Each user brings its own colour lookup.
#pragma once

#include "codecs/palette/PixelRuns.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class FloydSteinbergDiffuser {
public:
    struct Mapped {
        int slot;
        int r, g, b; // the colour of the slot
    };

    // Error row entries are interleaved red, green, blue, one triple per position.
    explicit FloydSteinbergDiffuser(int width)
        : FWidth(width), FError((size_t(width) + 2) * 3, 0) {}

    // Starts row `row` (0 at the top): even rows run left to right from p = 0, odd rows right to
    // left from p = width + 1. The carried terms start at 0; the error rows are kept.
    void BeginRow(int row) {
        FLeftToRight = (row % 2) == 0;
        FPos = FLeftToRight ? 0 : FWidth + 1;
        for (int c = 0; c < 3; ++c)
            FCur[c] = FBelow[c] = FBelowPrev[c] = 0;
    }

    // True while the current row runs left to right; the caller visits its columns in this order.
    bool LeftToRight() const { return FLeftToRight; }

    // Maps the next pixel of the row. `lookup(r, g, b)` returns the chosen slot and its colour.
    // A pixel that the caller skips (not diffused) simply is not passed here: the position and
    // the carried terms then stay as they are for the next diffused pixel.
    template <class Lookup> int Diffuse(int r, int g, int b, Lookup&& lookup) {
        int32_t* error = FError.data() + size_t(FPos) * 3;
        const int source[3] = {r, g, b};
        int v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = Value(source[c], error[c], FCur[c]);
        const Mapped m = lookup(v[0], v[1], v[2]);
        const int chosen[3] = {m.r, m.g, m.b};
        for (int c = 0; c < 3; ++c)
            Spread(v[c] - chosen[c], error[c], FCur[c], FBelow[c], FBelowPrev[c]);
        FPos += FLeftToRight ? 1 : -1;
        return m.slot;
    }

    // Ends the row: the position reached takes the last carried term below.
    void EndRow() {
        for (int c = 0; c < 3; ++c)
            FError[size_t(FPos) * 3 + size_t(c)] = FBelowPrev[c];
    }

    // A whole row at once, as BeginRow, Diffuse for every column in visiting order and EndRow
    // would do it, with the carried terms in registers: `source(x, r, g, b)` gives column x's
    // colour, and the slot of column x goes to target[x]. A source that also has `Pixels()`, the
    // row as 32-bit words (0x??RRGGBB), lets steady runs compare four pixels at once.
    template <class Source, class Lookup>
    void DiffuseRow(int row, Source&& source, uint8_t* target, Lookup&& lookup) {
        // Rows with runs of one colour (flat areas, as on a screen) take a loop that steps
        // through steady runs; others one with less to keep, which is faster where colours
        // change from pixel to pixel (photos).
        const bool runs = HasRuns(source);
        if (row % 2 == 0)
            runs ? SteadyRow<true>(source, target, lookup) : Row<true>(source, target, lookup);
        else
            runs ? SteadyRow<false>(source, target, lookup) : Row<false>(source, target, lookup);
    }

private:
    template <bool LeftToRight, class Source, class Lookup>
    void Row(Source& source, uint8_t* target, Lookup& lookup) {
        const int width = FWidth;
        int32_t* error = FError.data() + (LeftToRight ? 0 : size_t(width + 1) * 3);
        int32_t curR = 0, curG = 0, curB = 0, belowR = 0, belowG = 0, belowB = 0;
        int32_t prevR = 0, prevG = 0, prevB = 0; // belowPrev
        for (int i = 0; i < width; ++i) {
            const int x = LeftToRight ? i : width - 1 - i;
            int r, g, b;
            source(x, r, g, b);
            const int vr = Value(r, error[0], curR);
            const int vg = Value(g, error[1], curG);
            const int vb = Value(b, error[2], curB);
            const Mapped m = lookup(vr, vg, vb);
            Spread(vr - m.r, error[0], curR, belowR, prevR);
            Spread(vg - m.g, error[1], curG, belowG, prevG);
            Spread(vb - m.b, error[2], curB, belowB, prevB);
            target[x] = uint8_t(m.slot);
            error += LeftToRight ? 3 : -3;
        }
        FinishRow<LeftToRight>(error, prevR, prevG, prevB);
    }
    template <bool LeftToRight, class Source, class Lookup>
    void SteadyRow(Source& source, uint8_t* target, Lookup& lookup) {
        const int width = FWidth;
        int32_t* error = FError.data() + (LeftToRight ? 0 : size_t(width + 1) * 3);
        int32_t curR = 0, curG = 0, curB = 0, belowR = 0, belowG = 0, belowB = 0;
        int32_t prevR = 0, prevG = 0, prevB = 0; // belowPrev
        // A steady run: once three pixels in a row had the same errors, the carried terms are
        // the same after each of them. A next pixel of the same colour that meets the same row
        // entries as the last then gets the same value, slot and errors again, and writes the
        // same entry: it is done without the lookup.
        uint32_t lastColor = 0xFFFFFFFF, lastErrors = 0xFFFFFFFF, errorsBefore = 0xFFFFFFFE;
        int32_t metR = 0, metG = 0, metB = 0;    // the row entries the last pixel met
        int32_t leftR = 0, leftG = 0, leftB = 0; // and what it left in its entry
        int lastSlot = 0;
        bool steady = false;
        for (int i = 0; i < width; ++i) {
            int x = LeftToRight ? i : width - 1 - i;
            int r, g, b;
            source(x, r, g, b);
            uint32_t color = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            if (steady && color == lastColor && error[0] == metR && error[1] == metG &&
                error[2] == metB) {
                // The run, in a loop of its own that has little to keep.
                const SteadyEntries entries(metR, metG, metB, leftR, leftG, leftB);
                for (;;) {
                    error[0] = leftR;
                    error[1] = leftG;
                    error[2] = leftB;
                    target[x] = uint8_t(lastSlot);
                    error += LeftToRight ? 3 : -3;
                    ++i;
                    while (i + 4 <= width &&
                           entries.TakeFour<LeftToRight>(source, lastColor, error, i, width, target,
                                                         uint8_t(lastSlot))) {
                        error += LeftToRight ? 12 : -12;
                        i += 4;
                    }
                    if (i == width)
                        break;
                    x = LeftToRight ? i : width - 1 - i;
                    source(x, r, g, b);
                    color = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
                    if (color != lastColor || error[0] != metR || error[1] != metG ||
                        error[2] != metB)
                        break;
                }
                if (i == width)
                    break;
            }
            metR = error[0];
            metG = error[1];
            metB = error[2];
            const int vr = Value(r, metR, curR);
            const int vg = Value(g, metG, curG);
            const int vb = Value(b, metB, curB);
            const Mapped m = lookup(vr, vg, vb);
            const int32_t er = vr - m.r, eg = vg - m.g, eb = vb - m.b;
            Spread(er, error[0], curR, belowR, prevR);
            Spread(eg, error[1], curG, belowG, prevG);
            Spread(eb, error[2], curB, belowB, prevB);
            leftR = error[0];
            leftG = error[1];
            leftB = error[2];
            target[x] = uint8_t(m.slot);
            error += LeftToRight ? 3 : -3;
            const uint32_t errors = (uint32_t(er) & 0x3FF) | (uint32_t(eg) & 0x3FF) << 10 |
                                    (uint32_t(eb) & 0x3FF) << 20;
            steady = errors == lastErrors && lastErrors == errorsBefore;
            errorsBefore = lastErrors;
            lastErrors = errors;
            lastColor = color;
            lastSlot = m.slot;
        }
        FinishRow<LeftToRight>(error, prevR, prevG, prevB);
    }
    // Four pixels of a steady run at once: the row entries they meet and leave are the same three
    // values at every position, so four positions (twelve entries, wherever the run heads) are
    // compared and written as three vectors.
    class SteadyEntries {
    public:
        SteadyEntries(int32_t metR, int32_t metG, int32_t metB, int32_t leftR, int32_t leftG,
                      int32_t leftB) {
#if defined(__SSE2__)
            for (int k = 0; k < 3; ++k) {
                FMet[k] = Repeat(k, metR, metG, metB);
                FLeft[k] = Repeat(k, leftR, leftG, leftB);
            }
#else
            (void)metR, (void)metG, (void)metB, (void)leftR, (void)leftG, (void)leftB;
#endif
        }
        // Whether pixels i to i + 3 have `color` and meet the run's entries, starting at
        // `entry`; if so, they are written.
        template <bool LeftToRight, class Source>
        bool TakeFour(Source& source, uint32_t color, int32_t* entry, int i, int width,
                      uint8_t* target, uint8_t slot) const {
#if defined(__SSE2__)
            const int first = LeftToRight ? i : width - 4 - i; // the leftmost of the four
            bool same = true;
            if constexpr (requires { source.Pixels(); }) {
                same = PixelRuns::FourHave(source.Pixels() + first, color);
            } else {
                for (int k = 0; k < 4; ++k) {
                    int r, g, b;
                    source(first + k, r, g, b);
                    same &= (uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) == color;
                }
            }
            if (!same)
                return false;
            auto* block = reinterpret_cast<__m128i*>(LeftToRight ? entry : entry - 9);
            const __m128i equal =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(block), FMet[0]),
                                            _mm_cmpeq_epi32(_mm_loadu_si128(block + 1), FMet[1])),
                              _mm_cmpeq_epi32(_mm_loadu_si128(block + 2), FMet[2]));
            if (_mm_movemask_epi8(equal) != 0xFFFF)
                return false;
            for (int k = 0; k < 3; ++k)
                _mm_storeu_si128(block + k, FLeft[k]);
            const uint32_t fourSlots = slot * 0x01010101u;
            std::memcpy(target + first, &fourSlots, 4);
            return true;
#else
            (void)source, (void)color, (void)entry, (void)i, (void)width, (void)target, (void)slot;
            return false;
#endif
        }

    private:
#if defined(__SSE2__)
        // Entries 4k to 4k + 3 of three values repeated: red, green, blue, red, green, ...
        static __m128i Repeat(int k, int32_t r, int32_t g, int32_t b) {
            const int32_t values[3] = {r, g, b};
            return _mm_setr_epi32(values[(4 * k) % 3], values[(4 * k + 1) % 3],
                                  values[(4 * k + 2) % 3], values[(4 * k + 3) % 3]);
        }
        __m128i FMet[3], FLeft[3];
#endif
    };

    // As EndRow: the position reached takes the last carried terms below.
    template <bool LeftToRight>
    void FinishRow(int32_t* entry, int32_t prevR, int32_t prevG, int32_t prevB) {
        entry[0] = prevR;
        entry[1] = prevG;
        entry[2] = prevB;
        FLeftToRight = LeftToRight;
        FPos =
            LeftToRight ? FWidth : 1; // where EndRow would have written; BeginRow resets the rest
    }
    // Whether most of a sample of the row's pixels have the colour of their right neighbour.
    template <class Source> bool HasRuns(Source& source) const {
        int sampled = 0, repeated = 0;
        for (int x = 0; x + 1 < FWidth; x += 16) {
            int r0, g0, b0, r1, g1, b1;
            source(x, r0, g0, b0);
            source(x + 1, r1, g1, b1);
            ++sampled;
            repeated += r0 == r1 && g0 == g1 && b0 == b1;
        }
        return 2 * repeated > sampled;
    }
    // Values seldom leave 0 to 255, so a branch that is nearly always right keeps the clamp out
    // of the chain from one pixel to the next.
    static int Clamp(int value) {
        if (uint32_t(value) > 255u) [[unlikely]]
            return value < 0 ? 0 : 255;
        return value;
    }
    // A pixel's value in one channel: its colour plus the error that reached it, rounded.
    // Division truncates towards zero, as the rules want.
    static int Value(int source, int32_t entry, int32_t cur) {
        return Clamp(source + (entry + cur + 8) / 16);
    }
    // With no error only cur changes (to 0, which is 7e): the row entry and the terms below keep
    // their values. The compiler makes branches of the selects; e is seldom 0 in a photo (about
    // one channel in twenty), and branch-free forms measured slower.
    static void Spread(int32_t e, int32_t& entry, int32_t& cur, int32_t& below, int32_t& prev) {
        const bool hasError = e != 0;
        entry = hasError ? prev + 3 * e : entry;
        prev = hasError ? below + 5 * e : prev;
        below = hasError ? e : below;
        cur = 7 * e;
    }

    int FWidth;
    std::vector<int32_t> FError;
    int32_t FCur[3] = {0, 0, 0};
    int32_t FBelow[3] = {0, 0, 0};
    int32_t FBelowPrev[3] = {0, 0, 0};
    int FPos = 0;
    bool FLeftToRight = true;
};
