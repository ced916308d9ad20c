// Serpentine Floyd-Steinberg error diffusion with exact integer rules (weights 7, 3, 5, 1 in
// sixteenths). The GIF writer maps pictures to its palette with it; the GIF reader reduces frames
// to the web palette with it on palette displays. Each user brings its own colour lookup.
#pragma once

#include <cstdint>
#include <vector>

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
        for (int c = 0; c < 3; ++c) {
            // Division truncates towards zero, as the rules want.
            const int value = source[c] + (error[c] + FCur[c] + 8) / 16;
            v[c] = value < 0 ? 0 : (value > 255 ? 255 : value);
        }
        const Mapped m = lookup(v[0], v[1], v[2]);
        const int chosen[3] = {m.r, m.g, m.b};
        for (int c = 0; c < 3; ++c) {
            const int32_t e = v[c] - chosen[c];
            // With no error only cur changes (to 0, which is 7e): the row entry and the terms
            // below keep their values. Written as selects, since e is 0 about half the time.
            const bool hasError = e != 0;
            error[c] = hasError ? FBelowPrev[c] + 3 * e : error[c];
            FBelowPrev[c] = hasError ? FBelow[c] + 5 * e : FBelowPrev[c];
            FBelow[c] = hasError ? e : FBelow[c];
            FCur[c] = 7 * e;
        }
        FPos += FLeftToRight ? 1 : -1;
        return m.slot;
    }

    // Ends the row: the position reached takes the last carried term below.
    void EndRow() {
        for (int c = 0; c < 3; ++c)
            FError[size_t(FPos) * 3 + size_t(c)] = FBelowPrev[c];
    }

private:
    int FWidth;
    std::vector<int32_t> FError;
    int32_t FCur[3] = {0, 0, 0};
    int32_t FBelow[3] = {0, 0, 0};
    int32_t FBelowPrev[3] = {0, 0, 0};
    int FPos = 0;
    bool FLeftToRight = true;
};
