// The block-height rule: the level of a pixel from its brightness, its alpha or a height map's
// brightness, N levels, inverted or not, and a level's depth, against values worked out by hand
// from L = (0.2126 R + 0.7152 G + 0.0722 B) / 255 and level = round(L x (N - 1)).
#include "engine/blocks/BlockHeights.h"

#include <gtest/gtest.h>

namespace {
QImage OnePixel(QRgb rgb, QImage::Format format = QImage::Format_RGB32) {
    QImage picture(1, 1, format);
    picture.setPixel(0, 0, rgb);
    return picture;
}

THeightRule Rule(THeightSource from, int levels = 256, bool invert = false, double min = 5,
                 double max = 50) {
    return THeightRule{from, min, max, levels, invert};
}

struct BrightnessCase {
    const char* name;
    QRgb rgb;
    int levels;
    bool invert;
    int level;
};

class BrightnessLevels : public ::testing::TestWithParam<BrightnessCase> {};

TEST_P(BrightnessLevels, FollowTheFormula) {
    const BrightnessCase& c = GetParam();
    const QImage picture = OnePixel(c.rgb);
    const TBlockHeights heights(Rule(THeightSource::Brightness, c.levels, c.invert), picture);
    EXPECT_EQ(heights.Level(0, 0, QRgbToColor(c.rgb)), c.level) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrightnessLevels,
    ::testing::Values(BrightnessCase{"white", qRgb(255, 255, 255), 256, false, 255},
                      BrightnessCase{"black", qRgb(0, 0, 0), 256, false, 0},
                      BrightnessCase{"red: 54.213", qRgb(255, 0, 0), 256, false, 54},
                      BrightnessCase{"green: 182.376", qRgb(0, 255, 0), 256, false, 182},
                      BrightnessCase{"blue: 18.411", qRgb(0, 0, 255), 256, false, 18},
                      BrightnessCase{"grey 128", qRgb(128, 128, 128), 256, false, 128},
                      BrightnessCase{"red inverted: 200.787", qRgb(255, 0, 0), 256, true, 201},
                      BrightnessCase{"white inverted", qRgb(255, 255, 255), 256, true, 0},
                      BrightnessCase{"green, 2 levels: 0.7152", qRgb(0, 255, 0), 2, false, 1},
                      BrightnessCase{"red, 2 levels: 0.2126", qRgb(255, 0, 0), 2, false, 0},
                      BrightnessCase{"green, 16 levels: 10.728", qRgb(0, 255, 0), 16, false, 11},
                      BrightnessCase{"grey 100, 65536 levels: 25700", qRgb(100, 100, 100), 65536,
                                     false, 25700}));

TEST(BlockHeights, LevelDepthsRunFromMinToMax) {
    const THeightRule rule = Rule(THeightSource::Brightness, 256, false, 5, 50);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(rule, 0), 5);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(rule, 255), 50);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(rule, 54), 5 + 45.0 * 54 / 255);
    // MIN above MAX: the levels go the other way, and a depth may be negative.
    const THeightRule down = Rule(THeightSource::Brightness, 16, false, 150, -30);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(down, 0), 150);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(down, 11), 150 - 180.0 * 11 / 15);
    EXPECT_DOUBLE_EQ(BlockLevelDepth(down, 15), -30);
}

TEST(BlockHeights, OffIsLevelZeroEverywhere) {
    const TBlockHeights heights(THeightRule{}, OnePixel(qRgb(255, 255, 255)));
    EXPECT_FALSE(heights.On());
    EXPECT_EQ(heights.Level(0, 0, RGBToColor(255, 255, 255)), 0);
}

TEST(BlockHeights, AlphaOfThePictureOrOfThePictureAsRead) {
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 255, 255, 64));
    argb.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const TBlockHeights own(Rule(THeightSource::Alpha), argb);
    EXPECT_EQ(own.Level(0, 0, 0), 64);
    EXPECT_EQ(own.Level(1, 0, 0), 255);
    // A picture without alpha is opaque: every block at the top level.
    const QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Alpha), opaque).Level(0, 0, 0), 255);
    // The picture as read, its alpha kept, counts instead of the keyed-out one.
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Alpha), opaque, argb).Level(0, 0, 0), 64);
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Alpha, 256, true), opaque, argb).Level(0, 0, 0),
              191);
    // A paletted picture's alpha is its colour table's.
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(10, 10, 10, 128)});
    indexed.scanLine(0)[0] = 0;
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Alpha), indexed).Level(0, 0, 0), 128);
}

TEST(BlockHeights, MapBrightnessNotThePicturesOwn) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    QImage map(2, 2, QImage::Format_RGB32);
    map.fill(qRgb(0, 0, 0));
    map.setPixel(1, 1, qRgb(0, 255, 0));
    const TBlockHeights heights(Rule(THeightSource::Map), picture, map);
    EXPECT_EQ(heights.Level(0, 0, RGBToColor(255, 255, 255)), 0);
    EXPECT_EQ(heights.Level(1, 1, RGBToColor(255, 255, 255)), 182);
    // A map in another format is converted once: grey 100 is level 100.
    QImage grey(2, 2, QImage::Format_Grayscale8);
    grey.fill(100);
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Map), picture, grey).Level(1, 0, 0), 100);
    // A paletted map reads through its table.
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    indexed.scanLine(1)[0] = 1;
    const TBlockHeights paletted(Rule(THeightSource::Map), picture, indexed);
    EXPECT_EQ(paletted.Level(0, 1, 0), 18);
    EXPECT_EQ(paletted.Level(1, 1, 0), 0);
    // A map of another size (the callers refuse it first) reads as level 0.
    EXPECT_FALSE(TBlockHeights::SameSize(picture, OnePixel(0)));
    EXPECT_EQ(TBlockHeights(Rule(THeightSource::Map), picture, OnePixel(qRgb(255, 255, 255)))
                  .Level(0, 0, 0),
              0);
}
} // namespace
