// Which pixels of a picture make blocks of the relief, and in what colour: the one reading that
// the model compile, its memory estimates and the model files share. A pixel's colour value is its
// red, green and blue, alpha ignored; a paletted picture's pixel reads through the colour table,
// an index beyond the table as black. The key colour is the top-left pixel's, and every pixel of
// another colour makes one block. Rows run from the top, each from left to right. No GL here: the
// model files build without it.
#pragma once

#include "base/ColorValue.h"

#include <QImage>
#include <algorithm>
#include <cstdint>

class TPixelBlocks {
public:
    // Holds the picture as it is (shared, never copied) when it is paletted or 32-bit; a picture
    // in another format is converted a band of rows at a time as it is read, so that it is never
    // held twice.
    explicit TPixelBlocks(const QImage& picture);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The top-left pixel's colour; 0 for an empty picture.
    TColor Key() const { return FKey; }

    // Calls visit(column, row, colour) for every block, row by row from the top, left to right.
    // Its time follows the pixels, not the rows: a picture one pixel wide and millions of rows
    // tall costs no more than a square one of as many pixels.
    template <class Visit> void ForEachBlock(Visit&& visit) const {
        ForEachBlock(0, FHeight, visit);
    }
    // The same over rows firstRow to endRow - 1 only.
    template <class Visit> void ForEachBlock(int firstRow, int endRow, Visit&& visit) const;

    uint64_t CountBlocks() const;

    // Writes the colour value of every pixel to `cells`, Width() a row from the top, with
    // `noBlock` (a bit above the 24 bits of a colour value) set on those that make no block.
    // Returns the number of blocks.
    uint64_t ReadCells(uint32_t* cells, uint32_t noBlock) const;

private:
    // Rows of a picture in another format are converted this many at a time.
    static constexpr int kBandRows = 64;
    // The 32-bit rows firstRow to endRow - 1 of a picture whose row firstRow starts at `line`.
    template <class Visit>
    void ForEachRgbBlock(const uchar* line, qsizetype stride, int firstRow, int endRow,
                         Visit&& visit) const;
    // Rows top to top + rows - 1 of a picture in another format, as 32-bit pixels.
    QImage ConvertedBand(int top, int rows) const;

    QImage FImage;
    int FWidth = 0, FHeight = 0;
    bool FIndexed = false;   // read through FTable
    bool FConverted = false; // neither paletted nor 32-bit: read through ConvertedBand
    TColor FKey = 0;
    TColor FTable[256] = {};
};

template <class Visit>
void TPixelBlocks::ForEachBlock(int firstRow, int endRow, Visit&& visit) const {
    if (FWidth <= 0 || firstRow >= endRow)
        return;
    const qsizetype stride = FImage.bytesPerLine();
    if (FIndexed) {
        bool differs[256];
        for (int k = 0; k < 256; ++k)
            differs[k] = FTable[k] != FKey;
        const uchar* bits = FImage.constBits();
        for (int i = firstRow; i < endRow; ++i) {
            const uchar* line = bits + qsizetype(i) * stride;
            for (int j = 0; j < FWidth; ++j)
                if (differs[line[j]])
                    visit(j, i, FTable[line[j]]);
        }
        return;
    }
    if (!FConverted) {
        ForEachRgbBlock(FImage.constBits() + qsizetype(firstRow) * stride, stride, firstRow, endRow,
                        visit);
        return;
    }
    for (int top = firstRow; top < endRow; top += kBandRows) {
        const int rows = std::min(kBandRows, endRow - top);
        const QImage band = ConvertedBand(top, rows);
        ForEachRgbBlock(band.constBits(), band.bytesPerLine(), top, top + rows, visit);
    }
}

template <class Visit>
void TPixelBlocks::ForEachRgbBlock(const uchar* line, qsizetype stride, int firstRow, int endRow,
                                   Visit&& visit) const {
    // The colour is the low 24 bits, whatever the alpha byte holds.
    const QRgb keyRgb = qRgb(GetRValue(FKey), GetGValue(FKey), GetBValue(FKey)) & 0xFFFFFFu;
    if (stride == qsizetype(FWidth) * 4) {
        // Rows follow each other without padding: one pass over all pixels.
        const auto* p = reinterpret_cast<const QRgb*>(line);
        const qsizetype n = qsizetype(FWidth) * (endRow - firstRow);
        int i = firstRow, j = 0;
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
    for (int i = firstRow; i < endRow; ++i, line += stride) {
        const auto* rgb = reinterpret_cast<const QRgb*>(line);
        for (int j = 0; j < FWidth; ++j)
            if ((rgb[j] & 0xFFFFFFu) != keyRgb)
                visit(j, i, QRgbToColor(rgb[j]));
    }
}
