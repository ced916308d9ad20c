/*
 * Turns a pixel into a level and a level into a depth. The constructor picks the image to sample
 * and settles how it is read; SampledLevel then looks up one pixel and hands its alpha or
 * brightness to BlockLevel, and BlockLevelDepth spreads the levels evenly from Min to Max. The
 * brightness source needs no sample, as its level comes from the colour the caller passes.
 */
#include "engine/blocks/BlockHeights.h"

#include <cmath>

double BlockBrightness(TColor colour) {
    return (0.2126 * GetRValue(colour) + 0.7152 * GetGValue(colour) +
            0.0722 * GetBValue(colour)) /
           255.0;
}

// With 5 levels, 0.3 gives 1.2 and so level 1; inverted, 0.7 gives 2.8 and level 3.
int BlockLevel(double value, int levels, bool invert) {
    if (invert)
        value = 1.0 - value;
    const int top = levels - 1;
    const long level = std::lround(value * top);
    return level < 0 ? 0 : level > top ? top : int(level);
}

double BlockLevelDepth(const THeightRule& rule, int level) {
    // Fewer than two levels would divide by zero below.
    if (!rule.On() || rule.Levels < 2)
        return rule.Min;
    return rule.Min + (rule.Max - rule.Min) * level / (rule.Levels - 1);
}

TBlockHeights::TBlockHeights(const THeightRule& rule, const QImage& picture, const QImage& map)
    : FRule(rule) {
    if (FRule.Levels < THeightRule::kMinLevels)
        FRule.Levels = THeightRule::kMinLevels;
    if (FRule.Levels > THeightRule::kMaxLevels)
        FRule.Levels = THeightRule::kMaxLevels;
    const QImage* sample = nullptr;
    if (FRule.Source == THeightSource::Alpha)
        sample = map.isNull() ? &picture : &map;
    else if (FRule.Source == THeightSource::Map)
        sample = &map;
    if (!sample || sample->isNull() || sample->size() != picture.size())
        return;
    FUsable = true;
    FIndexed = sample->format() == QImage::Format_Indexed8;
    if (FIndexed) {
        FSample = *sample;
        const QList<QRgb> table = sample->colorTable();
        // All 256 entries are filled, so that any index byte finds a colour; those beyond the
        // table are opaque black.
        for (int k = 0; k < 256; ++k)
            FTable[k] = k < table.size() ? table[k] : qRgb(0, 0, 0);
    } else if (sample->format() == QImage::Format_RGB32 ||
               sample->format() == QImage::Format_ARGB32) {
        FSample = *sample;
        FOpaque = sample->format() == QImage::Format_RGB32;
    } else {
        FSample = sample->convertToFormat(QImage::Format_ARGB32);
    }
}

int TBlockHeights::SampledLevel(int column, int row) const {
    if (!FUsable)
        return 0;
    const uchar* line = FSample.constScanLine(row);
    const QRgb rgb = FIndexed ? FTable[line[column]] : reinterpret_cast<const QRgb*>(line)[column];
    // A 32-bit picture without alpha is opaque, whatever its unused byte holds.
    const double value = FRule.Source == THeightSource::Alpha ? (FOpaque ? 1.0 : qAlpha(rgb) / 255.0)
                                                              : BlockBrightness(QRgbToColor(rgb));
    return BlockLevel(value, FRule.Levels, FRule.Invert);
}
