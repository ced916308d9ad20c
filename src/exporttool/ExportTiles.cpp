#include "exporttool/ExportTiles.h"

#include <algorithm>

namespace {
// The largest side GL is assumed to draw when the memory is reckoned before any context.
constexpr int kReckonedLargest = 16384;
} // namespace

TTilePlan PlanTiles(const TPlacement& placement, int antialias, int largest) {
    const int n = std::max(1, antialias);
    TTilePlan plan;
    plan.Antialias = n;
    plan.Columns = placement.Width * n;
    plan.AreaTop = placement.BarTop * n;
    plan.FirstRow = 0;
    plan.EndRow = (placement.BarTop + placement.Height) * n;
    const int most = std::max(n, largest / n * n);
    plan.TileWidth = std::min(plan.Columns, most);
    plan.TileHeight = std::min(plan.EndRow - plan.FirstRow, most);
    // At antialias 1 the tile is the frame, as the window's buffer is; beyond, memory bounds it.
    if (n > 1 && int64_t(plan.TileWidth) * plan.TileHeight > kMostTilePixels)
        plan.TileHeight = std::max(n, int(kMostTilePixels / plan.TileWidth) / n * n);
    return plan;
}

int64_t TilePixels(const TPlacement& placement, int antialias) {
    const TTilePlan plan = PlanTiles(placement, antialias, kReckonedLargest);
    return int64_t(plan.TileWidth) * plan.TileHeight;
}
