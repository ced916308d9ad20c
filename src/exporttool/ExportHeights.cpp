/*
 * Turns the height options into the rule for block heights and picks the image that rule samples.
 * A null image stands for the picture itself, so only alpha and map sources can give another.
 */
#include "exporttool/ExportHeights.h"

#include "exporttool/ExportInput.h"

THeightRule ExportHeightRule(const TExportOptions& options, double depth) {
    THeightRule rule;
    rule.Source = options.HeightFrom;
    if (!rule.On())
        return rule;
    // Without --height a depth of 20 gives heights from 2 to 20.
    rule.Min = options.HeightRange ? options.HeightRange->first : depth / 10.0;
    rule.Max = options.HeightRange ? options.HeightRange->second : depth;
    rule.Levels = options.Levels;
    rule.Invert = options.Invert;
    return rule;
}

namespace {
QString SizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}
} // namespace

QImage LoadExportHeightSample(const TExportOptions& options, const QImage& picture,
                              const QImage& asRead) {
    // An alpha source of another size is dropped without an error, whereas a map of another size
    // raises one below.
    if (options.HeightFrom == THeightSource::Alpha)
        return asRead.size() == picture.size() ? asRead : QImage();
    if (options.HeightFrom != THeightSource::Map)
        return QImage();
    QImage map = LoadExportPictureFile(options.HeightMap, options.SvgWidth);
    if (!TBlockHeights::SameSize(picture, map))
        throw EUsage(QStringLiteral("the height map '%1' is %2 but the picture %3 is %4: they "
                                    "must be the same size")
                         .arg(options.HeightMap, SizeText(map.size()),
                              options.Text ? QStringLiteral("of the text")
                                           : QStringLiteral("'%1'").arg(options.Input),
                              SizeText(picture.size())));
    return map;
}
