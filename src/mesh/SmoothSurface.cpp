#include "mesh/SmoothSurface.h"

#include "mesh/ChainZip.h"
#include "mesh/MeshErrors.h"

#include <algorithm>
#include <cmath>

namespace {
TGreedyTerrain Terrain(const TBlockGrid& grid, const TMeshShape& shape) {
    if (grid.Width() < 2 || grid.Height() < 2)
        throw EMeshError(Messages::MeshSmoothTooSmall());
    TGreedyTerrain terrain(grid.Width(), grid.Height(), [&](int x, int y) {
        return shape.base + BlockLevelDepth(shape.heights, grid.Level(x, y));
    });
    terrain.Refine(shape.maxError);
    return terrain;
}
} // namespace

TSmoothSurface::TSmoothSurface(const TBlockGrid& grid, const TMeshShape& shape,
                               TReliefMesh::TColors colors)
    : FGrid(grid), FShape(shape), FColors(colors), FWidth(grid.Width()), FHeight(grid.Height()),
      FTerrain(Terrain(grid, shape)), FTriangles(FTerrain.Triangles()) {
    const auto& points = FTerrain.Vertices();
    const int w = FWidth, h = FHeight;
    for (uint32_t v = 0; v < points.size(); ++v) {
        const int x = points[v][0], y = points[v][1];
        FSurfaceIndex.emplace(PixelIndex(x, y), v);
        if (y == 0)
            FSides[0].push_back(v);
        if (x == w - 1)
            FSides[1].push_back(v);
        if (y == h - 1)
            FSides[2].push_back(v);
        if (x == 0)
            FSides[3].push_back(v);
    }
    auto along = [&](int side) {
        return [&, side](uint32_t a, uint32_t b) {
            const auto &p = points[a], &q = points[b];
            switch (side) {
            case 0: return p[0] < q[0];
            case 1: return p[1] < q[1];
            case 2: return p[0] > q[0];
            default: return p[1] > q[1];
            }
        };
    };
    for (int side = 0; side < 4; ++side)
        std::sort(FSides[side].begin(), FSides[side].end(), along(side));
    // The bottom's vertices, once each, in the order of its edge; none where the surface itself
    // lies at Z = 0.
    uint32_t next = uint32_t(points.size());
    for (const auto& side : FSides) {
        for (uint32_t v : side) {
            const uint64_t at = PixelIndex(points[v][0], points[v][1]);
            if (FBottomIndex.count(at))
                continue;
            if (FTerrain.Height(v) == 0) {
                FBottomIndex.emplace(at, v);
                continue;
            }
            FBottomIndex.emplace(at, next++);
            FBottomOrder.push_back(v);
        }
    }
    VertexCount = next;
    // The triangles row by row, by their highest corner and then their leftmost, so that a
    // reader that pairs each new triangle's edges with the edges still open holds about a row
    // of them at a time; in the refinement's order nearly all waited. Each triangle keeps its
    // corners as they were, and no two are the same, so the order is fixed.
    auto rowKey = [&](const std::array<uint32_t, 3>& t) {
        const auto &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
        return std::array<int64_t, 5>{std::min({a[1], b[1], c[1]}), std::min({a[0], b[0], c[0]}),
                                      t[0], t[1], t[2]};
    };
    std::sort(FTriangles.begin(), FTriangles.end(),
              [&](const auto& s, const auto& t) { return rowKey(s) < rowKey(t); });
    MeasureFaces(*this);
}

uint32_t TSmoothSurface::VertexIndex(const TMeshPoint& p) const {
    const uint64_t at = PixelIndex(p.x, p.y);
    return p.level ? FSurfaceIndex.at(at) : FBottomIndex.at(at);
}

void TSmoothSurface::ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const {
    for (const auto& p : FTerrain.Vertices())
        visit(TMeshPoint{p[0], p[1], 1, 0});
    for (uint32_t v : FBottomOrder) {
        const auto& p = FTerrain.Vertices()[v];
        visit(TMeshPoint{p[0], p[1], 0, 0});
    }
}

