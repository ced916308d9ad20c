/*
 * Reads a picture's pixels as colours and tells blocks from background by comparing each with the
 * first pixel's colour. The constructor chooses one of three ways to read, through the colour
 * table, directly as 32-bit pixels or by converted bands, and fixes the key; CountBlocks and
 * ReadCells then follow that choice. An empty picture keeps width 0, on which both return 0.
 */
#include "engine/blocks/PixelBlocks.h"

TPixelBlocks::TPixelBlocks(const QImage& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    FImage = picture;
    FWidth = picture.width();
    FHeight = picture.height();
    FIndexed = picture.format() == QImage::Format_Indexed8;
    FConverted = !FIndexed && picture.format() != QImage::Format_RGB32 &&
                 picture.format() != QImage::Format_ARGB32;
    if (FIndexed) {
        const QList<QRgb> table = picture.colorTable();
        for (int k = 0; k < 256 && k < table.size(); ++k)
            FTable[k] = QRgbToColor(table[k]);
        FKey = FTable[FImage.constBits()[0]];
    } else if (FConverted) {
        // One converted row is enough to learn the key.
        FKey = QRgbToColor(reinterpret_cast<const QRgb*>(ConvertedBand(0, 1).constBits())[0]);
    } else {
        FKey = QRgbToColor(reinterpret_cast<const QRgb*>(FImage.constBits())[0]);
    }
}

// Copying the rows before converting them limits the 32-bit memory to the band.
QImage TPixelBlocks::ConvertedBand(int top, int rows) const {
    return FImage.copy(0, top, FWidth, rows).convertToFormat(QImage::Format_RGB32);
}

uint64_t TPixelBlocks::CountBlocks() const {
    uint64_t blocks = 0;
    ForEachBlock([&blocks](int, int, TColor) { ++blocks; });
    return blocks;
}

namespace {

// One row of 32-bit pixels into cells; returns its blocks. Plain values only, so that the
// compiler knows the cells it writes alias none of them. Two loops, the colours read first and
// the key marked after: one loop doing both ran slower on a picture mostly of the key colour
// (bench/block_rule_bench).
uint32_t ReadRgbCells(const QRgb* rgb, int width, TColor key, uint32_t noBlock, uint32_t* cells) {
    // For colours A, A, B with key A the cells become A | noBlock, A | noBlock, B, and 1 is
    // returned.
    for (int x = 0; x < width; ++x)
        cells[x] = QRgbToColor(rgb[x]);
    uint32_t blocks = 0;
    for (int x = 0; x < width; ++x) {
        if (cells[x] == key)
            cells[x] |= noBlock;
        else
            ++blocks;
    }
    return blocks;
}

} // namespace

// `cells` must have room for Width() x Height() values.
uint64_t TPixelBlocks::ReadCells(uint32_t* cells, uint32_t noBlock) const {
    if (FWidth <= 0)
        return 0;
    const int width = FWidth;
    const TColor key = FKey;
    uint64_t blocks = 0;
    const auto readRgb = [&](const uchar* line, qsizetype stride, int rows, uint32_t* out) {
        for (int r = 0; r < rows; ++r, line += stride, out += width)
            blocks += ReadRgbCells(reinterpret_cast<const QRgb*>(line), width, key, noBlock, out);
    };
    const qsizetype stride = FImage.bytesPerLine();
    if (FIndexed) {
        uint32_t cellOf[256];
        uint32_t blockOf[256];
        for (int k = 0; k < 256; ++k) {
            // Colours are compared, not indices, so two table entries of the key's colour both
            // make no block.
            blockOf[k] = FTable[k] != key;
            cellOf[k] = blockOf[k] ? FTable[k] : FTable[k] | noBlock;
        }
        const uchar* line = FImage.constBits();
        for (int y = 0; y < FHeight; ++y, line += stride, cells += width) {
            uint32_t rowBlocks = 0;
            for (int x = 0; x < width; ++x) {
                cells[x] = cellOf[line[x]];
                rowBlocks += blockOf[line[x]];
            }
            blocks += rowBlocks;
        }
    } else if (!FConverted) {
        readRgb(FImage.constBits(), stride, FHeight, cells);
    } else {
        // A height of 150 is read as bands of 64, 64 and 22 rows.
        for (int top = 0; top < FHeight; top += kBandRows) {
            const int rows = std::min(kBandRows, FHeight - top);
            // The band must live until readRgb returns, which reads its memory through a bare
            // pointer.
            const QImage band = ConvertedBand(top, rows);
            readRgb(band.constBits(), band.bytesPerLine(), rows, cells + size_t(top) * size_t(width));
        }
    }
    return blocks;
}
