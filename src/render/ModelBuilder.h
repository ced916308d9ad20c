// The model compile's pieces: reading a picture's pixels as colour values row by row, emitting
// one block into the display list being compiled, and the memory a list of blocks takes.
#pragma once

#include "base/ColorValue.h"

#include <QImage>
#include <cstdint>
#include <vector>

// Reads the rows of a picture as colour values through direct scan-line access; paletted
// pictures are read through their colour table (an index beyond the table reads as black).
class PixelRows {
public:
    explicit PixelRows(const QImage& picture);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Fills `row` with the colour values of row i (0 at the top).
    void Read(int i, std::vector<TColor>& row) const;
    TColor At(int column, int row) const;

private:
    QImage FImage; // Indexed8 or RGB32
    int FWidth = 0, FHeight = 0;
    TColor FTable[256] = {};
};

struct ShadeColors {
    float sides[3];  // S: the left and right sides
    float bottom[3]; // S - 0.1 in every channel
    float top[3];    // S red + 0.1, green and blue - 0.1
    static ShadeColors FromColor(TColor shade);
};

// Emits the six faces of the block of pixel (column j, row i), from z = 0 to z = zb.
void EmitBlock(int j, int i, double zb, TColor pixel, const ShadeColors& shade);

// Bytes that one block takes in a display list of this GL: Mesa's llvmpipe keeps 526 to 536 per
// block (resident-set growth over a list of a million blocks, bench/render_bench; the build's
// peak is no higher), rounded up with room for the allocator's spread.
constexpr uint64_t kDisplayListBytesPerBlock = 576;

// The memory the machine has available now, in bytes (render/AvailableMemory.cpp).
uint64_t AvailableMemory();

// Whether the display list of `blocks` blocks fits in `available` bytes.
constexpr bool ListFits(uint64_t blocks, uint64_t available) {
    return blocks <= available / kDisplayListBytesPerBlock;
}
