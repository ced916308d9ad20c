#include "mesh/HeightSurface.h"

#include "mesh/ChainZip.h"
#include "mesh/ColorSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

THeightSurface::THeightSurface(const TBlockGrid& grid, const TMeshShape& shape,
                               TReliefMesh::TColors colors)
    : FGrid(grid), FShape(shape), FColors(colors), FWidth(grid.Width()), FHeight(grid.Height()),
      FBlockBottom(shape.base > 0 ? 1 : 0),
      FBacksApart(colors == TReliefMesh::TColors::Kept && FBlockBottom == 0) {
    LevelTops(shape, FZ, FTopOfLevel);

    FTops.assign(size_t(FWidth + 2) * size_t(FHeight + 2), FBlockBottom);
    for (int y = 0; y < FHeight; ++y) {
        uint32_t* row = FTops.data() + size_t(y + 1) * size_t(FWidth + 2) + 1;
        for (int x = 0; x < FWidth; ++x)
            if (grid.IsBlock(x, y))
                row[x] = FTopOfLevel[size_t(grid.Level(x, y))];
    }

    if (FBacksApart)
        FBackColor = MostCommonColor(grid, [&](int x, int y) { return Raised(x, y); });

    const uint64_t lattice = uint64_t(FWidth + 1) * uint64_t(FHeight + 1);
    FVertices.assign((lattice + 7) / 8 * 8, 0);
    FSplit.assign(FVertices.size(), 0);
    EnumerateQuads([&](const TQuad& quad) {
        for (const TMeshPoint& c : quad.corner)
            FVertices[LatticeIndex(c.x, c.y)] |= uint8_t(1u << SlotOf(c.x, c.y, c.level));
    });

    // Two blocks that meet only along a vertical edge, over the heights where the other two
    // pixels at that corner stand lower: four walls share the edge there. Each block keeps its
    // own copy of the vertices from just above the lower pixels' tops to the lower of the two
    // blocks' tops (and at Z = 0 too, without a plate, when the other two pixels have no block),
    // so that every edge of the surface has exactly two triangles. Only these two blocks' faces
    // touch those vertices.
    for (int y = 1; y < FHeight; ++y) {
        for (int x = 1; x < FWidth; ++x) {
            const double z[4] = {FZ[Top(x - 1, y - 1)], FZ[Top(x, y - 1)], FZ[Top(x - 1, y)],
                                 FZ[Top(x, y)]};
            for (const auto& [p, q, r, s] : {std::array<int, 4>{0, 3, 1, 2}, {1, 2, 0, 3}}) {
                const double low = std::max(z[r], z[s]), high = std::min(z[p], z[q]);
                if (!(low < high))
                    continue;
                const uint64_t i = LatticeIndex(x, y);
                for (int slot = 0; slot < 6; ++slot) {
                    if (!((FVertices[i] >> slot) & 1))
                        continue;
                    const double at = FZ[LevelOfSlot(x, y, slot)];
                    if ((at > low && at <= high) ||
                        (slot == 0 && FBlockBottom == 0 && low == FZ[0]))
                        FSplit[i] |= uint8_t(1u << slot);
                }
            }
        }
    }
    BuildRanks(FVertices, FVertexRanks);
    BuildRanks(FSplit, FSplitRanks);
    FPrimaryCount = FVertexRanks.back();
    VertexCount = FPrimaryCount + FSplitRanks.back();

    // The sizes without cutting the faces: a face has its four corners and the vertices on its
    // edges, and as many triangles as points less two; the corners bound it.
    bool any = false;
    EnumerateQuads([&](const TQuad& quad) {
        uint64_t points = 4;
        for (int k = 0; k < 4; ++k) {
            const TMeshPoint& c = quad.corner[k];
            points += CountSplits(c, quad.corner[(k + 1) % 4]);
            const auto at = Position(c);
            for (size_t a = 0; a < 3; ++a) {
                Min[a] = any ? std::min(Min[a], at[a]) : at[a];
                Max[a] = any ? std::max(Max[a], at[a]) : at[a];
            }
            any = true;
        }
        ++FaceCount;
        PointCount += points;
        TriangleCount += points - 2;
    });
}

