#include "mesh/ShapedSurface.h"

#include "mesh/HeightSurface.h"
#include "mesh/SmoothSurface.h"

std::unique_ptr<TShapedSurface> MakeShapedSurface(const TBlockGrid& grid, const TMeshShape& shape,
                                                  TReliefMesh::TColors colors) {
    if (shape.surface == TSurfaceKind::Smooth)
        return std::make_unique<TSmoothSurface>(grid, shape, colors);
    if (shape.heights.On() && grid.HasLevels())
        return std::make_unique<THeightSurface>(grid, shape, colors);
    return nullptr;
}
