// The BMP reader: every depth, bit fields, RLE, core headers, short and broken files, huge sizes.
#include "base/Errors.h"
#include "codecs/bmp/BitmapGraphic.h"
#include "codecs/bmp/BmpReader.h"
#include "support/LittleEndian.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

// A Windows-form BMP file; `headerExtra` fills the information header beyond 40 bytes.
class Bmp {
public:
// Each setter returns the object itself, so a test can describe a file in one chained expression
// that ends in File(). The reference is good for a temporary until the end of that expression;
// keeping the object longer needs a copy.
#define VORRIN_FIELD(Type, field, Setter)                                                          \
    Bmp& Setter(Type value) {                                                                      \
        field = value;                                                                             \
        return *this;                                                                              \
    }
    VORRIN_FIELD(int32_t, width, Width)
    VORRIN_FIELD(int32_t, height, Height)
    VORRIN_FIELD(uint16_t, bits, Bits)
    VORRIN_FIELD(uint32_t, compression, Compression)
    VORRIN_FIELD(const QByteArray&, table, Table)
    VORRIN_FIELD(const QByteArray&, pixels, Pixels)
    VORRIN_FIELD(const QByteArray&, masks, Masks)
    VORRIN_FIELD(const QByteArray&, headerExtra, HeaderExtra)
    VORRIN_FIELD(uint32_t, colorsUsed, ColorsUsed)
    VORRIN_FIELD(uint16_t, planes, Planes)
    VORRIN_FIELD(int64_t, pixelOffset, PixelOffset)
#undef VORRIN_FIELD

    int32_t width = 1;
    // A negative height marks a picture stored top row first; File() writes it as its 32-bit
    // pattern, so -2 becomes 0xFFFFFFFE.
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Raw entries, as Table() makes them; they go into the file unchecked, so a test can supply
    // too few.
    QByteArray table;
    QByteArray pixels;
    QByteArray masks; // after a 40-byte header
    QByteArray headerExtra;
    // 0 stands for the full table of the depth; the 1-bit case relies on this with its two
    // entries.
    uint32_t colorsUsed = 0;
    uint16_t planes = 1;
    int64_t pixelOffset = -1; // -1: right after the colour table
    // Reading overload beside the setter of the same name; the argument list tells them apart.
    int32_t Width() const {
        return width;
    }

    QByteArray File() const {
        // The header's size field counts `headerExtra` but not `masks`. That is the difference
        // between masks held inside a longer header and masks placed after a 40-byte one.
        QByteArray info = Le32(40 + uint32_t(headerExtra.size())) + Le32(uint32_t(width)) +
                          Le32(uint32_t(height)) + Le16(planes) + Le16(bits) + Le32(compression) +
                          Le32(uint32_t(pixels.size())) + Le32(0) + Le32(0) + Le32(colorsUsed) +
                          Le32(0) + headerExtra;
        // The 14 is the file header. With no extras, masks or table the pixels start at 14 + 40 =
        // 54; a value set by the test is written as it stands, even if it points to the wrong
        // place.
        const uint32_t offset = pixelOffset >= 0
                                    ? uint32_t(pixelOffset)
                                    : uint32_t(14 + info.size() + masks.size() + table.size());
        return "BM" +
               Le32(uint32_t(14 + info.size() + masks.size() + table.size() + pixels.size())) +
               Le32(0) + Le32(offset) + info + masks + table + pixels;
    }
};

// A file with the 12-byte core header; its colour table has 3-byte entries.
QByteArray CoreFile(uint16_t width, uint16_t height, uint16_t bits, const QByteArray& table,
                    const QByteArray& pixels, uint16_t planes = 1) {
    // The core header has 16-bit sides and no field for compression or for the number of colours
    // used, so its colour table has to be the full one. The 26 below is 14 bytes of file header
    // and these 12.
    const QByteArray info = Le32(12) + Le16(width) + Le16(height) + Le16(planes) + Le16(bits);
    return "BM" + Le32(uint32_t(26 + table.size() + pixels.size())) + Le32(0) +
           Le32(uint32_t(26 + table.size())) + info + table + pixels;
}

// Colour-table entries blue, green, red, 0 of the given colours.
QByteArray Table(std::initializer_list<QRgb> colours, int entrySize = 4) {
    QByteArray out;
    for (QRgb c : colours) {
        // The entry size of 3 is for the core header, whose entries lack the fourth byte.
        out += Bytes({qBlue(c), qGreen(c), qRed(c)});
        if (entrySize == 4)
            out += char(0);
    }
    return out;
}

