// How deep each block of the relief is: the one rule that the frame, the tool's stills and the
// model files share. Off (the default), every block has the same depth. On, a block's depth
// follows a value L between 0 and 1 read from its pixel: the brightness of the stored sRGB
// values, L = (0.2126 R + 0.7152 G + 0.0722 B) / 255, of the picture itself or of a height map of
// the same size, or the pixel's alpha / 255. Inverted, 1 - L counts (dark is high: a
// lithophane). L is cut to N levels, level = round(L x (N - 1)), and a level's depth is
// MIN + (MAX - MIN) x level / (N - 1), in the unit of the depth MIN and MAX stand for. Which
// pixels make blocks is TPixelBlocks' rule alone: heights never add or remove a block. No GL
// here.
#pragma once

#include "base/ColorValue.h"

#include <QImage>
#include <QSize>
#include <cstdint>

enum class THeightSource {
    None,       // every block the same depth
    Brightness, // the picture's own brightness
    Alpha,      // the picture's alpha
    Map,        // the brightness of a height map of the picture's size
};

// What the user chose; plain values, cheap to copy and compare.
struct THeightRule {
    static constexpr int kDefaultLevels = 256;
    static constexpr int kMinLevels = 2;
    static constexpr int kMaxLevels = 65536;

    THeightSource Source = THeightSource::None;
    double Min = 0; // depth of level 0
    double Max = 0; // depth of level Levels - 1
    int Levels = kDefaultLevels;
    bool Invert = false;

    bool On() const { return Source != THeightSource::None; }
    bool operator==(const THeightRule&) const = default;
};

// L of a colour value's red, green and blue, 0 to 1.
double BlockBrightness(TColor colour);
// round(L x (levels - 1)) for L in [0, 1], inverted first when asked; levels >= 2.
int BlockLevel(double value, int levels, bool invert);
// MIN + (MAX - MIN) x level / (N - 1).
double BlockLevelDepth(const THeightRule& rule, int level);

// The rule applied to one picture (and its height map). Holds the pictures shared, never copied,
// when they are 32-bit or paletted; another format is converted once, to 32-bit.
class TBlockHeights {
public:
    // Off: every block at level 0; callers keep their own single depth.
    TBlockHeights() = default;
    // `map` is the height map for THeightSource::Map; for THeightSource::Alpha, when given, the
    // picture as read (its transparency kept) whose alpha counts instead of the picture's own.
    // It must have the picture's size (SameSize tells beforehand); a map of another size, or
    // none for THeightSource::Map, reads as level 0 everywhere.
    TBlockHeights(const THeightRule& rule, const QImage& picture, const QImage& map = QImage());

    static bool SameSize(const QImage& picture, const QImage& map) {
        return picture.size() == map.size();
    }

    const THeightRule& Rule() const { return FRule; }
    bool On() const { return FRule.On(); }
    int Levels() const { return FRule.Levels; }

    // The level of the block at (column, row) whose colour value (TPixelBlocks' visit) is
    // `colour`; 0 when off.
    int Level(int column, int row, TColor colour) const {
        if (FRule.Source == THeightSource::Brightness)
            return FBrightnessLevel(colour);
        return FRule.On() ? SampledLevel(column, row) : 0;
    }
    // A level's depth, in the rule's unit.
    double LevelDepth(int level) const { return BlockLevelDepth(FRule, level); }
    double Depth(int column, int row, TColor colour) const {
        return LevelDepth(Level(column, row, colour));
    }

private:
    // Level of a colour value by its brightness.
    int FBrightnessLevel(TColor colour) const {
        return BlockLevel(BlockBrightness(colour), FRule.Levels, FRule.Invert);
    }
    // Alpha or height-map level of a pixel.
    int SampledLevel(int column, int row) const;

    THeightRule FRule;
    QImage FSample; // the picture (alpha) or the map (brightness), 32-bit or paletted
    bool FIndexed = false;
    bool FOpaque = false; // Format_RGB32: alpha 255 everywhere
    bool FUsable = false; // FSample has the picture's size
    QRgb FTable[256] = {};
};
