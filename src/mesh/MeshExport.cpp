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
    return shape;
}

} // namespace

TMeshModel::TMeshModel(const QImage& picture, const TMeshOptions& options)
    : Shape(ShapeOf(options)), Grid(picture) {
    if (Grid.BlockCount() == 0 && Shape.base == 0)
        throw EMeshError(Messages::MeshNoBlocks());
}