// The pixels of an image as colour values, row 0 at the top.
std::vector<std::vector<QRgb>> Pixels(const QImage& image) {
    // The top byte is forced to 0xFF so that the values compare equal to those made by qRgb,
    // whatever the image holds there.
    std::vector<std::vector<QRgb>> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[size_t(y)].push_back(image.pixel(x, y) | 0xFF000000u);
    return rows;
}
// Colour indices of an indexed image, row 0 at the top.
std::vector<std::vector<int>> Indices(const QImage& image) {
    // Compares the stored indices rather than colours, so two slots of the same colour still count
    // as different.
    std::vector<std::vector<int>> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[size_t(y)].push_back(image.pixelIndex(x, y));
    return rows;
}

// The three parts of kGrey differ, so a reader that swaps channels gives another colour.
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0), kGrey = qRgb(0x10, 0x20, 0x30);

// The same order as the `four` tables in the tests, so index 0 is red and 3 is white.
const QList<QRgb> kFour = {kRed, kGreen, kBlue, kWhite};

using IndexRows = std::vector<std::vector<int>>;
using ColourRows = std::vector<std::vector<QRgb>>;

struct IndexedCase {
    const char* name;
    QByteArray file;
    // The depth in the file, not in memory: the image is expected to be Indexed8 for 1 and 4 bits
    // too.
    int bits;
    IndexRows indices; // top row first
};

TEST(BmpRead, PalettedDepthsKeepTheirIndicesAndTable) {
    const QByteArray four = Table({kRed, kGreen, kBlue, kWhite});
    // At 1 bit, 0xFF 0x80 gives nine ones for the bottom row and 0xAA 0x00 gives 1, 0, 1, 0, 1, 0,
    // 1, 0, 0 above it. At 4 bits the high half comes first: 0x01 0x20 is 0, 1, 2 and a filler.
    // The negative height puts the first stored row on top. The core file fills its table with 252
    // black entries after the four colours, since it cannot state a shorter one.
    const IndexedCase cases[] = {
        // 1 bit, 9 wide: rows of 4 bytes, bits from the high one; bottom row first.
        {"1 bit",
         Bmp()
             .Width(9)
             .Height(2)
             .Bits(1)
             .Table(Table({kRed, kGreen}))
             .Pixels(Bytes({0xFF, 0x80, 0, 0, 0xAA, 0x00, 0, 0}))
             .File(),
         1,
         {{1, 0, 1, 0, 1, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}}},
        {"4 bit",
         Bmp()
             .Width(3)
             .Height(2)
             .Bits(4)
             .Table(four)
             .Pixels(Bytes({0x01, 0x20, 0, 0, 0x32, 0x10, 0, 0}))
             .ColorsUsed(4)
             .File(),
         4,
         {{3, 2, 1}, {0, 1, 2}}},
        {"8 bit, top-down",
         Bmp()
             .Width(3)
             .Height(-2)
             .Bits(8)
             .Table(four)
             .Pixels(Bytes({0, 1, 2, 0, 3, 2, 1, 0}))
             .ColorsUsed(4)
             .File(),
         8,
         {{0, 1, 2}, {3, 2, 1}}},
        {"core 8 bit, 3-byte entries",
         CoreFile(2, 2, 8, Table({kRed, kGreen, kBlue, kWhite}, 3) + QByteArray(252 * 3, '\0'),
                  Bytes({1, 2, 0, 0, 3, 0, 0, 0})),
         8,
         {{3, 0}, {1, 2}}},
    };
    for (const IndexedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ReadBmp(c.file);
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        // The depth of the file survives only as this text, because the image format is the same
        // for 1, 4 and 8 bits.
        EXPECT_EQ(image.text("BitsPerPixel"), QString::number(c.bits));
        // The table has the full size of the depth even if the file gives fewer: 16 slots at 4
        // bits although four are stored.
        ASSERT_EQ(image.colorCount(), 1 << c.bits);
        const QList<QRgb> fileColours = c.bits == 1 ? QList<QRgb>{kRed, kGreen} : kFour;
        // Compares the colours the file supplied; the slots after them are left to the next test.
        EXPECT_EQ(image.colorTable().mid(0, fileColours.size()), fileColours);
        EXPECT_EQ(Indices(image), c.indices);
    }
}

