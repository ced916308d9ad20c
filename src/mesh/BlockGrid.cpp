/*
 * Reads a picture into one colour word per pixel, then marks the pixels that make no block. The
 * first pass goes through the rows in bands and brings palette, 32-bit and other formats to the
 * same colour values. The second compares each cell with the top-left one, flags those that match
 * and counts the rest.
 */
#include "mesh/BlockGrid.h"

#include <algorithm>

namespace {

// Rows converted a band at a time, so that a picture in an unusual format is never held twice.
constexpr int kBandRows = 64;

} // namespace

TBlockGrid::TBlockGrid(const QImage& picture) {
    // Leaves a 0 x 0 grid without blocks; reading FCells[0] below needs at least one pixel.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    FWidth = picture.width();
    FHeight = picture.height();
    // Widened before multiplying, so that a large picture does not overflow int.
    FCells.resize(size_t(FWidth) * size_t(FHeight));

    TColor table[256] = {};
    if (picture.format() == QImage::Format_Indexed8) {
        const QList<QRgb> colors = picture.colorTable();
        for (int k = 0; k < 256 && k < colors.size(); ++k)
            table[k] = QRgbToColor(colors[k]);
    }
    const bool direct = picture.format() == QImage::Format_Indexed8 ||
                        picture.format() == QImage::Format_RGB32 ||
                        picture.format() == QImage::Format_ARGB32;

    for (int top = 0; top < FHeight; top += kBandRows) {
        const int rows = std::min(kBandRows, FHeight - top);
        QImage band;
        // A converted band has its own row numbers: r counts in the band, top + r in the picture.
        // A picture of 150 rows is converted as 64, 64 and 22.
        if (!direct)
            band = picture.copy(0, top, FWidth, rows).convertToFormat(QImage::Format_RGB32);
        for (int r = 0; r < rows; ++r) {
            uint32_t* cells = FCells.data() + size_t(top + r) * size_t(FWidth);
            if (picture.format() == QImage::Format_Indexed8) {
                const uchar* line = picture.constScanLine(top + r);
                for (int x = 0; x < FWidth; ++x)
                    cells[x] = table[line[x]];
            } else {
                const auto* line = reinterpret_cast<const QRgb*>(
                    direct ? picture.constScanLine(top + r) : band.constScanLine(r));
                for (int x = 0; x < FWidth; ++x)
                    cells[x] = QRgbToColor(line[x]);
            }
        }
    }

    // The key is copied before the loop, because the first cell matches it and gets the flag
    // itself; comparing with FCells[0] would then fail for the other cells.
    FKey = FCells[0];
    for (uint32_t& cell : FCells) {
        if (cell == FKey)
            cell |= kEmpty;
        else
            ++FBlocks;
    }
}