void THeightSurface::LevelTops(const TMeshShape& shape, std::vector<double>& z,
                               std::vector<uint32_t>& topOfLevel) {
    const int levels = std::max(shape.heights.Levels, 1);
    const uint32_t bottom = shape.base > 0 ? 1 : 0;
    z.resize(size_t(levels) + 2);
    z[0] = 0;
    z[1] = shape.base;
    topOfLevel.resize(size_t(levels));
    for (int k = 0; k < levels; ++k) {
        const double depth = BlockLevelDepth(shape.heights, k);
        z[size_t(k) + 2] = shape.base + depth;
        topOfLevel[size_t(k)] = depth > 0 ? uint32_t(k) + 2 : bottom;
    }
}

uint64_t THeightSurface::ColorVertexBound(const TBlockGrid& grid, const TMeshShape& shape) {
    std::vector<double> z;
    std::vector<uint32_t> topOfLevel;
    LevelTops(shape, z, topOfLevel);
    const uint32_t bottom = shape.base > 0 ? 1 : 0;
    const int w = grid.Width(), h = grid.Height();
    struct TPixel {
        uint32_t top;
        TColor color;
        bool raised;
    };
    auto pixel = [&](int x, int y) {
        if (!grid.IsBlock(x, y))
            return TPixel{bottom, 0, false};
        const uint32_t top = topOfLevel[size_t(grid.Level(x, y))];
        return TPixel{top, grid.ColorAt(x, y), top != bottom};
    };
    uint64_t bound = 0;
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x) {
            // Up-left, up-right, down-right, down-left: neighbours in turn round the corner.
            const TPixel q[4] = {pixel(x - 1, y - 1), pixel(x, y - 1), pixel(x, y),
                                 pixel(x - 1, y)};
            bool uniform = true;
            for (int k = 1; k < 4; ++k)
                uniform = uniform && q[k].raised == q[0].raised &&
                          (!q[0].raised || (q[k].top == q[0].top && q[k].color == q[0].color));
            if (uniform) {
                // Raised: the top, and without a plate the bottom; else the plate's top, if any.
                bound += q[0].raised ? 2 - bottom : bottom;
                continue;
            }
            // The levels a vertex can have here, and the level and colour pairs of the faces.
            uint32_t levels[6] = {0, bottom};
            int levelCount = 2;
            for (const TPixel& p : q)
                if (p.raised)
                    levels[levelCount++] = p.top;
            std::pair<uint32_t, TColor> pairs[4 + 4 * 6 + 2];
            int count = 0;
            auto add = [&](uint32_t level, TColor color) {
                for (int k = 0; k < count; ++k)
                    if (pairs[k].first == level && pairs[k].second == color)
                        return;
                pairs[count++] = {level, color};
            };
            bool anyRaised = false, anyLow = false;
            for (int k = 0; k < 4; ++k) {
                const TPixel &a = q[k], &b = q[(k + 1) % 4];
                anyRaised = anyRaised || a.raised;
                anyLow = anyLow || !a.raised;
                if (a.raised)
                    add(a.top, a.color);
                if (z[a.top] == z[b.top])
                    continue;
                const TPixel& owner = z[a.top] > z[b.top] ? a : b;
                const double low = std::min(z[a.top], z[b.top]);
                for (int l = 0; l < levelCount; ++l)
                    if (z[levels[l]] >= low && z[levels[l]] <= z[owner.top])
                        add(levels[l], owner.color);
            }
            if (anyRaised && bottom == 0)
                add(0, 0); // the bottoms, in one colour
            if (anyLow && bottom == 1)
                add(1, grid.Key()); // the plate's top
            // Two blocks across the corner above the other two keep vertices of their own from
            // just above the lower tops to the lower of theirs (and at Z = 0 without a plate).
            bound += uint64_t(count);
            for (int d = 0; d < 2; ++d) {
                const double high = std::min(z[q[d].top], z[q[d + 2].top]),
                             low = std::max(z[q[d + 1].top], z[q[(d + 3) % 4].top]);
                if (!(low < high))
                    continue;
                for (int k = 0; k < count; ++k) {
                    const double at = z[pairs[k].first];
                    bound += (at > low && at <= high) ||
                             (pairs[k].first == 0 && bottom == 0 && low == z[0]);
                }
            }
        }
    }
    // The plate's underside and sides at the picture's four corners.
    return bound + (bottom == 1 ? 4 * 4 : 0);
}