TEST(BmpRead, IndicesBeyondTheFilesTableAreBlack) {
    const QImage image = ReadBmp(Bmp()
                                     .Width(3)
                                     .Height(1)
                                     .Bits(8)
                                     .Table(Table({kRed, kGreen}))
                                     .Pixels(Bytes({1, 2, 255, 0}))
                                     .ColorsUsed(2)
                                     .File());
    // With 256 slots, index 255 is still inside the table although the file has two colours. The
    // fourth pixel byte pads the row of three to four bytes.
    ASSERT_EQ(image.colorCount(), 256);
    EXPECT_EQ(Pixels(image), (ColourRows{{kGreen, kBlack, kBlack}}));
}

struct ColourCase {
    const char* name;
    QByteArray file;
    int bits;
    ColourRows colours;
};

// Masks are tried in three places: after a 40-byte header, at the end of a 52-byte one, and inside
// a V5 header of 124 bytes (40 + 16 + 68). The V4 header of 108 bytes carries masks too, but its
// compression is 0, so they must have no effect: read with them, the pixel would have red and blue
// exchanged.
TEST(BmpRead, TrueColourDepthsAndBitFields) {
    // Bytes are stored blue, green, red, and a row of two 24-bit pixels takes 6 bytes padded to 8.
    // Narrow channels stretch to the full range: 31 of 31 becomes 255, and in the 4-4-4 case
    // 0x0F80 gives 255, 0x88 and 0. The top bit of 0x801F belongs to no 5-5-5 channel, so the
    // pixel is plain blue. In the V5 case the masks pick 0x30, 0x20 and 0x10 out of 0x10203040,
    // and the byte under the alpha mask is dropped.
    const ColourCase cases[] = {
        {"24 bit, padded rows",
         Bmp()
             .Width(2)
             .Height(2)
             .Bits(24)
             .Pixels(Bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0x30, 0x20, 0x10, 0, 0}))
             .File(),
         24,
         {{kBlue, kGrey}, {kRed, kGreen}}},
        {"32 bit, unused byte ignored",
         Bmp()
             .Width(2)
             .Height(1)
             .Bits(32)
             .Pixels(Bytes({0x30, 0x20, 0x10, 0x99, 255, 255, 255, 0}))
             .File(),
         32,
         {{kGrey, kWhite}}},
        {"16 bit 5-5-5",
         Bmp()
             .Width(3)
             .Height(1)
             .Bits(16)
             .Pixels(Le16(0x7C00) + Le16(0x03E0) + Le16(0x801F) + Le16(0))
             .File(),
         16,
         {{kRed, kGreen, kBlue}}},
        {"16 bit 5-6-5 masks after a 40-byte header",
         Bmp()
             .Width(2)
             .Height(1)
             .Bits(16)
             .Compression(3)
             .Pixels(Le16(0xF800) + Le16(0x07FF))
             .Masks(Le32(0xF800) + Le32(0x07E0) + Le32(0x001F))
             .File(),
         16,
         {{kRed, qRgb(0, 255, 255)}}},
        {"16 bit 4-4-4 in a 52-byte header",
         Bmp()
             .Width(1)
             .Height(1)
             .Bits(16)
             .Compression(3)
             .Pixels(Le16(0x0F80) + Le16(0))
             .HeaderExtra(Le32(0x0F00) + Le32(0x00F0) + Le32(0x000F))
             .File(),
         16,
         {{qRgb(255, 0x88, 0)}}},
        {"32 bit masks in a V5 header",
         Bmp()
             .Width(1)
             .Height(1)
             .Bits(32)
             .Compression(3)
             .Pixels(Le32(0x10203040))
             .HeaderExtra(Le32(0x0000FF00) + Le32(0x00FF0000) + Le32(0xFF000000) +
                          Le32(0x000000FF) + QByteArray(124 - 56, '\0'))
             .File(),
         32,
         {{qRgb(0x30, 0x20, 0x10)}}},
        {"32 bit in a V4 header without bit fields",
         Bmp()
             .Width(1)
             .Height(1)
             .Bits(32)
             .Pixels(Le32(0x00102030))
             .HeaderExtra(Le32(0xFF) + Le32(0xFF00) + Le32(0xFF0000) + QByteArray(108 - 52, '\0'))
             .File(),
         32,
         {{kGrey}}},
        {"core 24 bit", CoreFile(1, 1, 24, {}, Bytes({0x30, 0x20, 0x10, 0})), 24, {{kGrey}}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ReadBmp(c.file);
        // Whatever the depth, colours without a table are expected in 32-bit pixels; the file's
        // own depth is again in the text.
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.text("BitsPerPixel"), QString::number(c.bits));
        EXPECT_EQ(Pixels(image), c.colours);
    }
}

