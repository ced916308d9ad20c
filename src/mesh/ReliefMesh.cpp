#include "mesh/ReliefMesh.h"

#include "mesh/ChainZip.h"
#include "mesh/ColorSet.h"
#include "mesh/ShapedSurface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

void TReliefMesh::TLatticeBits::BuildRanks() {
    FRanks.resize(FWords.size());
    uint64_t count = 0;
    for (size_t w = 0; w < FWords.size(); ++w) {
        FRanks[w] = count;
        count += uint64_t(std::popcount(FWords[w]));
    }
    FCount = count;
}

uint64_t TReliefMesh::TLatticeBits::Rank(uint64_t i) const {
    const uint64_t below = FWords[i >> 6] & ((uint64_t(1) << (i & 63)) - 1);
    return FRanks[i >> 6] + uint64_t(std::popcount(below));
}

void TReliefMesh::TLatticeBits::ForEachSet(const std::function<void(uint64_t)>& visit) const {
    for (size_t w = 0; w < FWords.size(); ++w) {
        for (uint64_t bits = FWords[w]; bits; bits &= bits - 1)
            visit(uint64_t(w) * 64 + uint64_t(std::countr_zero(bits)));
    }
}

TReliefMesh::TReliefMesh(const TBlockGrid& grid, const TMeshShape& shape, TColors colors)
    : FShaped(MakeShapedSurface(grid, shape, colors)), FGrid(grid), FShape(shape), FColors(colors),
      FWidth(grid.Width()), FHeight(grid.Height()) {
    if (FShaped) {
        FZ = FShaped->LevelZ();
        return;
    }
    if (BacksApart())
        FBackColor = MostCommonColor(grid, [](int, int) { return true; });
    FLevelZ[kBottomLevel] = 0;
    FLevelZ[kPlateLevel] = shape.base;
    FLevelZ[kTopLevel] = shape.base + shape.depth;
    FBlockBottom = HasPlate() ? kPlateLevel : kBottomLevel;

    const uint64_t lattice = uint64_t(FWidth + 1) * uint64_t(FHeight + 1);
    for (TLatticeBits& bits : FCorners)
        bits.Reset(lattice);
    FDiagonal.Reset(lattice);

    // Every corner of every face is a vertex of its level; the faces are split at these below.
    EnumerateQuads([&](const TQuad& quad) {
        for (const TMeshPoint& c : quad.corner)
            FCorners[c.level].Set(LatticeIndex(c.x, c.y));
    });
    for (TLatticeBits& bits : FCorners)
        bits.BuildRanks();

    // Two blocks touching only along a vertical edge (diagonal neighbours, the other two pixels
    // empty): the edge is used by four walls. Each block keeps its own copy of the edge's end
    // corners, so that every edge of the surface has exactly two triangles.
    for (int y = 1; y < FHeight; ++y) {
        for (int x = 1; x < FWidth; ++x) {
            const bool a = grid.IsBlock(x - 1, y - 1), b = grid.IsBlock(x, y - 1),
                       c = grid.IsBlock(x - 1, y), d = grid.IsBlock(x, y);
            if (a == d && b == c && a != b)
                FDiagonal.Set(LatticeIndex(x, y));
        }
    }
    FDiagonal.BuildRanks();

    uint64_t next = 0;
    for (int level = 0; level < 3; ++level) {
        FLevelBase[level] = next;
        next += FCorners[level].Count();
    }
    for (int level = 0; level < 3; ++level) {
        FWedgeBase[level] = next;
        if (SplitLevel(level))
            next += FDiagonal.Count();
    }
    FVertexCount = next;

    // Sizes and bounds, for the writers whose headers come first.
    int minX = std::numeric_limits<int>::max(), minY = minX, maxX = -1, maxY = -1;
    int minLevel = 3, maxLevel = -1;
    struct TCounter : TMeshSink {
        std::function<void(const TMeshFace&)> count;
        void Face(const TMeshFace& face) override { count(face); }
    } counter;
    counter.count = [&](const TMeshFace& face) {
        ++FFaceCount;
        FPointCount += face.points.size();
        FTriangleCount += face.triangles.size();
        for (const TMeshPoint& p : face.points) {
            minX = std::min(minX, int(p.x)), maxX = std::max(maxX, int(p.x));
            minY = std::min(minY, int(p.y)), maxY = std::max(maxY, int(p.y));
            minLevel = std::min(minLevel, int(p.level)),
            maxLevel = std::max(maxLevel, int(p.level));
        }
    };
    ForEachFace(counter);
    if (FFaceCount) {
        FMin = Position(TMeshPoint{minX, maxY, uint8_t(minLevel), 0});
        FMax = Position(TMeshPoint{maxX, minY, uint8_t(maxLevel), 0});
    }
}

