#include "mesh/ShapedSurface.h"

#include "mesh/HeightSurface.h"
#include "mesh/SmoothSurface.h"

#include <unordered_map>

namespace {
// A pair's share: its node in the hash map (the key, the number and the link, in the allocator's
// 32-byte chunk), the map's buckets (8 bytes each, made at once for the bound, which the
// allocator's prime sizes round up by less than half) and its entry in the list, whose room is
// reserved for the bound too, only the entries in use taking memory.
constexpr uint64_t kNodeBytes = 32;
static_assert(sizeof(void*) + sizeof(std::pair<const uint64_t, uint32_t>) + 8 <= kNodeBytes);
constexpr uint64_t kPairBytes =
    kNodeBytes + 3 * sizeof(void*) / 2 + sizeof(std::pair<TMeshPoint, TColor>);

// The smooth surface at its finest has a vertex at every pixel and two triangles a pixel; a
// photo's triangles take their colours from pixel centres near their corners, which name under
// two pairs a triangle (1.8 at --max-error 0 on a 1000 x 1000 photo): two a triangle.
constexpr uint64_t kSmoothPairsPerPixel = 4;
} // namespace

uint64_t ShapedColorPairBound(const TBlockGrid& grid, const TMeshShape& shape) {
    const uint64_t w = uint64_t(grid.Width()), h = uint64_t(grid.Height());
    if (shape.surface == TSurfaceKind::Smooth) // and the key-coloured walls and bottom
        return w * h * kSmoothPairsPerPixel + 2 * (w + h) * 2;
    if (shape.heights.On() && grid.HasLevels())
        return THeightSurface::ColorVertexBound(grid, shape);
    return 0;
}

uint64_t ShapedColorNumberingBytes(const TBlockGrid& grid, const TMeshShape& shape) {
    if (shape.surface == TSurfaceKind::Smooth)
        return ShapedColorPairBound(grid, shape) * kPairBytes;
    // Blocks at their heights number their pairs as bits, five a vertex, each 64-bit word with
    // its rank beside it; a vertex is at least one pair.
    constexpr uint64_t kSlotsPerVertex = 5; // the four blocks around a corner and the one below
    const uint64_t bits = ShapedColorPairBound(grid, shape) * kSlotsPerVertex;
    return (bits + 63) / 64 * 2 * sizeof(uint64_t);
}

std::unique_ptr<TShapedSurface> MakeShapedSurface(const TBlockGrid& grid, const TMeshShape& shape,
                                                  TReliefMesh::TColors colors) {
    if (shape.surface == TSurfaceKind::Smooth)
        return std::make_unique<TSmoothSurface>(grid, shape, colors);
    if (shape.heights.On() && grid.HasLevels())
        return std::make_unique<THeightSurface>(grid, shape, colors);
    return nullptr;
}
