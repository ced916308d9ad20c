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
    // Calls visit(column, row, colour) for every pixel whose colour differs from `key`, row by
    // row from the top, left to right. Its time follows the pixels, not the rows: a picture one
    // pixel wide and millions of rows tall costs no more than a square one of as many pixels.
    template <class Visit> void ForEachDiffering(TColor key, Visit&& visit) const;

private:
    QImage FImage; // Indexed8 or RGB32
    int FWidth = 0, FHeight = 0;
    TColor FTable[256] = {};
};

template <class Visit> void PixelRows::ForEachDiffering(TColor key, Visit&& visit) const {
    if (FWidth <= 0 || FHeight <= 0)
        return;
    const uchar* bits = FImage.constBits();
    const qsizetype stride = FImage.bytesPerLine();
    if (FImage.format() == QImage::Format_Indexed8) {
        bool differs[256];
        for (int k = 0; k < 256; ++k)
            differs[k] = FTable[k] != key;
        for (int i = 0; i < FHeight; ++i) {
            const uchar* line = bits + qsizetype(i) * stride;
            for (int j = 0; j < FWidth; ++j)
                if (differs[line[j]])
                    visit(j, i, FTable[line[j]]);
        }
        return;
    }
    // 32-bit pixels: the colour is the low 24 bits, whatever the alpha byte holds.
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu;
    if (stride == qsizetype(FWidth) * 4) {
        // Rows follow each other without padding: one pass over all pixels.
        const auto* p = reinterpret_cast<const QRgb*>(bits);
        const qsizetype n = qsizetype(FWidth) * FHeight;
        int i = 0, j = 0;
        for (qsizetype k = 0; k < n; ++k) {
            if ((p[k] & 0xFFFFFFu) != keyRgb)
                visit(j, i, QRgbToColor(p[k]));
            if (++j == FWidth) {
                j = 0;
                ++i;
            }
        }
        return;
    }
    for (int i = 0; i < FHeight; ++i) {
        const auto* line = reinterpret_cast<const QRgb*>(bits + qsizetype(i) * stride);
        for (int j = 0; j < FWidth; ++j)
            if ((line[j] & 0xFFFFFFu) != keyRgb)
                visit(j, i, QRgbToColor(line[j]));
    }
}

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

// The memory a model of `blocks` blocks takes once compiled, the GL driver's share included.
constexpr uint64_t ModelListBytes(uint64_t blocks) {
    return blocks * kDisplayListBytesPerBlock;
}

// The most memory a build of `blocks` blocks holds at once (what it prepares and the list it
// compiles), the GL driver's share included.
constexpr uint64_t ModelBuildPeakBytes(uint64_t blocks) {
    return blocks * kDisplayListBytesPerBlock;
}

// Whether the display list of `blocks` blocks fits in `available` bytes.
constexpr bool ListFits(uint64_t blocks, uint64_t available) {
    return blocks <= available / kDisplayListBytesPerBlock;
}