uint32_t TReliefMesh::VertexIndex(const TMeshPoint& p) const {
    if (FShaped)
        return FShaped->VertexIndex(p);
    const uint64_t i = LatticeIndex(p.x, p.y);
    if (p.wedge && SplitLevel(p.level) && FDiagonal.Test(i))
        return uint32_t(FWedgeBase[p.level] + FDiagonal.Rank(i));
    return uint32_t(FLevelBase[p.level] + FCorners[p.level].Rank(i));
}

void TReliefMesh::ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const {
    if (FShaped) {
        FShaped->ForEachVertex(visit);
        return;
    }
    const uint64_t row = uint64_t(FWidth + 1);
    for (int level = 0; level < 3; ++level) {
        FCorners[level].ForEachSet([&](uint64_t i) {
            visit(TMeshPoint{int32_t(i % row), int32_t(i / row), uint8_t(level), 0});
        });
    }
    for (int level = 0; level < 3; ++level) {
        if (!SplitLevel(level))
            continue;
        FDiagonal.ForEachSet([&](uint64_t i) {
            visit(TMeshPoint{int32_t(i % row), int32_t(i / row), uint8_t(level), 1});
        });
    }
}

int TReliefMesh::ColorSlot(const TMeshPoint& p, TColor color) const {
    const int around[4][2] = {{p.x - 1, p.y - 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x, p.y}};
    for (int k = 0; k < 4; ++k) {
        const int x = around[k][0], y = around[k][1];
        if (FGrid.IsBlock(x, y) && FGrid.ColorAt(x, y) == color)
            return k;
    }
    return kColorSlots - 1;
}

TColor TReliefMesh::SlotColor(const TMeshPoint& p, int slot) const {
    if (slot < kColorSlots - 1)
        return FGrid.ColorAt(p.x - 1 + (slot & 1), p.y - 1 + (slot >> 1));
    // Below the blocks only the back faces or the plate have colours of their own.
    if (FShaped)
        return FShapedBelow;
    return HasPlate() ? FGrid.Key() : FBackColor;
}

bool TReliefMesh::NumberShapedColorSlots() {
    FShapedSlots = false;
    if (FShape.surface != TSurfaceKind::Blocks)
        return false;
    FColorVertices.Reset(FShaped->VertexCount * kColorSlots);
    struct TSlots : TMeshSink {
        TReliefMesh& mesh;
        bool below = false, fits = true;
        TColor belowColor = 0;
        explicit TSlots(TReliefMesh& m) : mesh(m) {}
        void Face(const TMeshFace& face) override {
            if (!fits)
                return;
            for (const TMeshPoint& p : face.points) {
                const int slot = mesh.ColorSlot(p, face.color);
                if (slot == kColorSlots - 1) {
                    // One colour below the blocks, or the slots cannot tell the colours apart.
                    if (below && belowColor != face.color) {
                        fits = false;
                        return;
                    }
                    below = true;
                    belowColor = face.color;
                }
                mesh.FColorVertices.Set(uint64_t(mesh.VertexIndex(p)) * kColorSlots +
                                        uint64_t(slot));
            }
        }
    } marks(*this);
    ForEachFace(marks);
    if (!marks.fits) {
        FColorVertices.Reset(0);
        return false;
    }
    FColorVertices.BuildRanks();
    FShapedBelow = marks.belowColor;
    FShapedSlots = true;
    return true;
}

void TReliefMesh::NumberColorVertices() {
    if (FShaped && !NumberShapedColorSlots()) {
        FShapedColorIndex.clear();
        FShapedColorVertices.clear();
        // Room for them all at once: neither the map nor the list grows (and moves) on the way.
        // No more than the faces' points, which a surface of large faces has few of.
        const uint64_t bound = std::min(ShapedColorPairBound(FGrid, FShape), FShaped->PointCount);
        FShapedColorIndex.reserve(size_t(bound));
        FShapedColorVertices.reserve(size_t(bound));
        struct TNumbering : TMeshSink {
            TReliefMesh& mesh;
            explicit TNumbering(TReliefMesh& m) : mesh(m) {}
            void Face(const TMeshFace& face) override {
                for (const TMeshPoint& p : face.points) {
                    const bool added = mesh.FShapedColorIndex
                                           .try_emplace(mesh.ShapedColorKey(p, face.color),
                                                        uint32_t(mesh.FShapedColorVertices.size()))
                                           .second;
                    if (added)
                        mesh.FShapedColorVertices.emplace_back(p, face.color);
                }
            }
        } numbering(*this);
        ForEachFace(numbering);
        return;
    }
    if (FShaped)
        return;
    FColorVertices.Reset(FVertexCount * kColorSlots);
    struct TSlots : TMeshSink {
        TReliefMesh& mesh;
        explicit TSlots(TReliefMesh& m) : mesh(m) {}
        void Face(const TMeshFace& face) override {
            for (const TMeshPoint& p : face.points)
                mesh.FColorVertices.Set(mesh.ColorSlotIndex(p, face.color));
        }
    } marks(*this);
    ForEachFace(marks);
    FColorVertices.BuildRanks();
}

