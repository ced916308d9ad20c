// vorrin3d-export's heights for stills and turntables: a picture whose blocks all have one level
// must give the very file that --length of that level's depth gives; MIN and MAX default to a
// tenth of the length and the length; alpha and a height map are read as the pixels' values; and
// the command lines the heights cannot follow are usage errors.
#include "codecs/bmp/BmpWriter.h"
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A 12 x 8 picture: black around, the inner pixels `rgb`.
QImage Inner(QRgb rgb, QImage::Format format = QImage::Format_RGB32) {
    // The background comes out opaque black in either format. A border pixel makes no block
    // because it shares the top-left pixel's colour, not because it is transparent.
    QImage picture(12, 8, format);
    picture.fill(qRgba(0, 0, 0, 255));
    // x from 2 to 9 and y from 2 to 5 give 8 x 4 = 32 blocks inside a border two pixels wide.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 10; ++x)
            picture.setPixel(x, y, rgb);
    return picture;
}

// Turned so that the depth shows, the whole relief in the picture.
const QStringList kView = {"--size", "160x120", "--ortho", "--angles", "1,3,0", "--scale", "3"};

// Each test gets a fixture of its own, and with it a fresh temporary folder that goes when the
// fixture does, so names such as a.bmp can be used again in other tests.
class ExportHeights : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // 24 bits a pixel leave no room for alpha, so a picture that needs its alpha has to be saved
    // in another format.
    QString Fixture(const QString& name, const QImage& picture) {
        const QString fileName = Path(name);
        SaveBitmapToFile(picture, 24, fileName);
        return fileName;
    }
    // The still the tool writes from `input` with `options`.
    QByteArray Still(const QString& input, const QStringList& options, const QString& name) {
        // The shared view comes first, so two calls with the same input differ just in the options
        // under test.
        const ToolRun run = Tool(kView + options + QStringList{input, Path(name)});
        // EXPECT and not ASSERT, as a function that returns a value cannot hold an ASSERT. After a
        // failed run the output is still read and compared.
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return Bytes(Path(name));
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(ExportHeights, OneLevelIsTheLengthOfItsDepth) {
    const QString white = Fixture("white.bmp", Inner(qRgb(255, 255, 255)));
    const QString green = Fixture("green.bmp", Inner(qRgb(0, 255, 0)));
    // Heights run from MIN at value 0 to MAX at value 1. White is 1, so 10:80 gives 10 + 70 x 1 =
    // 80; inverted it is 0, which leaves 10. MAX may lie below MIN, as in 0:-20.
    struct {
        const char* name;
        QString input;
        QStringList heights;
        const char* length;
    } cases[] = {
        {"white is MAX", white, {"--height-from", "brightness", "--height", "10:80"}, "80"},
        {"inverted, MIN", white, {"--height-from", "brightness", "--invert", "--height", "10:80"},
         "10"},
        {"by default MAX is the length", white, {"--length", "30", "--height-from", "brightness"},
         "30"},
        {"and MIN a tenth of it", white,
         {"--length", "30", "--height-from", "brightness", "--invert"}, "3"},
        // L = 0.7152: round(0.7152 x 7) = 5, 10 + 70 x 5 / 7 = 60.
        {"green, 8 levels", green,
         {"--height-from", "brightness", "--levels", "8", "--height", "10:80"}, "60"},
        {"towards the viewer", white, {"--height-from", "brightness", "--height", "0:-20"}, "-20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray heights = Still(c.input, c.heights, "heights.bmp");
        // Two empty results would pass the comparison below.
        EXPECT_FALSE(heights.isEmpty());
        EXPECT_EQ(heights, Still(c.input, {"--length", c.length}, "length.bmp"));
        // No case comes to a depth of 50, so a length without effect on the drawing would show up
        // here.
        EXPECT_NE(heights, Still(c.input, {"--length", "50"}, "fifty.bmp"));
    }
}

TEST_F(ExportHeights, AlphaIsThePicturesAsRead) {
    // Alpha 255 is MAX; below 128 still no block.
    QImage alpha = Inner(qRgba(200, 0, 0, 255), QImage::Format_ARGB32);
    // A hole among the blocks, at x 5 and y 3. The opaque twin makes the same hole with the
    // background's black.
    alpha.setPixel(5, 3, qRgba(200, 0, 0, 40));
    QImage opaque = Inner(qRgb(200, 0, 0));
    opaque.setPixel(5, 3, qRgb(0, 0, 0));
    ASSERT_TRUE(alpha.save(Path("alpha.png")));
    const QString bmp = Fixture("opaque.bmp", opaque);
    EXPECT_EQ(Still(Path("alpha.png"), {"--height-from", "alpha", "--height", "10:70"}, "a.bmp"),
              Still(bmp, {"--length", "70"}, "b.bmp"));
    // A picture without alpha is opaque everywhere.
    EXPECT_EQ(Still(bmp, {"--height-from", "alpha", "--height", "10:70", "--invert"}, "c.bmp"),
              Still(bmp, {"--length", "10"}, "d.bmp"));
}

TEST_F(ExportHeights, HeightMapOfThePicturesSize) {
    const QString white = Fixture("white.bmp", Inner(qRgb(255, 255, 255)));
    QImage map(12, 8, QImage::Format_RGB32);
    map.fill(qRgb(0, 0, 0));
    // A black map has value 0 everywhere, which gives MIN = 10. The picture's own white would give
    // 80, so a match shows that the heights came from the map.
    const QString black = Fixture("map.bmp", map);
    EXPECT_EQ(Still(white, {"--height-from", black, "--height", "10:80"}, "a.bmp"),
              Still(white, {"--length", "10"}, "b.bmp"));

    const QString small = Fixture("small.bmp", map.copy(0, 0, 5, 4));
    const ToolRun run = Tool({"--height-from", small, white, Path("c.bmp")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("the height map '%1' is 5x4 but the picture '%2' "
                                                "is 12x8")
                                     .arg(small, white)))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("c.bmp")));
}