void TSmoothSurface::ForEachFace(TMeshSink& sink) {
    const auto& points = FTerrain.Vertices();
    TMeshFace face;
    face.normal = TFaceNormal::Slanted;
    for (const auto& t : FTriangles) {
        face.points.clear();
        face.triangles.assign(1, {0, 1, 2});
        int cx = 0, cy = 0;
        for (uint32_t v : t) {
            face.points.push_back(TMeshPoint{points[v][0], points[v][1], 1, 0});
            cx += points[v][0];
            cy += points[v][1];
        }
        // The triangle's corners turn counter-clockwise in the model's X-Y plane, Y upwards.
        const int x = int(std::lround(cx / 3.0)), y = int(std::lround(cy / 3.0));
        face.color = FColors == TReliefMesh::TColors::Kept && FGrid.IsBlock(x, y)
                         ? FGrid.ColorAt(x, y)
                         : FGrid.Key();
        sink.Face(face);
    }
    static constexpr TFaceNormal kSideNormals[4] = {TFaceNormal::PlusY, TFaceNormal::PlusX,
                                                    TFaceNormal::MinusY, TFaceNormal::MinusX};
    for (int side = 0; side < 4; ++side) {
        Wall(FSides[side], kSideNormals[side], face);
        if (!face.triangles.empty())
            sink.Face(face);
    }
    Bottom(face);
    sink.Face(face);
}

// One side's wall: between each two neighbouring vertices of the edge, the surface above and
// the bottom below, leaving out the triangles that would have no area where the surface is at
// Z = 0.
void TSmoothSurface::Wall(const std::vector<uint32_t>& side, TFaceNormal normal,
                          TMeshFace& face) const {
    const auto& points = FTerrain.Vertices();
    face.color = FGrid.Key();
    face.normal = normal;
    face.points.clear();
    face.triangles.clear();
    // Points 2k (on the surface) and 2k + 1 (on the bottom) for the side's vertex k.
    for (uint32_t v : side) {
        face.points.push_back(TMeshPoint{points[v][0], points[v][1], 1, 0});
        face.points.push_back(TMeshPoint{points[v][0], points[v][1], 0, 0});
    }
    // The side runs clockwise round the picture seen from above, so from outside the bottom
    // runs from k + 1 to k.
    for (uint32_t k = 0; k + 1 < side.size(); ++k) {
        const uint32_t top0 = 2 * k, bottom0 = 2 * k + 1, top1 = 2 * k + 2, bottom1 = 2 * k + 3;
        const bool flat0 = FTerrain.Height(side[k]) == 0,
                   flat1 = FTerrain.Height(side[k + 1]) == 0;
        if (!flat0)
            face.triangles.push_back({bottom0, top0, top1});
        if (!flat1)
            face.triangles.push_back({bottom0, top1, bottom1});
    }
}

// The bottom: the picture's rectangle between the outer pixel centres at Z = 0, with every
// vertex of the walls on its edge, zipped from its first corner along its two chains.
void TSmoothSurface::Bottom(TMeshFace& face) const {
    const auto& points = FTerrain.Vertices();
    face.color = FGrid.Key();
    face.normal = TFaceNormal::MinusZ;
    face.points.clear();
    face.triangles.clear();
    // Corner A (top left) along the top row to B and down the right column to C (bottom right)
    // is one chain; A down the left column to D and along the bottom row to C the other.
    std::vector<uint32_t> right, left; // terrain vertices of each chain, A to C
    right.insert(right.end(), FSides[0].begin(), FSides[0].end());
    right.insert(right.end(), FSides[1].begin() + 1, FSides[1].end());
    left.insert(left.end(), FSides[3].rbegin(), FSides[3].rend());
    left.insert(left.end(), FSides[2].rbegin() + 1, FSides[2].rend());
    auto param = [&](uint32_t v) { return double(points[v][0] + points[v][1]); };
    const uint32_t n2 = uint32_t(right.size()), n1 = uint32_t(left.size());
    for (uint32_t v : right)
        face.points.push_back(TMeshPoint{points[v][0], points[v][1], 0, 0});
    for (uint32_t i = 1; i + 1 < n1; ++i)
        face.points.push_back(TMeshPoint{points[left[i]][0], points[left[i]][1], 0, 0});
    // Seen from below, A B C D turns anticlockwise.
    ZipChains(
        n2, n1, [&](uint32_t j, uint32_t i) { return param(right[j + 1]) <= param(left[i + 1]); },
        face.triangles);
}
