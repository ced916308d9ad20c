#include "mesh/MeshExport.h"

#include "mesh/MeshErrors.h"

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
    if (options.FitMm) {
        const double fit = *options.FitMm;
        if (!std::isfinite(fit) || fit <= 0)
            throw EMeshError(Messages::MeshFit());
        const int longest = std::max(columns, rows);
        if (longest > 0) {
            const double scale = fit / (longest * shape.pixelSize);
            shape.pixelSize = fit / longest;
            shape.depth *= scale;
            shape.base *= scale;
        }
    }
    return shape;
}

} // namespace

TMeshModel::TMeshModel(const QImage& picture, const TMeshOptions& options)
    : Grid(picture), Columns(Extent(Grid, options.BaseMm > 0, false)),
      Rows(Extent(Grid, options.BaseMm > 0, true)), Shape(ShapeOf(options, Columns, Rows)) {
    if (Grid.BlockCount() == 0 && Shape.base == 0)
        throw EMeshError(Messages::MeshNoBlocks());
}
