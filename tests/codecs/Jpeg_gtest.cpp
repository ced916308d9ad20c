// The JPEG picture kind: its errors at load and at conversion, files cut short, the quantized
// output of grey files and palette displays, true-colour pixels and four-component files.
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/jpeg/JPEGImage.h"
#include "codecs/picture/PictureRegistry.h"
#include "support/DirectJpeg.h"
#include "support/HostileFiles.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <vector>

namespace {

// Encodes rows of `components` bytes per pixel with libjpeg itself.
QByteArray Encode(const std::vector<unsigned char>& pixels, int width, int height, int components,
                  J_COLOR_SPACE space, int quality, bool fullChroma = false) {
    QByteArray bytes;
    DirectJpegEncode(pixels.data(), width, height, width * components, components, space,
                     {quality, false, fullChroma}, &bytes);
    return bytes;
}

// Four 8 x 8 blocks of solid colour side by side, then the same row of blocks again.
const unsigned char kBlockColors[4][3] = {
    {200, 30, 40}, {20, 180, 60}, {30, 60, 220}, {240, 240, 20}};

std::vector<unsigned char> ColourBlocks() {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            rgb.insert(rgb.end(), kBlockColors[x / 8], kBlockColors[x / 8] + 3);
    return rgb;
}

QByteArray ColourJpeg() {
    return Encode(ColourBlocks(), 32, 16, 3, JCS_RGB, 100, true);
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

class JpegTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPictureFormats(); }
    void TearDown() override { SetDisplayDepth(32); }
    QTemporaryDir dir;
};

TEST_F(JpegTest, ErrorsCarryTheLibraryCodeAtLoadOrAtConversion) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool failsAtLoad;
        int code;
    };
    const Case cases[] = {
        {"empty.jpg", QByteArray(), false, JERR_INPUT_EMPTY},
        {"notes.jpg", QByteArray("just some text\n"), true, JERR_NO_SOI},
        {"soi-only.jpeg", QByteArray("\xFF\xD8", 2), true, JERR_NO_IMAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(dir, QLatin1String(c.name), c.bytes);
        std::unique_ptr<TGraphic> graphic;
        const QString loadMessage = MessageOf([&] { graphic = LoadPictureFromFile(path); });
        const QString expected = QStringLiteral("JPEG error #%1").arg(c.code);
        if (c.failsAtLoad) {
            EXPECT_EQ(loadMessage, expected);
            continue;
        }
        ASSERT_EQ(loadMessage, QStringLiteral("(no error)"));
        EXPECT_STREQ(graphic->ClassName(), "TJPEGImage");
        EXPECT_EQ(MessageOf([&] { graphic->AssignToBitmap(); }), expected);
    }
}

// The program's message is the library's code alone; the library's own words come beside it.
TEST_F(JpegTest, ErrorsCarryTheLibrarysWordsAsTheirDetail) {
    QByteArray twelveBits = ColourJpeg();
    const qsizetype frame = twelveBits.indexOf(QByteArray("\xFF\xC0", 2)); // baseline frame
    ASSERT_GT(frame, 0);
    twelveBits[frame + 4] = 12; // the sample precision
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
        const char* words;
    } cases[] = {
        {"12 bits a sample", twelveBits, JERR_BAD_PRECISION, "Unsupported JPEG data precision 12"},
        {"no start of image", QByteArray("just some text\n"), JERR_NO_SOI,
         "Not a JPEG file: starts with 0x6a 0x75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeJpeg(c.bytes, false);
            ADD_FAILURE() << "no error";
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(c.code));
            EXPECT_EQ(e.Detail(), c.words);
        }
    }
}

TEST_F(JpegTest, ColourFileDecodesToTheLibraryPixelsAsRgb32) {
    const QByteArray bytes = ColourJpeg();
    const QImage image = DecodeJpeg(bytes, false);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = image.pixel(x, y);
            const unsigned char* want = kBlockColors[x / 8];
            EXPECT_EQ(qAlpha(p), 255);
            EXPECT_NEAR(qRed(p), want[0], 3) << x << "," << y;
            EXPECT_NEAR(qGreen(p), want[1], 3) << x << "," << y;
            EXPECT_NEAR(qBlue(p), want[2], 3) << x << "," << y;
        }
}

TEST_F(JpegTest, TruncatedFileOpensAtFullSize) {
    const QByteArray whole = ColourJpeg();
    // Cut inside the scan data, halfway between the start-of-scan marker and the end.
    const qsizetype scan = whole.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QString path =
        Write(dir, QStringLiteral("cut.jpg"), whole.left(scan + (whole.size() - scan) / 2));
    std::unique_ptr<TGraphic> graphic = LoadPictureFromFile(path);
    const QImage image = graphic->AssignToBitmap();
    EXPECT_EQ(image.size(), QSize(32, 16));
    // The first block lies in the half that was kept.
    EXPECT_NEAR(qRed(image.pixel(2, 2)), kBlockColors[0][0], 3);
}

