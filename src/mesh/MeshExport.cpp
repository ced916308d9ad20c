#include "mesh/MeshExport.h"

#include "mesh/MeshErrors.h"
#include "mesh/ShapedSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The columns (or, with `rows`, the rows) the blocks span; with a plate, the whole picture.
int Extent(const TBlockGrid& grid, bool plate, bool rows) {
    if (plate)
        return rows ? grid.Height() : grid.Width();
    int low = std::numeric_limits<int>::max(), high = -1;
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (grid.IsBlock(x, y)) {
                const int at = rows ? y : x;
                low = std::min(low, at), high = std::max(high, at);
            }
    return high < 0 ? 0 : high - low + 1;
}

TMeshShape ShapeOf(const TMeshOptions& options, int columns, int rows) {
    TMeshShape shape;
    shape.pixelSize = options.PixelSizeMm;
    if (!std::isfinite(shape.pixelSize) || shape.pixelSize <= 0)
        throw EMeshError(Messages::MeshPixelSize());
    // A negative length turns the blocks the other way in the window; the block itself, the same
    // colour front and back, is the same solid.
    shape.depth =
        options.DepthMm ? *options.DepthMm : std::abs(double(options.Length)) * options.PixelSizeMm;
    if (!std::isfinite(shape.depth) || shape.depth <= 0)
        throw EMeshError(Messages::MeshDepth());
    shape.base = options.BaseMm;
    if (!std::isfinite(shape.base) || shape.base < 0)
        throw EMeshError(Messages::MeshBase());
    shape.surface = options.Surface;
    shape.maxError = options.MaxErrorMm;
    if (!std::isfinite(shape.maxError) || shape.maxError < 0)
        throw EMeshError(Messages::MeshMaxError());
    double scale = 1;
    if (options.FitMm) {
        const double fit = *options.FitMm;
        if (!std::isfinite(fit) || fit <= 0)
            throw EMeshError(Messages::MeshFit());
        const int longest = std::max(columns, rows);
        if (longest > 0) {
            scale = fit / (longest * shape.pixelSize);
            shape.pixelSize = fit / longest;
            shape.depth *= scale;
            shape.base *= scale;
        }
    }
    if (options.HeightFrom == THeightSource::None) {
        if (shape.surface == TSurfaceKind::Smooth)
            throw EMeshError(Messages::MeshSmoothNeedsHeights());
        return shape;
    }
    THeightRule& rule = shape.heights;
    rule.Source = options.HeightFrom;
    rule.Levels = options.Levels;
    rule.Invert = options.Invert;
    rule.Min = options.HeightMm ? options.HeightMm->first * scale : shape.depth / 10;
    rule.Max = options.HeightMm ? options.HeightMm->second * scale : shape.depth;
    if (!std::isfinite(rule.Min) || !std::isfinite(rule.Max) || rule.Min < 0 || rule.Max < 0 ||
        (rule.Min == 0 && rule.Max == 0))
        throw EMeshError(Messages::MeshHeights());
    if (rule.Min == rule.Max && shape.surface == TSurfaceKind::Blocks) {
        // Every block the same depth: the blocks as they are without heights.
        shape.depth = rule.Min;
        rule = THeightRule();
    }
    return shape;
}

// Whether the blocks keep depths of their own, as ShapeOf decides: heights are asked for and do
// not give every block one depth (the same MIN and MAX).
bool HeightsKept(const TMeshOptions& options) {
    if (options.HeightFrom == THeightSource::None)
        return false;
    return !(options.HeightMm && options.HeightMm->first == options.HeightMm->second &&
             options.Surface == TSurfaceKind::Blocks);
}

THeightRule GridRule(const TMeshOptions& options) {
    THeightRule rule;
    rule.Source = options.HeightFrom;
    rule.Levels = options.Levels;
    rule.Invert = options.Invert;
    return rule;
}

} // namespace

TMeshModel::TMeshModel(const QImage& picture, const TMeshOptions& options)
    : Grid(picture, HeightsKept(options)
                        ? TBlockHeights(GridRule(options), picture, options.HeightPicture)
                        : TBlockHeights()),
      Columns(Extent(Grid, options.BaseMm > 0 || options.Surface == TSurfaceKind::Smooth, false)),
      Rows(Extent(Grid, options.BaseMm > 0 || options.Surface == TSurfaceKind::Smooth, true)),
      Shape(ShapeOf(options, Columns, Rows)) {
    if (Grid.BlockCount() == 0 && Shape.base == 0 && Shape.surface == TSurfaceKind::Blocks)
        throw EMeshError(Messages::MeshNoBlocks());
}

uint64_t TMeshModel::ColorNumberingBytes() const {
    return ShapedColorNumberingBytes(Grid, Shape);
}