int THeightSurface::SlotOf(int x, int y, uint32_t level) const {
    if (level <= 1)
        return int(level);
    for (int q = 0; q < 4; ++q)
        if (Top(x - 1 + (q & 1), y - 1 + (q >> 1)) == level)
            return 2 + q;
    return -1;
}

uint32_t THeightSurface::LevelOfSlot(int x, int y, int slot) const {
    if (slot <= 1)
        return uint32_t(slot);
    const int q = slot - 2;
    return Top(x - 1 + (q & 1), y - 1 + (q >> 1));
}

void THeightSurface::BuildRanks(const std::vector<uint8_t>& bits, std::vector<uint64_t>& ranks) {
    ranks.resize(bits.size() / 8 + 1);
    uint64_t count = 0;
    for (size_t g = 0; g < bits.size() / 8; ++g) {
        ranks[g] = count;
        uint64_t word;
        std::memcpy(&word, bits.data() + g * 8, 8);
        count += uint64_t(std::popcount(word));
    }
    ranks.back() = count;
}

uint64_t THeightSurface::Rank(const std::vector<uint8_t>& bits, const std::vector<uint64_t>& ranks,
                              uint64_t i, int slot) {
    // The corners before i's in its group of eight, and the slots below `slot` in i's.
    uint64_t below = 0;
    for (uint64_t j = i & ~uint64_t(7); j < i; ++j)
        below += uint64_t(Bits(bits[j]));
    return ranks[i >> 3] + below + uint64_t(Bits(bits[i] & ((1u << slot) - 1)));
}

uint32_t THeightSurface::VertexIndex(const TMeshPoint& p) const {
    const uint64_t i = LatticeIndex(p.x, p.y);
    const int slot = SlotOf(p.x, p.y, p.level);
    if (p.wedge && ((FSplit[i] >> slot) & 1))
        return uint32_t(FPrimaryCount + Rank(FSplit, FSplitRanks, i, slot));
    return uint32_t(Rank(FVertices, FVertexRanks, i, slot));
}

void THeightSurface::ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const {
    const uint64_t row = uint64_t(FWidth + 1), lattice = row * uint64_t(FHeight + 1);
    for (const std::vector<uint8_t>* bits : {&FVertices, &FSplit}) {
        const uint8_t wedge = bits == &FSplit ? 1 : 0;
        for (uint64_t i = 0; i < lattice; ++i) {
            for (unsigned b = (*bits)[i]; b; b &= b - 1) {
                const int x = int(i % row), y = int(i / row);
                visit(TMeshPoint{x, y, LevelOfSlot(x, y, std::countr_zero(b)), wedge});
            }
        }
    }
}

void THeightSurface::ForEachFace(TMeshSink& sink) {
    TMeshFace face;
    EnumerateQuads([&](const TQuad& quad) {
        Triangulate(quad, face);
        sink.Face(face);
    });
}

