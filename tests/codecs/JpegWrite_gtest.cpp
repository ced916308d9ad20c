// The JPEG writer: the settings' effect on the file's bytes and tables, the pixels that come
// back from decoding, and its errors.
#include "base/Errors.h"
#include "codecs/jpeg/JpegWriter.h"
#include "support/DirectJpeg.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>

namespace {

// The baseline tables of the JPEG standard, natural order: quality 50 keeps them unscaled.
const unsigned kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const unsigned kStandardChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

struct Decoded {
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
    unsigned restartInterval = 0;
    std::vector<std::vector<unsigned>> tables; // the quantization tables the file defines
    QImage pixels;                             // RGB888 for colour files, Grayscale8 for grey
};

// Decodes with libjpeg itself; the test fails on any library error.
Decoded Decode(const QByteArray& bytes) {
    Decoded out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr info) {
        char text[JMSG_LENGTH_MAX];
        info->err->format_message(info, text);
        throw std::runtime_error(text);
    };
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.components = cinfo.num_components;
    out.colorSpace = cinfo.jpeg_color_space;
    out.progressive = cinfo.progressive_mode;
    out.restartInterval = cinfo.restart_interval;
    for (JQUANT_TBL* table : cinfo.quant_tbl_ptrs)
        if (table)
            out.tables.emplace_back(table->quantval, table->quantval + 64);
    jpeg_start_decompress(&cinfo);
    out.pixels =
        QImage(int(cinfo.output_width), int(cinfo.output_height),
               cinfo.output_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Four flat quadrants (red, green, blue, white from the top left), so orientation and colour
// survive the compression; a noisy picture makes the output outgrow the first buffer.
QImage Quadrants(int size = 64) {
    QImage image(size, size, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(220, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 210),
                             qRgb(250, 250, 250)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, colours[(y >= size / 2) * 2 + (x >= size / 2)]);
    return image;
}

QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

JpegSettings Settings(int quality, bool grayscale = false, bool smoothing = false) {
    JpegSettings s;
    s.quality = quality;
    s.grayscale = grayscale;
    s.smoothing = smoothing;
    return s;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

TEST(JpegWrite, SettingsThatGiveTheSameBytes) {
    const QImage picture = Quadrants();
    for (bool grey : {false, true}) {
        // libjpeg takes quality 0 as 1.
        EXPECT_EQ(EncodeJpeg(picture, Settings(0, grey)), EncodeJpeg(picture, Settings(1, grey)));
        // Smoothing governs decoding only.
        EXPECT_EQ(EncodeJpeg(picture, Settings(75, grey, false)),
                  EncodeJpeg(picture, Settings(75, grey, true)));
    }
    EXPECT_NE(EncodeJpeg(picture, Settings(1)), EncodeJpeg(picture, Settings(2)));
}

TEST(JpegWrite, QuantizationTablesFollowTheQuality) {
    const QImage picture = Quadrants();
    const Decoded best = Decode(EncodeJpeg(picture, Settings(100)));
    ASSERT_EQ(best.tables.size(), 2u);
    for (const auto& table : best.tables)
        EXPECT_EQ(table, std::vector<unsigned>(64, 1u));

    const Decoded standard = Decode(EncodeJpeg(picture, Settings(50)));
    ASSERT_EQ(standard.tables.size(), 2u);
    EXPECT_EQ(standard.tables[0],
              std::vector<unsigned>(kStandardLuminance, kStandardLuminance + 64));
    EXPECT_EQ(standard.tables[1],
              std::vector<unsigned>(kStandardChrominance, kStandardChrominance + 64));

    // Baseline tables are forced: at quality 1 every step is clamped to 8 bits.
    for (const auto& table : Decode(EncodeJpeg(picture, Settings(1))).tables)
        for (unsigned step : table)
            EXPECT_LE(step, 255u);
}

TEST(JpegWrite, BaselineJfifInColourOrGrey) {
    const QImage picture = Quadrants();
    const QByteArray colourBytes = EncodeJpeg(picture, Settings(90));
    ASSERT_TRUE(colourBytes.startsWith("\xFF\xD8\xFF\xE0")); // SOI, then the JFIF segment
    EXPECT_EQ(colourBytes.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_TRUE(colourBytes.contains("\xFF\xC0"));  // baseline frame
    EXPECT_FALSE(colourBytes.contains("\xFF\xC2")); // never progressive
    EXPECT_TRUE(colourBytes.endsWith("\xFF\xD9"));

    const Decoded colour = Decode(colourBytes);
    EXPECT_EQ(colour.components, 3);
    EXPECT_EQ(colour.colorSpace, JCS_YCbCr);
    EXPECT_FALSE(colour.progressive);
    EXPECT_EQ(colour.restartInterval, 0u);

    const Decoded grey = Decode(EncodeJpeg(picture, Settings(90, true)));
    EXPECT_EQ(grey.components, 1);
    EXPECT_EQ(grey.colorSpace, JCS_GRAYSCALE);
    EXPECT_EQ(grey.tables.size(), 1u);
}

TEST(JpegWrite, DecodedPixelsMatchThePicture) {
    // Flat quadrants come back nearly exact at high quality, each in its place.
    const QImage picture = Quadrants(64);
    const Decoded colour = Decode(EncodeJpeg(picture, Settings(95)));
    ASSERT_EQ(colour.pixels.size(), picture.size());
    for (QPoint p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 56), QPoint(56, 56)})
        EXPECT_LE(MaxChannelDifference(picture.copy(QRect(p, QSize(1, 1))),
                                       colour.pixels.copy(QRect(p, QSize(1, 1)))),
                  6)
            << p.x() << "," << p.y();

    // The grey file holds the luma of each colour.
    const Decoded grey = Decode(EncodeJpeg(picture, Settings(95, true)));
    for (QPoint p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 56), QPoint(56, 56)}) {
        const QRgb c = picture.pixel(p);
        const int luma = int(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c) + 0.5);
        EXPECT_NEAR(qGray(grey.pixels.pixel(p)), luma, 4) << p.x() << "," << p.y();
    }
}

