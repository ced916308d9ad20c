#include "mesh/MeshExport.h"

#include "mesh/MeshErrors.h"

#include <cmath>
#include <cstdlib>

namespace {

TMeshShape ShapeOf(const TMeshOptions& options) {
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
    if (options.HeightFrom == THeightSource::None) {
        if (shape.surface == TSurfaceKind::Smooth)
            throw EMeshError(Messages::MeshSmoothNeedsHeights());
        return shape;
    }
    THeightRule& rule = shape.heights;
    rule.Source = options.HeightFrom;
    rule.Levels = options.Levels;
    rule.Invert = options.Invert;
    rule.Min = options.HeightMm ? options.HeightMm->first : shape.depth / 10;
    rule.Max = options.HeightMm ? options.HeightMm->second : shape.depth;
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

THeightRule GridRule(const TMeshOptions& options) {
    THeightRule rule;
    rule.Source = options.HeightFrom;
    rule.Levels = options.Levels;
    rule.Invert = options.Invert;
    return rule;
}

} // namespace

TMeshModel::TMeshModel(const QImage& picture, const TMeshOptions& options)
    : Shape(ShapeOf(options)),
      Grid(picture, Shape.heights.On()
                        ? TBlockHeights(GridRule(options), picture, options.HeightPicture)
                        : TBlockHeights()) {
    if (Grid.BlockCount() == 0 && Shape.base == 0 && Shape.surface == TSurfaceKind::Blocks)
        throw EMeshError(Messages::MeshNoBlocks());
}