TEST_F(ExportHeights, TurntableTurnsTheBlocksAtTheirHeights) {
    const QString white = Fixture("white.bmp", Inner(qRgb(255, 255, 255)));
    // The centre of the relief depends on its depth, so the pivot has to follow the heights too:
    // taken from another depth, it would move the frames.
    const QStringList turn = {"--turntable", "4", "--pivot", "centre", "--jobs", "2"};
    EXPECT_EQ(Still(white, turn + QStringList{"--height-from", "brightness", "--height", "10:80"},
                    "a.gif"),
              Still(white, turn + QStringList{"--length", "80"}, "b.gif"));
}

TEST(ExportHeightsUsage, WhatTheHeightsCannotFollow) {
    struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--height", "5:50"}, "--height, --levels and --invert need --height-from"},
        {{"--invert"}, "--height, --levels and --invert need --height-from"},
        {{"--height-from", "brightness", "--height", "5"},
         "invalid value '5' for --height: MIN:MAX, two numbers"},
        {{"--height-from", "brightness", "--height", "a:b"},
         "invalid value 'a' for --height: a number"},
        {{"--height-from", "brightness", "--levels", "1"},
         "invalid value '1' for --levels: an integer from 2 to 65536"},
        {{"--height-from", ""}, "invalid value '' for --height-from"},
    };
    for (const auto& c : cases) {
        // The text and the output name are valid by themselves, which leaves the options of the
        // case as the cause of status 2.
        const ToolRun run = Tool(c.arguments + QStringList{"--text", "A", "out.bmp"});
        EXPECT_EQ(run.code, 2) << c.message;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    const ToolRun help = Tool({"--help"});
    for (const char* option :
         {"--height-from brightness|alpha|FILE", "--height MIN:MAX", "--levels N", "--invert"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
}