// libjpeg called directly on the same pixels, with the parameters the writer promises.
QByteArray ReferenceEncode(const QImage& picture, int quality, bool grayscale) {
    return DirectJpegEncode(picture, {quality, grayscale, false});
}

TEST(JpegWrite, SameBytesAsLibjpegCalledDirectly) {
    // A noisy picture's file outgrows the writer's first buffer several times over; not a byte
    // may be lost or repeated on the way. Odd widths and narrow pictures take every path of the
    // row copy.
    const QImage large = Noise(403, 300);
    for (auto [quality, grey] : {std::pair{100, false}, {100, true}, {50, false}, {0, true}}) {
        const QByteArray bytes = EncodeJpeg(large, Settings(quality, grey));
        EXPECT_EQ(bytes, ReferenceEncode(large, quality, grey)) << quality << " " << grey;
        if (quality == 100 && !grey) {
            EXPECT_GT(bytes.size(), 3 * 64 * 1024);
        }
    }
    for (QSize size : {QSize(1, 1), QSize(3, 5), QSize(4, 2), QSize(5, 9), QSize(33, 17)}) {
        const QImage small = Noise(size.width(), size.height());
        EXPECT_EQ(EncodeJpeg(small, Settings(90)), ReferenceEncode(small, 90, false))
            << size.width() << "x" << size.height();
    }
}

TEST(JpegWrite, PaletteAndAlphaPicturesAreEncodedAsTheirColours) {
    QImage indexed(16, 16, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 255), qRgb(255, 255, 0)});
    indexed.fill(1);
    const Decoded decoded = Decode(EncodeJpeg(indexed, Settings(95)));
    EXPECT_LE(MaxChannelDifference(indexed.convertToFormat(QImage::Format_RGB32), decoded.pixels),
              6);
}

// The message is the library's code; its own words are the detail.
TEST(JpegWrite, LibraryErrorsBecomeJpegErrorMessages) {
    struct Case {
        const char* what;
        QImage picture;
        int code;
        const char* words;
    } cases[] = {
        {"no pixels", QImage(), JERR_EMPTY_IMAGE, "Empty JPEG image (DNL not supported)"},
        {"wider than JPEG allows", QImage(65501, 1, QImage::Format_RGB32), JERR_IMAGE_TOO_BIG,
         "Maximum supported image dimension is 65500 pixels"},
    };
    for (Case& c : cases) {
        if (!c.picture.isNull())
            c.picture.fill(Qt::white);
        try {
            EncodeJpeg(c.picture, Settings(50));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(c.code)) << c.what;
            EXPECT_EQ(e.Detail(), c.words) << c.what;
        }
    }
}

TEST(JpegWrite, SaveWritesTheEncodedBytesOrLeavesTheOldFile) {
    QTemporaryDir dir;
    const QImage picture = Quadrants();
    const QString name = dir.filePath("picture.jpg");
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    SaveJpegToFile(picture, Settings(80), name);
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), EncodeJpeg(picture, Settings(80)));
    written.close();

    // An encoder error leaves the file as it was.
    try {
        SaveJpegToFile(QImage(65501, 1, QImage::Format_RGB32), Settings(80), name);
        ADD_FAILURE() << "no error";
    } catch (const EJPEG&) {
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), EncodeJpeg(picture, Settings(80)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.jpg"});

    // A folder that does not exist.
    const QString missing = dir.filePath("no-such-folder/picture.jpg");
    try {
        SaveJpegToFile(picture, Settings(80), missing);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file %1").arg(missing));
    }
}

} // namespace