TEST_F(JpegTest, GreyFileBecomesEightBitWithAtMost236DitheredLevels) {
    // A flat grey decodes exactly at the quality used; pick one that is not a quantizer level.
    QSet<int> levels;
    for (int j = 0; j < 236; ++j)
        levels.insert((j * 255 + 117) / 235);
    int grey = 60;
    while (levels.contains(grey))
        ++grey;
    const QByteArray bytes =
        Encode(std::vector<unsigned char>(64 * 64, uchar(grey)), 64, 64, 1, JCS_GRAYSCALE, 75);
    const QImage image = DecodeJpeg(bytes, false); // even on a true-colour display
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 236);
    QSet<int> seen;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            seen.insert(qRed(p));
        }
    // Floyd-Steinberg mixes the two nearest levels.
    ASSERT_EQ(seen.size(), 2);
    const QList<int> mix = seen.values();
    EXPECT_LT(std::min(mix[0], mix[1]), grey);
    EXPECT_GT(std::max(mix[0], mix[1]), grey);
}

TEST_F(JpegTest, PaletteDisplayQuantizesColourFiles) {
    const QString path = Write(dir, QStringLiteral("photo.JPG"), ColourJpeg());
    std::unique_ptr<TGraphic> graphic = LoadPictureFromFile(path);
    SetDisplayDepth(8);
    const QImage image = graphic->AssignToBitmap();
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 236);
    for (int x = 0; x < 32; x += 8) {
        const QRgb p = image.pixel(x + 3, 3);
        EXPECT_NEAR(qRed(p), kBlockColors[x / 8][0], 12);
        EXPECT_NEAR(qGreen(p), kBlockColors[x / 8][1], 12);
        EXPECT_NEAR(qBlue(p), kBlockColors[x / 8][2], 12);
    }
    SetDisplayDepth(32);
    EXPECT_EQ(graphic->AssignToBitmap().format(), QImage::Format_RGB32);
}

TEST_F(JpegTest, AdobeCmykFileBecomesRgb) {
    // Adobe stores inks inverted: 255 means no ink. Red is no cyan, full magenta and yellow.
    std::vector<unsigned char> cmyk;
    for (int i = 0; i < 16 * 16; ++i)
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    const QByteArray bytes = Encode(cmyk, 16, 16, 4, JCS_CMYK, 100);
    for (const bool quantize : {false, true}) {
        const QImage image = DecodeJpeg(bytes, quantize);
        EXPECT_EQ(image.format(), quantize ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        const QRgb p = image.pixel(5, 5);
        EXPECT_NEAR(qRed(p), 255, 8);
        EXPECT_NEAR(qGreen(p), 0, 8);
        EXPECT_NEAR(qBlue(p), 0, 8);
    }
}

TEST_F(JpegTest, PictureLargerThanTheLimitIsRefusedBeforeDecoding) {
    EXPECT_EQ(MessageOf([] { DecodeJpeg(ColourJpeg(), false, 32 * 16 - 1); }),
              QStringLiteral("Out of memory"));
    EXPECT_EQ(DecodeJpeg(ColourJpeg(), false, 32 * 16).size(), QSize(32, 16));
}

// libjpeg's own decode of the file into 32-bit rows (blue, green, red, pad), at 1 / `denom`.
QImage DirectDecode(const QByteArray& bytes, unsigned denom = 1) {
    DirectJpegDecoder decoder(bytes, JCS_EXT_BGRX, denom);
    QImage image(decoder.Width(), decoder.Height(), QImage::Format_RGB32);
    decoder.ReadRows(image.bits(), size_t(image.bytesPerLine()));
    return image;
}

// A colour picture of 300 x 200 with detail in every block, progressive.
QByteArray ProgressivePhoto() {
    std::vector<unsigned char> pixels(300 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            unsigned char* p = &pixels[(size_t(y) * 300 + size_t(x)) * 3];
            p[0] = uint8_t(x * 255 / 299);
            p[1] = uint8_t((x * y) % 251);
            p[2] = uint8_t(y * 255 / 199);
        }
    DirectJpegOptions options;
    options.progressive = true;
    QByteArray bytes;
    DirectJpegEncode(pixels.data(), 300, 200, 300 * 3, 3, JCS_RGB, options, &bytes);
    return bytes;
}

// Progressive files decode to the library's own pixels, at full size and at the preview's reduced
// scales; the scan guard lets their ten scans pass.
TEST_F(JpegTest, ProgressiveFilesAndReducedScalesGiveTheLibraryPixels) {
    const QByteArray bytes = ProgressivePhoto();
    for (unsigned denom : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(denom);
        const QImage expected = DirectDecode(bytes, denom);
        const QImage image = DecodeJpeg(bytes, false, kMaxPicturePixels, int(denom));
        ASSERT_EQ(image.size(), expected.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF)
                    << x << "," << y;
    }
}

// The number of scans is bounded: 500 pass, one more fails at once with its own message; so does
// a file whose scans together would decode too many blocks.
TEST_F(JpegTest, ScansAreBounded) {
    using HostileFiles::ScanBomb;
    EXPECT_EQ(DecodeJpeg(ScanBomb(16, 16, kJpegMaxScans), false).size(), QSize(16, 16));
    EXPECT_EQ(MessageOf([] { DecodeJpeg(ScanBomb(16, 16, kJpegMaxScans + 1), false); }),
              JpegTooManyScans());
    EXPECT_EQ(MessageOf([] { DecodeJpeg(ScanBomb(8192, 8192, 64), false); }), JpegTooManyScans());
    // The picture kind's conversion raises the same.
    QBuffer buffer;
    buffer.setData(ScanBomb(16, 16, 600));
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage image;
    image.LoadFromStream(buffer);
    EXPECT_EQ(image.Size(), QSize(16, 16));
    EXPECT_EQ(MessageOf([&] { image.AssignToBitmap(); }),
              QStringLiteral("JPEG image has too many scans"));
}

} // namespace
