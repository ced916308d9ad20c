// The closed surface of a relief's blocks, as model files need it: coplanar faces merged into
// rectangles (per colour, or regardless of colour where the file has none; the back faces, which
// lie on the plate side where nobody sees them, always regardless of colour, in the colour most
// blocks have: the lowest colour value of those as common), faces between touching blocks left
// out, an optional plate under the whole picture, every rectangle split at the corners of its
// neighbours that lie on its edges (so no edge ends inside another, and every edge is matched by
// its reverse), and cut into triangles wound counter-clockwise from outside.
//
// Model coordinates: the picture lies upright in the X-Y plane seen from +Z (column x at X = x,
// row y at Y = height - y, in pixel sizes), its front faces on top, the plate at the bottom.
//
// Blocks of one depth are built here; blocks at their heights (HeightSurface.h) and the smooth
// surface (SmoothSurface.h) by surfaces of their own behind the same face.
#pragma once

#include "base/ColorValue.h"
#include "engine/blocks/BlockHeights.h"
#include "mesh/BlockGrid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// A corner of the picture's pixel lattice (x right, y down, 0 to width or height) at one of the
// model's heights. `wedge` tells apart the two blocks that meet at a corner only along an edge.
// The surfaces with heights number their levels in their own way (HeightSurface.h,
// SmoothSurface.h).
struct TMeshPoint {
    int32_t x = 0, y = 0;
    uint32_t level = 0; // kBottomLevel, kPlateLevel or kTopLevel
    uint8_t wedge = 0;  // 1 for a face of the block in row y, 0 for the block in row y - 1
};

constexpr uint8_t kBottomLevel = 0; // Z = 0: the plate's underside, or the blocks' back faces
constexpr uint8_t kPlateLevel = 1;  // Z = base: the plate's top (only with a plate)
constexpr uint8_t kTopLevel = 2;    // Z = base + depth: the blocks' front faces

// Slanted: a face of the smooth surface, whose normal is its triangle's own.
enum class TFaceNormal : uint8_t { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ, Slanted };

// One merged rectangle: its boundary points (corners and the split points on its edges) and its
// triangles as indices into them.
struct TMeshFace {
    std::vector<TMeshPoint> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    TColor color = 0;
    TFaceNormal normal = TFaceNormal::PlusZ;
};

class TMeshSink {
public:
    virtual ~TMeshSink() = default;
    virtual void Face(const TMeshFace& face) = 0;
};

enum class TSurfaceKind : uint8_t {
    Blocks, // a block per pixel
    Smooth, // a height field through the pixel centres (SmoothSurface.h)
};

// Sizes in millimetres: all greater than 0 but the base, which is 0 for no plate.
struct TMeshShape {
    double pixelSize = 1;
    double depth = 50;
    double base = 0;
    // With a height rule on, a block of level k is heights.LevelDepth(k) deep (its Min and Max in
    // millimetres) in place of `depth`.
    THeightRule heights;
    TSurfaceKind surface = TSurfaceKind::Blocks;
    double maxError = 0.1; // the smooth surface strays at most this far from a pixel's height
};

class TShapedSurface;

class TReliefMesh {
public:
    enum class TColors { Kept, Ignored };

    // Finds the faces once, to know their corners and sizes; writers then walk them.
    TReliefMesh(const TBlockGrid& grid, const TMeshShape& shape, TColors colors);
    ~TReliefMesh();

    // Emits every face, always the same ones in the same order.
    void ForEachFace(TMeshSink& sink);

    uint64_t FaceCount() const;
    uint64_t PointCount() const; // boundary points over all faces
    uint64_t TriangleCount() const;

    // Shared vertices: every corner used by a face once, and twice where two blocks meet only
    // along an edge, so that each edge belongs to exactly two triangles. Numbered from 0 in the
    // order of ForEachVertex.
    uint64_t VertexCount() const;
    uint32_t VertexIndex(const TMeshPoint& point) const;
    void ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const;

    // Vertices shared within a colour region, for the files whose colours are the vertices':
    // a shared vertex once for each colour of the faces that use it, so that faces of one colour
    // share their edges and the surface splits only where colours meet. NumberColorVertices
    // walks the faces once to find them; then the others hold, numbered from 0 in the order of
    // ForEachColorVertex.
    void NumberColorVertices();
    uint64_t ColorVertexCount() const {
        return ShapedColorPairs() ? FShapedColorVertices.size() : FColorVertices.Count();
    }
    uint32_t ColorVertexIndex(const TMeshPoint& point, TColor color) const {
        if (ShapedColorPairs())
            return FShapedColorIndex.at(ShapedColorKey(point, color));
        return uint32_t(FColorVertices.Rank(ColorSlotIndex(point, color)));
    }
    void ForEachColorVertex(const std::function<void(const TMeshPoint&, TColor)>& visit) const;