// The faces row by row, every kind interleaved, so that a face's neighbours come soon after it
// and a reader that pairs the edges as they arrive holds about a row of them open: for each row,
// the rectangles of tops and of bottoms (or the plate's top) that start in it, the walls along
// columns that end there, and the walls on the line above it; then the runs of walls along
// columns still open, the walls on the last line, and the plate's underside and sides.
template <class Yield> void THeightSurface::EnumerateQuads(Yield&& yield) {
    auto raised = [&](int x, int y) { return Raised(x, y); };
    auto lowered = [&](int x, int y) { return !Raised(x, y); };
    auto topKey = [&](int x, int y) { return uint64_t(ColorKey(x, y)) << 32 | Top(x, y); };
    auto bottomKey = [&](int x, int y) { return FBacksApart ? 0 : uint64_t(ColorKey(x, y)); };
    auto plateKey = [](int, int) { return uint64_t(0); };
    auto top = [&](int x0, int y0, int x1, int y1) {
        // A corner's wedge names the row of the block it belongs to: 1 for row y, 0 for y - 1.
        const uint32_t level = Top(x0, y0);
        yield(TQuad{{{x0, y1, level, 0}, {x1, y1, level, 0}, {x1, y0, level, 1}, {x0, y0, level, 1}},
                    FGrid.ColorAt(x0, y0),
                    TFaceNormal::PlusZ});
    };
    auto bottom = [&](int x0, int y0, int x1, int y1) {
        yield(TQuad{{{x0, y1, 0, 0}, {x0, y0, 0, 1}, {x1, y0, 0, 1}, {x1, y1, 0, 0}},
                    FBacksApart ? FBackColor : FGrid.ColorAt(x0, y0),
                    TFaceNormal::MinusZ});
    };
    auto plateTop = [&](int x0, int y0, int x1, int y1) {
        yield(TQuad{{{x0, y1, 1, 0}, {x1, y1, 1, 0}, {x1, y0, 1, 0}, {x0, y0, 1, 0}},
                    FGrid.Key(),
                    TFaceNormal::PlusZ});
    };
    // Along rows the line y = `line` lies between rows line - 1 and line; along columns the line
    // x = `line` between columns line - 1 and line. A wall runs from the lower pixel's top `low`
    // up to its block's top `high`.
    auto minusY = [&](int y, int from, int to, uint32_t low, uint32_t high, TColor color) {
        yield(TQuad{{{from, y, low, 0}, {to, y, low, 0}, {to, y, high, 0}, {from, y, high, 0}},
                    color,
                    TFaceNormal::MinusY});
    };
    auto plusY = [&](int y, int from, int to, uint32_t low, uint32_t high, TColor color) {
        yield(TQuad{{{from, y, low, 1}, {from, y, high, 1}, {to, y, high, 1}, {to, y, low, 1}},
                    color,
                    TFaceNormal::PlusY});
    };
    auto plusX = [&](int x, int from, int to, uint32_t low, uint32_t high, TColor color) {
        yield(TQuad{{{x, to, low, 0}, {x, from, low, 1}, {x, from, high, 1}, {x, to, high, 0}},
                    color,
                    TFaceNormal::PlusX});
    };
    auto minusX = [&](int x, int from, int to, uint32_t low, uint32_t high, TColor color) {
        yield(TQuad{{{x, to, low, 0}, {x, to, high, 0}, {x, from, high, 1}, {x, from, low, 1}},
                    color,
                    TFaceNormal::MinusX});
    };

    TRectangles tops(FWidth), bottoms(FWidth);
    TColumnWalls plusXWalls(FWidth), minusXWalls(FWidth);
    for (int y = 0; y < FHeight; ++y) {
        MergeRectanglesInRow(tops, y, raised, topKey, top);
        if (FBlockBottom == 0)
            MergeRectanglesInRow(bottoms, y, raised, bottomKey, bottom);
        else
            MergeRectanglesInRow(bottoms, y, lowered, plateKey, plateTop);
        // Where two blocks meet only along a vertical edge, four walls share it, and a reader
        // pairs them two by two as they come: first the column wall of the block above the line
        // with the lower block's wall along the line (facing +Y), then the upper block's (facing
        // -Y) with the lower block's column wall, which runs on below. Each pair runs both ways
        // along the edge, and joins the two blocks, whichever way round they stand.
        MergeColumnWalls(plusXWalls, y, true, plusX);
        MergeColumnWalls(minusXWalls, y, false, minusX);
        MergeRowWalls(y, false, plusY);
        MergeRowWalls(y, true, minusY);
    }
    MergeColumnWalls(plusXWalls, FHeight, true, plusX);
    MergeColumnWalls(minusXWalls, FHeight, false, minusX);
    MergeRowWalls(FHeight, false, plusY);
    MergeRowWalls(FHeight, true, minusY);
    if (FBlockBottom == 1) {
        const TColor key = FGrid.Key();
        const int w = FWidth, h = FHeight;
        const uint32_t b = 0, p = 1;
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

// Greedy rectangles over the pixels `inside` says, of one key, those that start in row y: from
// each pixel not yet covered, as far right as the key lasts, then down as long as the whole run
// below matches.
template <class Inside, class KeyOf, class Yield>
void THeightSurface::MergeRectanglesInRow(TRectangles& rectangles, int y, Inside&& inside,
                                          KeyOf&& keyOf, Yield&& yield) {
    const int w = FWidth, h = FHeight;
    std::vector<int>& coveredUntil = rectangles.coveredUntil;
    for (int x = 0; x < w;) {
        if (!inside(x, y) || coveredUntil[size_t(x)] > y) {
            ++x;
            continue;
        }
        const uint64_t key = keyOf(x, y);
        auto matches = [&](int cx, int cy) {
            return inside(cx, cy) && keyOf(cx, cy) == key && coveredUntil[size_t(cx)] <= cy;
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
        for (int k = x; k < runEnd; ++k)
            coveredUntil[size_t(k)] = rowEnd;
        yield(x, y, runEnd, rowEnd);
        x = runEnd;
    }
}

// A wall at the pixel `at` of a line, along rows (facing -Y or +Y) or along columns (facing +X
// or -X), with the higher block before the line (row or column line - 1) or after it: false
// where the two pixels' tops leave none.
bool THeightSurface::WallAt(bool alongRow, bool blockBefore, int line, int at,
                            TWallKey& key) const {
    const int bx = alongRow ? at : line - 1, by = alongRow ? line - 1 : at;
    const int ax = alongRow ? at : line, ay = alongRow ? line : at;
    const uint32_t before = Top(bx, by), after = Top(ax, ay);
    const uint32_t high = blockBefore ? before : after, low = blockBefore ? after : before;
    if (!(FZ[high] > FZ[low]))
        return false;
    key = {low, high, blockBefore ? ColorKey(bx, by) : ColorKey(ax, ay)};
    return true;
}

// The walls of one facing on the row line y, merged along it while the colour and the height
// range stay the same.
template <class Yield> void THeightSurface::MergeRowWalls(int y, bool blockBefore, Yield&& yield) {
    const int owner = blockBefore ? y - 1 : y;
    for (int at = 0; at < FWidth;) {
        TWallKey key{}, next{};
        if (!WallAt(true, blockBefore, y, at, key)) {
            ++at;
            continue;
        }
        int end = at + 1;
        while (end < FWidth && WallAt(true, blockBefore, y, end, next) && next == key)
            ++end;
        yield(y, at, end, key.low, key.high, FGrid.ColorAt(at, owner));
        at = end;
    }
}

// The walls of one facing along columns, one open run per column line: row y extends each run
// whose wall goes on with the same colour and height range, and yields the others, which end
// there (every run, at y = the picture's height). The runs are the longest ones, as a scan down
// each column line finds them.
template <class Yield>
void THeightSurface::MergeColumnWalls(TColumnWalls& walls, int y, bool blockBefore,
                                      Yield&& yield) {
    for (int line = 0; line <= FWidth; ++line) {
        TColumnWalls::TRun& run = walls.runs[size_t(line)];
        TWallKey key{};
        const bool wall = y < FHeight && WallAt(false, blockBefore, line, y, key);
        if (run.open && wall && key == run.key)
            continue;
        if (run.open)
            yield(line, run.from, y, run.key.low, run.key.high, run.color);
        run.open = wall;
        if (wall) {
            run.key = key;
            run.from = y;
            run.color = FGrid.ColorAt(blockBefore ? line - 1 : line, y);
        }
    }
}

// How many vertices lie strictly inside the edge from `from` to `to`.
uint64_t THeightSurface::CountSplits(const TMeshPoint& from, const TMeshPoint& to) const {
    uint64_t count = 0;
    if (from.x == to.x && from.y == to.y) {
        const unsigned vertices = FVertices[LatticeIndex(from.x, from.y)];
        if (Bits(vertices) <= 2)
            return 0;
        const double z0 = FZ[from.level], z1 = FZ[to.level];
        for (unsigned b = vertices; b; b &= b - 1) {
            const double z = FZ[LevelOfSlot(from.x, from.y, std::countr_zero(b))];
            count += (z - z0) * (z - z1) < 0;
        }
        return count;
    }
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int length = std::abs(dx) + std::abs(dy);
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    for (int k = 1; k < length; ++k) {
        const int x = from.x + k * sx, y = from.y + k * sy;
        const unsigned vertices = FVertices[LatticeIndex(x, y)];
        if (!vertices)
            continue;
        const int slot = SlotOf(x, y, from.level);
        count += slot >= 0 && ((vertices >> slot) & 1);
    }
    return count;
}

// The vertices that lie strictly inside the edge from `from` to `to`, in order, with their
// distance along the chain in `param` (continuing from its last value).
void THeightSurface::AppendSplits(const TMeshPoint& from, const TMeshPoint& to,
                                  std::vector<TMeshPoint>& out, std::vector<double>& param) const {
    const double start = param.back();
    if (from.x == to.x && from.y == to.y) { // vertical: the other vertices of that corner
        const double z0 = FZ[from.level], z1 = FZ[to.level];
        const uint64_t i = LatticeIndex(from.x, from.y);
        if (Bits(FVertices[i]) <= 2) { // the edge's own ends alone
            out.push_back(to);
            param.push_back(start + std::abs(z1 - z0));
            return;
        }
        const uint8_t wedge = from.wedge == to.wedge ? from.wedge : 0;
        TMeshPoint between[6];
        int count = 0;
        const size_t stride = size_t(FWidth + 2);
        const uint32_t* above = FTops.data() + size_t(from.y) * stride + size_t(from.x);
        const uint32_t levels[6] = {0, 1, above[0], above[1], above[stride], above[stride + 1]};
        for (unsigned b = FVertices[i]; b; b &= b - 1) {
            const uint32_t level = levels[std::countr_zero(b)];
            const double z = FZ[level];
            if ((z - z0) * (z - z1) < 0)
                between[count++] = TMeshPoint{from.x, from.y, level, wedge};
        }
        // At most six: by their distance from `from`.
        for (int k = 1; k < count; ++k)
            for (int j = k; j > 0 && std::abs(FZ[between[j].level] - z0) <
                                         std::abs(FZ[between[j - 1].level] - z0);
                 --j)
                std::swap(between[j], between[j - 1]);
        for (int k = 0; k < count; ++k) {
            out.push_back(between[k]);
            param.push_back(start + std::abs(FZ[between[k].level] - z0));
        }
        out.push_back(to);
        param.push_back(start + std::abs(z1 - z0));
        return;
    }
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int length = std::abs(dx) + std::abs(dy); // along a row or a column
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    for (int k = 1; k < length; ++k) {
        const int x = from.x + k * sx, y = from.y + k * sy;
        const unsigned vertices = FVertices[LatticeIndex(x, y)];
        if (!vertices)
            continue;
        const int slot = SlotOf(x, y, from.level);
        if (slot >= 0 && ((vertices >> slot) & 1)) {
            out.push_back(TMeshPoint{x, y, from.level, 0});
            param.push_back(start + k * FShape.pixelSize);
        }
    }
    out.push_back(to);
    param.push_back(start + length * FShape.pixelSize);
}

// The rectangle A B C D with the split points on its edges, cut by zipping its two chains
// A..B..C and A..D..C together: every triangle takes its points from both chains, so none is
// flat.
void THeightSurface::Triangulate(const TQuad& quad, TMeshFace& face) {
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