void TReliefMesh::ForEachColorVertex(
    const std::function<void(const TMeshPoint&, TColor)>& visit) const {
    if (ShapedColorPairs()) {
        for (const auto& [point, color] : FShapedColorVertices)
            visit(point, color);
        return;
    }
    uint64_t vertex = 0;
    ForEachVertex([&](const TMeshPoint& p) {
        for (int slot = 0; slot < kColorSlots; ++slot)
            if (FColorVertices.Test(vertex * kColorSlots + uint64_t(slot)))
                visit(p, SlotColor(p, slot));
        ++vertex;
    });
}

void TReliefMesh::ForEachFace(TMeshSink& sink) {
    if (FShaped) {
        FShaped->ForEachFace(sink);
        return;
    }
    TMeshFace face;
    EnumerateQuads([&](const TQuad& quad) {
        Triangulate(quad, face);
        sink.Face(face);
    });
}

// The faces in a fixed order: front faces (and back faces, without a plate: each after the front
// face it mirrors, or after all front faces where they merge regardless of colour), the plate's
// top, the walls by facing, the plate's underside and sides.
template <class Yield> void TReliefMesh::EnumerateQuads(Yield&& yield) {
    const uint8_t top = kTopLevel, bottom = FBlockBottom;
    auto back = [&](int x0, int y0, int x1, int y1, TColor color) {
        yield(TQuad{{{x0, y1, kBottomLevel, 0},
                     {x0, y0, kBottomLevel, 1},
                     {x1, y0, kBottomLevel, 1},
                     {x1, y1, kBottomLevel, 0}},
                    color,
                    TFaceNormal::MinusZ});
    };
    MergeTops(true, true, [&](int x0, int y0, int x1, int y1, TColor color) {
        // A corner's wedge names the row of the block it belongs to: 1 for row y, 0 for y - 1.
        yield(TQuad{{{x0, y1, top, 0}, {x1, y1, top, 0}, {x1, y0, top, 1}, {x0, y0, top, 1}},
                    color,
                    TFaceNormal::PlusZ});
        if (!HasPlate() && !BacksApart())
            back(x0, y0, x1, y1, color);
    });
    if (BacksApart())
        MergeTops(true, false, [&](int x0, int y0, int x1, int y1, TColor) {
            back(x0, y0, x1, y1, FBackColor);
        });
    if (HasPlate()) {
        MergeTops(false, true, [&](int x0, int y0, int x1, int y1, TColor color) {
            const uint8_t p = kPlateLevel;
            yield(TQuad{{{x0, y1, p, 0}, {x1, y1, p, 0}, {x1, y0, p, 0}, {x0, y0, p, 0}},
                        color,
                        TFaceNormal::PlusZ});
        });
    }
    // Along rows the line y = `line` lies between rows line - 1 and line; along columns the line
    // x = `line` between columns line - 1 and line.
    auto minusY = [&](int y, int from, int to, TColor color) {
        yield(TQuad{{{from, y, bottom, 0}, {to, y, bottom, 0}, {to, y, top, 0}, {from, y, top, 0}},
                    color,
                    TFaceNormal::MinusY});
    };
    auto plusY = [&](int y, int from, int to, TColor color) {
        yield(TQuad{{{from, y, bottom, 1}, {from, y, top, 1}, {to, y, top, 1}, {to, y, bottom, 1}},
                    color,
                    TFaceNormal::PlusY});
    };
    auto plusX = [&](int x, int from, int to, TColor color) {
        yield(TQuad{{{x, to, bottom, 0}, {x, from, bottom, 1}, {x, from, top, 1}, {x, to, top, 0}},
                    color,
                    TFaceNormal::PlusX});
    };
    auto minusX = [&](int x, int from, int to, TColor color) {
        yield(TQuad{{{x, to, bottom, 0}, {x, to, top, 0}, {x, from, top, 1}, {x, from, bottom, 1}},
                    color,
                    TFaceNormal::MinusX});
    };
    // Where two blocks meet only along a vertical edge, four walls share it, two running up it
    // and two down. In this order of facings the first two that reach such an edge always run
    // opposite ways, so that readers pairing the faces of an STL file in file order pair them
    // consistently.
    MergeWalls(true, true, minusY);
    MergeWalls(false, true, plusX);
    MergeWalls(true, false, plusY);
    MergeWalls(false, false, minusX);
    if (HasPlate()) {
        const TColor key = FGrid.Key();
        const int w = FWidth, h = FHeight;
        const uint8_t b = kBottomLevel, p = kPlateLevel;
        yield(TQuad{
            {{0, h, b, 0}, {0, 0, b, 0}, {w, 0, b, 0}, {w, h, b, 0}}, key, TFaceNormal::MinusZ});
        yield(TQuad{
            {{0, 0, b, 0}, {0, 0, p, 0}, {w, 0, p, 0}, {w, 0, b, 0}}, key, TFaceNormal::PlusY});
        yield(TQuad{
            {{0, h, b, 0}, {w, h, b, 0}, {w, h, p, 0}, {0, h, p, 0}}, key, TFaceNormal::MinusY});
        yield(TQuad{
            {{w, h, b, 0}, {w, 0, b, 0}, {w, 0, p, 0}, {w, h, p, 0}}, key, TFaceNormal::PlusX});
        yield(TQuad{
            {{0, h, b, 0}, {0, h, p, 0}, {0, 0, p, 0}, {0, 0, b, 0}}, key, TFaceNormal::MinusX});
    }
}