// Pixels that the codes skip or never reach are expected to have index 0. That shows in the gaps
// left by deltas, at the ends of short rows and where the data stops.
TEST(BmpRead, RunLengthEncoded) {
    const QByteArray four = Table({kRed, kGreen, kBlue, kWhite});
    // In the second case the delta moves right 2 and up 1, so the 3 lands at the end of the top
    // row; the next delta leaves the two rows and the run after it is ignored. In the third an
    // absolute run claims four bytes but two exist, and both are kept. At 4 bits, a run of 5 with
    // 0x12 alternates its halves to 1, 2, 1, 2, 1, and an absolute run of 3 takes two bytes, the
    // last half unused. In the top-down case the first run fills the top row.
    const IndexedCase cases[] = {
        // Bottom row: run of 2, absolute run of 3 (padded), end of line; then a run of 9 clipped
        // to the width, end of line, delta right 1 up 0, run, end of bitmap.
        {"RLE8 runs, absolute, clipping, delta",
         Bmp()
             .Width(5)
             .Height(3)
             .Bits(8)
             .Compression(1)
             .Table(four)
             .Pixels(Bytes({2, 1, 0, 3, 3, 2, 3, 0, 0, 0, 9, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1}))
             .ColorsUsed(4)
             .File(),
         8,
         {{0, 3, 3, 0, 0}, {2, 2, 2, 2, 2}, {1, 1, 3, 2, 3}}},
        {"RLE8 delta up a row, delta out of the bitmap ends it",
         Bmp()
             .Width(3)
             .Height(2)
             .Bits(8)
             .Compression(1)
             .Table(four)
             .Pixels(Bytes({0, 2, 2, 1, 1, 3, 0, 2, 0, 9, 1, 1}))
             .ColorsUsed(4)
             .File(),
         8,
         {{0, 0, 3}, {0, 0, 0}}},
        {"RLE8 data ending early",
         Bmp()
             .Width(4)
             .Height(2)
             .Bits(8)
             .Compression(1)
             .Table(four)
             .Pixels(Bytes({0, 4, 1, 2}))
             .ColorsUsed(4)
             .File(),
         8,
         {{0, 0, 0, 0}, {1, 2, 0, 0}}},
        {"RLE4 alternating runs and an odd absolute run",
         Bmp()
             .Width(6)
             .Height(2)
             .Bits(4)
             .Compression(2)
             .Table(four)
             .Pixels(Bytes({5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1}))
             .ColorsUsed(4)
             .File(),
         4,
         {{3, 2, 1, 0, 0, 0}, {1, 2, 1, 2, 1, 0}}},
        {"RLE8 top-down",
         Bmp()
             .Width(2)
             .Height(-2)
             .Bits(8)
             .Compression(1)
             .Table(four)
             .Pixels(Bytes({2, 1, 0, 0, 2, 3, 0, 1}))
             .ColorsUsed(4)
             .File(),
         8,
         {{1, 1}, {3, 3}}},
    };
    for (const IndexedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ReadBmp(c.file);
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.text("BitsPerPixel"), QString::number(c.bits));
        // Indices, not colours, are compared, so a skipped pixel is seen as slot 0 and not just as
        // red.
        EXPECT_EQ(Indices(image), c.indices);
    }
}