    // Model coordinates in millimetres.
    std::array<double, 3> Position(const TMeshPoint& point) const {
        if (!FZ)
            return ShapedPosition(point);
        return {point.x * FShape.pixelSize, (FHeight - point.y) * FShape.pixelSize,
                FZ[point.level]};
    }
    std::array<double, 3> Min() const;
    std::array<double, 3> Max() const;
    // Whether some face has the key colour (the plate's; the smooth surface's walls and bottom).
    bool HasPlate() const;

private:
    struct TQuad {
        TMeshPoint corner[4]; // counter-clockwise seen from outside
        TColor color;
        TFaceNormal normal;
    };

    // One bit per lattice corner, with counts for numbering the set ones.
    class TLatticeBits {
    public:
        void Reset(uint64_t size) { FWords.assign((size + 63) / 64, 0); }
        void Set(uint64_t i) { FWords[i >> 6] |= uint64_t(1) << (i & 63); }
        bool Test(uint64_t i) const { return (FWords[i >> 6] >> (i & 63)) & 1; }
        void BuildRanks();
        uint64_t Rank(uint64_t i) const;
        uint64_t Count() const { return FCount; }
        void ForEachSet(const std::function<void(uint64_t)>& visit) const;

    private:
        std::vector<uint64_t> FWords;
        std::vector<uint64_t> FRanks;
        uint64_t FCount = 0;
    };

    template <class Yield> void EnumerateQuads(Yield&& yield);
    template <class Yield> void MergeTops(bool blocks, bool byColor, Yield&& yield);
    template <class Yield> void MergeWalls(bool alongRow, bool blockBefore, Yield&& yield);
    void Triangulate(const TQuad& quad, TMeshFace& face);
    std::array<double, 3> ShapedPosition(const TMeshPoint& point) const;
    void AppendSplits(const TMeshPoint& from, const TMeshPoint& to, std::vector<TMeshPoint>& out,
                      std::vector<double>& param);
    uint64_t LatticeIndex(int x, int y) const {
        return uint64_t(y) * uint64_t(FWidth + 1) + uint64_t(x);
    }
    uint32_t KeyOf(uint32_t cell) const {
        return FColors == TColors::Kept ? cell : (cell & TBlockGrid::kEmpty);
    }
    bool SplitLevel(int level) const {
        return level == kTopLevel || (level == kBottomLevel && !HasPlate());
    }
    // Whether the back faces merge apart from the front faces, regardless of colour.
    bool BacksApart() const { return FColors == TColors::Kept && !HasPlate(); }

    // A colour at a corner is one of the (up to four) blocks around it, the first of them in
    // that colour, or else the level's own colour (the back faces' or the plate's): five slots
    // per shared vertex.
    static constexpr int kColorSlots = 5;
    int ColorSlot(const TMeshPoint& p, TColor color) const;
    TColor SlotColor(const TMeshPoint& p, int slot) const;
    uint64_t ColorSlotIndex(const TMeshPoint& p, TColor color) const {
        return uint64_t(VertexIndex(p)) * kColorSlots + uint64_t(ColorSlot(p, color));
    }

    // Blocks at their heights, or the smooth surface: every call goes there.
    std::unique_ptr<TShapedSurface> FShaped;

    const TBlockGrid& FGrid;
    TMeshShape FShape;
    TColors FColors;
    int FWidth, FHeight;
    double FLevelZ[3];
    // The Z of each level for the lattice corners' positions: FLevelZ, the heights' levels, or
    // none for the smooth surface, which places its points itself.
    const double* FZ = FLevelZ;
    uint8_t FBlockBottom;

    TLatticeBits FCorners[3];
    TLatticeBits FDiagonal;      // lattice corners where two blocks meet only along an edge
    TLatticeBits FColorVertices; // by shared vertex and colour slot
    // Blocks at their heights name at each corner only the colours of the blocks around it and
    // one colour below them (the bottoms' or the plate's), so their pairs of vertex and colour
    // are the slots' bits as the plain blocks' are. The smooth surface's triangles take colours
    // from blocks that need not touch their corners: its pairs are numbered as the faces first
    // name them, through a map.
    bool NumberShapedColorSlots();
    bool ShapedColorPairs() const { return FShaped && !FShapedSlots; }
    bool FShapedSlots = false;
    TColor FShapedBelow = 0; // the one colour of the slot below the blocks, with slots
    uint64_t ShapedColorKey(const TMeshPoint& p, TColor color) const {
        return uint64_t(VertexIndex(p)) << 32 | uint64_t(color);
    }
    std::unordered_map<uint64_t, uint32_t> FShapedColorIndex;
    std::vector<std::pair<TMeshPoint, TColor>> FShapedColorVertices;
    TColor FBackColor = 0; // with colours kept and no plate
    uint64_t FLevelBase[3] = {}, FWedgeBase[3] = {};
    std::vector<uint64_t> FVisited;

    uint64_t FFaceCount = 0, FPointCount = 0, FTriangleCount = 0, FVertexCount = 0;
    std::array<double, 3> FMin{}, FMax{};

    // Scratch of Triangulate.
    std::vector<TMeshPoint> FChain;
    std::vector<double> FParam2, FParam1;
};