// Greedy rectangles over the block pixels (or the empty ones): from each pixel not yet covered,
// as far right as the colour lasts (or any colour, without `byColor`), then down as long as the
// whole run below matches.
template <class Yield> void TReliefMesh::MergeTops(bool blocks, bool byColor, Yield&& yield) {
    const int w = FWidth, h = FHeight;
    FVisited.assign((size_t(w) * size_t(h) + 63) / 64, 0);
    auto visited = [&](size_t i) { return (FVisited[i >> 6] >> (i & 63)) & 1; };
    auto inside = [&](uint32_t cell) { return bool(cell & TBlockGrid::kEmpty) != blocks; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            const uint32_t cell = FGrid.Cell(x, y);
            if (!inside(cell) || visited(at)) {
                ++x;
                continue;
            }
            auto keyOf = [&](uint32_t c) { return byColor ? KeyOf(c) : c & TBlockGrid::kEmpty; };
            const uint32_t key = keyOf(cell);
            auto matches = [&](int cx, int cy) {
                const uint32_t c = FGrid.Cell(cx, cy);
                return inside(c) && keyOf(c) == key &&
                       !visited(size_t(cy) * size_t(w) + size_t(cx));
            };
            int runEnd = x + 1;
            while (runEnd < w && matches(runEnd, y))
                ++runEnd;
            int rowEnd = y + 1;
            for (; rowEnd < h; ++rowEnd) {
                int k = x;
                while (k < runEnd && matches(k, rowEnd))
                    ++k;
                if (k < runEnd)
                    break;
            }
            for (int r = y + 1; r < rowEnd; ++r) {
                for (int k = x; k < runEnd; ++k) {
                    const size_t i = size_t(r) * size_t(w) + size_t(k);
                    FVisited[i >> 6] |= uint64_t(1) << (i & 63);
                }
            }
            yield(x, y, runEnd, rowEnd, TColor(cell & 0x00FFFFFFu));
            x = runEnd;
        }
    }
}

