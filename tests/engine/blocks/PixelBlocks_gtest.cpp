// The block rule over every way a picture can hold its pixels: which pixels make blocks, their
// colours and order, the key colour, against colours read independently through Qt's own pixel
// access and conversion of the whole picture.
#include "engine/blocks/PixelBlocks.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {
using Block = std::tuple<int, int, TColor>; // column, row, colour

// The colour value of pixel (x, y), read the plain way.
TColor ColourAt(const QImage& picture, const QImage& converted, int x, int y) {
    if (picture.format() == QImage::Format_Indexed8)
        return QRgbToColor(picture.colorTable().value(picture.pixelIndex(x, y), qRgb(0, 0, 0)));
    return QRgbToColor(converted.pixel(x, y));
}

std::vector<Block> ExpectedBlocks(const QImage& picture) {
    const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
    const TColor key = ColourAt(picture, converted, 0, 0);
    std::vector<Block> blocks;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const TColor c = ColourAt(picture, converted, x, y); c != key)
                blocks.emplace_back(x, y, c);
    return blocks;
}

std::vector<Block> Visited(const TPixelBlocks& pixels, int firstRow, int endRow) {
    std::vector<Block> blocks;
    pixels.ForEachBlock(firstRow, endRow,
                        [&](int x, int y, TColor c) { blocks.emplace_back(x, y, c); });
    return blocks;
}

// A few colours over the picture, the top-left one among them again and again.
QImage Painted(QImage picture) {
    const QRgb colours[] = {qRgba(250, 250, 250, 255), qRgba(10, 20, 30, 255),
                            qRgba(250, 250, 250, 0), qRgba(0, 0, 0, 255), qRgba(200, 0, 90, 128)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[(x * 7 + y * 3 + x * y) % 5]);
    return picture;
}

QImage Indexed(int width, int height, QList<QRgb> table) {
    QImage picture(width, height, QImage::Format_Indexed8);
    picture.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = uchar((x + 2 * y) % 4); // 2 and 3 lie beyond a short table
    return picture;
}
} // namespace

TEST(PixelBlocks, EveryFormatReadsAsItsPlainColours) {
    // A 32-bit picture over rows padded past its pixels.
    static uchar padded[7 * 40];
    const QImage paddedRgb =
        Painted(QImage(padded, 5, 7, 40, QImage::Format_RGB32)); // shares `padded`
    ASSERT_EQ(paddedRgb.bytesPerLine(), 40);
    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"paletted, indices beyond the table", Indexed(9, 5, {qRgb(1, 2, 3), qRgb(40, 50, 60)})},
        {"paletted, the key beyond the table",
         [] {
             QImage p = Indexed(9, 5, {qRgb(1, 2, 3), qRgb(0, 0, 0)});
             p.scanLine(0)[0] = 3; // black: so is entry 1
             return p;
         }()},
        {"32-bit, alpha bytes set", Painted(QImage(11, 6, QImage::Format_RGB32))},
        {"32-bit with alpha", Painted(QImage(11, 6, QImage::Format_ARGB32))},
        {"32-bit, rows padded", paddedRgb},
        {"premultiplied, over two bands", Painted(QImage(3, 130, QImage::Format_ARGB32_Premultiplied))},
        {"16-bit, over three bands", Painted(QImage(5, 150, QImage::Format_RGB16))},
        {"24-bit", Painted(QImage(13, 4, QImage::Format_RGB888))},
        {"one bit", [] {
             QImage p(17, 3, QImage::Format_Mono);
             p.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
             p.fill(0);
             p.setPixel(4, 1, 1);
             p.setPixel(16, 2, 1);
             return p;
         }()},
        {"one pixel", Painted(QImage(1, 1, QImage::Format_RGB32))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage& picture = c.picture;
        const std::vector<Block> expected = ExpectedBlocks(picture);
        const TPixelBlocks pixels(picture);
        ASSERT_EQ(pixels.Width(), picture.width());
        ASSERT_EQ(pixels.Height(), picture.height());
        const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(pixels.Key(), ColourAt(picture, converted, 0, 0));

        EXPECT_EQ(Visited(pixels, 0, picture.height()), expected);
        EXPECT_EQ(pixels.CountBlocks(), expected.size());
        // Rows in two pieces, split off a band's edge, make the same blocks in the same order.
        const int split = picture.height() / 2 + 1;
        std::vector<Block> pieces = Visited(pixels, 0, split);
        const std::vector<Block> rest = Visited(pixels, split, picture.height());
        pieces.insert(pieces.end(), rest.begin(), rest.end());
        EXPECT_EQ(pieces, expected);

        constexpr uint32_t kNoBlock = 0x80000000u;
        std::vector<uint32_t> cells(size_t(picture.width()) * size_t(picture.height()), 0x5A5A5A5Au);
        EXPECT_EQ(pixels.ReadCells(cells.data(), kNoBlock), expected.size());
        std::vector<Block> fromCells;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const uint32_t cell = cells[size_t(y) * size_t(picture.width()) + size_t(x)];
                EXPECT_EQ(cell & 0x00FFFFFFu, ColourAt(picture, converted, x, y)) << x << "," << y;
                if (!(cell & kNoBlock))
                    fromCells.emplace_back(x, y, cell);
            }
        EXPECT_EQ(fromCells, expected);
    }
}

TEST(PixelBlocks, AnEmptyPictureHasNoBlocks) {
    for (const QImage& picture : {QImage(), QImage(0, 0, QImage::Format_RGB32)}) {
        const TPixelBlocks pixels(picture);
        EXPECT_EQ(pixels.Width(), 0);
        EXPECT_EQ(pixels.Key(), 0u);
        EXPECT_EQ(pixels.CountBlocks(), 0u);
        EXPECT_EQ(pixels.ReadCells(nullptr, 0x80000000u), 0u);
    }
}