TEST(BmpRead, PixelDataEndingEarlyIsTakenAsFarAsItGoes) {
    // 2 x 3 at 24 bits: the bottom row whole, one pixel and a byte of the middle row, no more.
    const QImage image = ReadBmp(Bmp()
                                     .Width(2)
                                     .Height(3)
                                     .Bits(24)
                                     .Pixels(Bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255}))
                                     .File());
    // Rows take 8 bytes, so of the 12 bytes four reach the middle row: 255, 0, 0 is a blue pixel,
    // and the single 255 left over is no whole pixel and stays black rather than blue. The top row
    // gets no data.
    EXPECT_EQ(Pixels(image),
              (ColourRows{{kBlack, kBlack}, {qRgb(0, 0, 255), kBlack}, {kRed, kGreen}}));
    // 1 bit, 20 wide: one byte of the bottom row gives its first eight pixels.
    const QImage mono = ReadBmp(
        Bmp().Width(20).Height(1).Bits(1).Table(QByteArray(8, '\0')).Pixels(Bytes({0xA5})).File());
    // 0xA5 is 10100101. The row should have 4 bytes for its 20 pixels, and the twelve pixels
    // without data take index 0.
    EXPECT_EQ(Indices(mono),
              (IndexRows{{1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST(BmpRead, ReadsFromTheStreamsPosition) {
    const QByteArray file = Bmp().Pixels(Bytes({0x30, 0x20, 0x10, 0})).File();
    // Four foreign bytes come first, so the pixel offset of 54 in the header must count from where
    // the picture starts and not from the start of the stream.
    QByteArray bytes = "junk" + file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(4);
    EXPECT_EQ(Pixels(ReadBmp(buffer)), (ColourRows{{kGrey}}));
}

TEST(BmpRead, PixelOffsetPointingIntoTheHeadersIsIgnored) {
    Bmp bmp = Bmp().Pixels(Bytes({0x30, 0x20, 0x10, 0}));
    // An offset of 0 would have the reader take the signature for pixels; it must go on right
    // after the headers instead.
    bmp.PixelOffset(0);
    EXPECT_EQ(Pixels(ReadBmp(bmp.File())), (ColourRows{{kGrey}}));
    // The file is 54 + 4 = 58 bytes long, so this offset is exactly its end, and the single pixel
    // stays black without an error.
    bmp.PixelOffset(54 + 4); // beyond the data: no pixels at all
    EXPECT_EQ(Pixels(ReadBmp(bmp.File())), (ColourRows{{kBlack}}));
}

TEST(BmpRead, EmptyPictures) {
    // No bytes at all give a null image, not an error; a single byte already counts as a broken
    // file in the next test.
    EXPECT_TRUE(ReadBmp(QByteArray()).isNull());
    // A side of 0 is accepted in either direction and gives a null image, although the rest of the
    // header is valid.
    EXPECT_TRUE(ReadBmp(Bmp().Width(0).Height(5).File()).isNull());
    EXPECT_TRUE(ReadBmp(Bmp().Width(536).Height(0).Bits(32).File()).isNull());
}

struct ErrorCase {
    const char* name;
    QByteArray file;
    const char* message;
};

TEST(BmpRead, BrokenFilesFailWithTheirMessage) {
    const char* kRead = "Stream read error";
    const char* kInvalid = "Bitmap image is not valid";
    // 54 bytes of headers, 8 of table and 4 of pixels; the cases below cut this file short or
    // change one byte of it.
    const QByteArray good = Bmp()
                                .Width(2)
                                .Height(1)
                                .Bits(8)
                                .Table(Table({kRed, kGreen}))
                                .Pixels(Bytes({0, 1, 0, 0}))
                                .ColorsUsed(2)
                                .File();
    // The copy gets its own data at the first change, so `good` keeps its signature for the other
    // cases.
    QByteArray wrongSignature = good;
    wrongSignature[0] = 'X';
    // Data that runs out gives the read error, and values the reader does not accept give the
    // invalid error. Length comes before content: 13 bytes without a signature are still a read
    // error, since the file header needs 14. The cuts fall at 30 of 54 header bytes, 5 of 8 table
    // bytes and 8 of 12 mask bytes. The last but one case declares a header of 8 bytes, shorter
    // than the 12 of the core form.
    const ErrorCase cases[] = {
        {"1 byte", "B", kRead},
        {"13 bytes", good.left(13), kRead},
        {"13 bytes without a signature", QByteArray(13, 'x'), kRead},
        {"wrong signature", wrongSignature, kInvalid},
        {"ends inside the information header", good.left(30), kRead},
        {"ends inside the colour table", good.left(54 + 5), kRead},
        {"ends inside the bit-field masks",
         Bmp().Bits(16).Compression(3).Masks(Le32(0xF800) + Le32(0x7E0)).File(), kRead},
        {"planes 2", Bmp().Planes(2).File(), kInvalid},
        {"planes 0", Bmp().Planes(0).File(), kInvalid},
        {"core planes 2", CoreFile(1, 1, 24, {}, Bytes({0, 0, 0, 0}), 2), kInvalid},
        {"2 bits per pixel", Bmp().Bits(2).Table(Table({kRed, kGreen, kBlue, kWhite})).File(),
         kInvalid},
        {"0 bits per pixel", Bmp().Bits(0).File(), kInvalid},
        {"JPEG compression", Bmp().Compression(4).File(), kInvalid},
        {"alpha bit fields", Bmp().Bits(32).Compression(6).File(), kInvalid},
        {"RLE8 at 4 bits", Bmp().Bits(4).Compression(1).Table(QByteArray(64, '\0')).File(),
         kInvalid},
        {"RLE4 at 8 bits", Bmp().Bits(8).Compression(2).Table(QByteArray(1024, '\0')).File(),
         kInvalid},
        {"bit fields at 24 bits", Bmp().Bits(24).Compression(3).Masks(QByteArray(12, '\0')).File(),
         kInvalid},
        {"header of 8 bytes", "BM" + Le32(30) + Le32(0) + Le32(22) + Le32(8) + Le32(0) + Le32(0),
         kInvalid},
        {"negative width", Bmp().Width(-1).File(), kInvalid},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadBmp(c.file);
            // Reached when the reader accepts the file, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // The text is compared as well as the type, because the base class caught here covers
            // both kinds of error.
            EXPECT_EQ(e.Message(), QString(c.message));
        }
    }
}

TEST(BmpRead, HugeClaimedSizesFailWithOutOfMemoryBeforeAllocating) {
    const QByteArray tiny = Bytes({0, 0, 0, 0});
    // The first size is 10,000,000,000 pixels, more than 32 bits can count. The second has the
    // lowest 32-bit height, whose positive counterpart does not fit in 32 bits. The third is 32768
    // x 8193, one row more than 2^28 pixels, and run-length encoded, so a small amount of data
    // says nothing about the picture's size.
    for (const Bmp& bmp : {Bmp().Width(100000).Height(100000).Pixels(tiny),
                           Bmp().Width(INT32_MAX).Height(-INT32_MAX - 1).Bits(32).Pixels(tiny),
                           Bmp()
                               .Width(1 << 15)
                               .Height((1 << 13) + 1)
                               .Bits(8)
                               .Compression(1)
                               .Table(QByteArray(1024, '\0'))
                               .Pixels(tiny)}) {
        SCOPED_TRACE(bmp.Width());
        try {
            ReadBmp(bmp.File());
            ADD_FAILURE() << "no error";
        } catch (const EOutOfMemory& e) {
            EXPECT_EQ(e.Message(), QString("Out of memory"));
        }
    }
    // The limit is on pixels: exactly at it still reads.
    const QByteArray tenByTen = Bmp().Width(10).Height(10).Pixels(tiny).File();
    // The second argument is the largest number of pixels allowed: 10 x 10 passes at 100 and fails
    // at 99. The file has just 4 bytes of pixels, which is no error, so the limit alone decides.
    EXPECT_EQ(ReadBmp(tenByTen, 100).size(), QSize(10, 10));
    EXPECT_THROW(ReadBmp(tenByTen, 99), EOutOfMemory);
}

TEST(BmpRead, BitmapKindLoadsFilesAndBecomesTheSourcePicture) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.bmp");
    const QString picture = dir.filePath("picture.bmp");
    // Opening for writing creates the file, and the temporary object closes it at once, leaving it
    // with 0 bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bmp().Width(1).Height(1).Bits(24).Pixels(Bytes({0x30, 0x20, 0x10, 0})).File());
    // Closing writes out what is still buffered, so that the load below finds the whole file.
    file.close();

    TBitmap bitmap;
    bitmap.LoadFromFile(picture);
    EXPECT_EQ(Pixels(bitmap.AssignToBitmap()), (ColourRows{{kGrey}}));
    // The same object is used again: an empty file is no error, and it must replace the picture
    // loaded before, not leave it in place.
    bitmap.LoadFromFile(empty);
    EXPECT_TRUE(bitmap.AssignToBitmap().isNull());
    try {
        bitmap.LoadFromFile(dir.filePath("missing.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        // The message carries the full path as it was passed in.
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.filePath("missing.bmp"));
    }
}

} // namespace