// The walls of one facing where a block meets an empty pixel or the picture's edge, merged along
// their line while the colour stays the same: along rows (facing -Y or +Y) or along columns
// (facing +X or -X), with the block before the line (row or column line - 1) or after it.
template <class Yield>
void TReliefMesh::MergeWalls(bool alongRow, bool blockBefore, Yield&& yield) {
    const int lines = alongRow ? FHeight : FWidth, length = alongRow ? FWidth : FHeight;
    // Whether a wall of this facing lies at `at` on the line, and its block's key.
    auto wallAt = [&](int line, int at, uint32_t& key) {
        const int bx = alongRow ? at : line - 1, by = alongRow ? line - 1 : at;
        const int ax = alongRow ? at : line, ay = alongRow ? line : at;
        const bool before = FGrid.IsBlock(bx, by), after = FGrid.IsBlock(ax, ay);
        if (before == after || before != blockBefore)
            return false;
        key = before ? KeyOf(FGrid.Cell(bx, by)) : KeyOf(FGrid.Cell(ax, ay));
        return true;
    };
    for (int line = 0; line <= lines; ++line) {
        for (int at = 0; at < length;) {
            uint32_t key = 0, next = 0;
            if (!wallAt(line, at, key)) {
                ++at;
                continue;
            }
            int end = at + 1;
            while (end < length && wallAt(line, end, next) && next == key)
                ++end;
            const int owner = blockBefore ? line - 1 : line;
            const uint32_t cell = alongRow ? FGrid.Cell(at, owner) : FGrid.Cell(owner, at);
            yield(line, at, end, TColor(cell & 0x00FFFFFFu));
            at = end;
        }
    }
}

// The corners of the face's level that lie strictly inside the edge from `from` to `to`, in
// order, with their distance along the chain in `param` (continuing from its last value).
void TReliefMesh::AppendSplits(const TMeshPoint& from, const TMeshPoint& to,
                               std::vector<TMeshPoint>& out, std::vector<double>& param) {
    const double start = param.back();
    if (from.level != to.level) { // vertical edges have no corners between their ends
        out.push_back(to);
        param.push_back(start + std::abs(FLevelZ[to.level] - FLevelZ[from.level]));
        return;
    }
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int length = std::abs(dx) + std::abs(dy); // along a row or a column
    if (length > 1) {
        const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        const int64_t step = int64_t(sy) * (FWidth + 1) + sx;
        const TLatticeBits& bits = FCorners[from.level];
        uint64_t at = LatticeIndex(from.x, from.y);
        for (int k = 1; k < length; ++k) {
            at = uint64_t(int64_t(at) + step);
            if (bits.Test(at)) {
                out.push_back(TMeshPoint{from.x + k * sx, from.y + k * sy, from.level, 0});
                param.push_back(start + k * FShape.pixelSize);
            }
        }
    }
    out.push_back(to);
    param.push_back(start + length * FShape.pixelSize);
}

// The rectangle A B C D with the split points on its edges, cut by zipping its two chains
// A..B..C and A..D..C together. Every triangle takes its points from both chains, never three
// from one side, so none is flat; there are as many triangles as points less two.
void TReliefMesh::Triangulate(const TQuad& quad, TMeshFace& face) {
    const TMeshPoint &a = quad.corner[0], &b = quad.corner[1], &c = quad.corner[2],
                     &d = quad.corner[3];
    face.color = quad.color;
    face.normal = quad.normal;
    face.points.clear();
    face.triangles.clear();

    std::vector<TMeshPoint>& chain2 = face.points;
    chain2.push_back(a);
    FParam2.assign(1, 0.0);
    AppendSplits(a, b, chain2, FParam2);
    AppendSplits(b, c, chain2, FParam2);
    FChain.clear();
    FChain.push_back(a);
    FParam1.assign(1, 0.0);
    AppendSplits(a, d, FChain, FParam1);
    AppendSplits(d, c, FChain, FParam1);

    const uint32_t n2 = uint32_t(chain2.size()), n1 = uint32_t(FChain.size());
    for (uint32_t i = 1; i + 1 < n1; ++i)
        face.points.push_back(FChain[i]);
    ZipChains(
        n2, n1, [&](uint32_t j, uint32_t i) { return FParam2[j + 1] <= FParam1[i + 1]; },
        face.triangles);
}

// The surfaces with heights.

TReliefMesh::~TReliefMesh() = default;

std::array<double, 3> TReliefMesh::ShapedPosition(const TMeshPoint& point) const {
    return FShaped->Position(point);
}
uint64_t TReliefMesh::FaceCount() const { return FShaped ? FShaped->FaceCount : FFaceCount; }
uint64_t TReliefMesh::PointCount() const { return FShaped ? FShaped->PointCount : FPointCount; }
uint64_t TReliefMesh::TriangleCount() const {
    return FShaped ? FShaped->TriangleCount : FTriangleCount;
}
uint64_t TReliefMesh::VertexCount() const { return FShaped ? FShaped->VertexCount : FVertexCount; }
std::array<double, 3> TReliefMesh::Min() const { return FShaped ? FShaped->Min : FMin; }
std::array<double, 3> TReliefMesh::Max() const { return FShaped ? FShaped->Max : FMax; }
bool TReliefMesh::HasPlate() const {
    return FShaped ? FShaped->UsesKeyColor() : FShape.base > 0;
}
