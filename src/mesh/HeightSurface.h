// Blocks at their heights as one closed surface: the tops of one height (and colour, where the
// file keeps colours) merged into rectangles, the walls where a block stands above its neighbour,
// an empty pixel or the picture's edge merged into runs of one height range, the bottoms (or a
// plate under the whole picture), every rectangle split at the vertices lying on its edges so
// that no edge ends inside another, and the corners where two blocks meet only along an edge
// kept once per block. The volume is the blocks' own: a block of depth 0 makes no faces.
// Where the file keeps colours and there is no plate, the bottoms, which nobody sees, merge
// regardless of colour and take the colour most of the blocks with faces have.
//
// A point's level: 0 is Z = 0, 1 the plate's top, 2 + k the top of a block of level k.
#pragma once

#include "mesh/ShapedSurface.h"

#include <vector>

class THeightSurface : public TShapedSurface {
public:
    THeightSurface(const TBlockGrid& grid, const TMeshShape& shape, TReliefMesh::TColors colors);

    void ForEachFace(TMeshSink& sink) override;
    uint32_t VertexIndex(const TMeshPoint& point) const override;
    void ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const override;
    std::array<double, 3> Position(const TMeshPoint& point) const override {
        return {point.x * FShape.pixelSize, (FHeight - point.y) * FShape.pixelSize,
                FZ[point.level]};
    }
    bool UsesKeyColor() const override { return FShape.base > 0; }
    const double* LevelZ() const override { return FZ.data(); }

    // At least as many vertex and colour pairs as the faces name with colours kept (what
    // TReliefMesh::NumberColorVertices numbers), from each lattice corner's four pixels alone,
    // without finding the faces: the tops there, the levels the walls meeting there span in
    // their blocks' colours, the bottom or the plate, twice where two blocks meet only along an
    // edge; where the four pixels are one top of one colour, what a corner of their merged
    // rectangles would have.
    static uint64_t ColorVertexBound(const TBlockGrid& grid, const TMeshShape& shape);

private:
    struct TQuad {
        TMeshPoint corner[4]; // counter-clockwise seen from outside
        TColor color;
        TFaceNormal normal;
    };

    // The level of a pixel's top: the blocks' bottom for no block, or outside the picture.
    uint32_t Top(int x, int y) const {
        return FTops[size_t(y + 1) * size_t(FWidth + 2) + size_t(x + 1)];
    }
    bool Raised(int x, int y) const { return Top(x, y) != FBlockBottom; }
    uint32_t ColorKey(int x, int y) const {
        return FColors == TReliefMesh::TColors::Kept ? FGrid.ColorAt(x, y) : 0;
    }
    uint64_t LatticeIndex(int x, int y) const {
        return uint64_t(y) * uint64_t(FWidth + 1) + uint64_t(x);
    }
    // Which of a lattice corner's possible vertices a level is there: 0 (Z = 0), 1 (the plate's
    // top), or 2 + q for the top of the pixel in quadrant q (0 up-left, 1 up-right, 2 down-left,
    // 3 down-right; the first of equal tops); -1 for none.
    int SlotOf(int x, int y, uint32_t level) const;
    uint32_t LevelOfSlot(int x, int y, int slot) const;
    // Set bits of a corner's six slots, without the processor's own count (not every build
    // has it).
    static int Bits(unsigned mask) {
        static constexpr uint8_t kBits[64] = {
            0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4,
            3, 4, 4, 5, 1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5, 2, 3, 3, 4, 3, 4, 4, 5,
            3, 4, 4, 5, 4, 5, 5, 6};
        return kBits[mask & 63];
    }
    static uint64_t Rank(const std::vector<uint8_t>& bits, const std::vector<uint64_t>& ranks,
                         uint64_t i, int slot);
    static void BuildRanks(const std::vector<uint8_t>& bits, std::vector<uint64_t>& ranks);

    struct TWallKey {
        uint32_t low, high, color;
        bool operator==(const TWallKey&) const = default;
    };
    // Per column, the row below the last rectangle yielded over it: rectangles start row by row
    // and never overlap, so a pixel is covered by an earlier one exactly when its row is above.
    struct TRectangles {
        std::vector<int> coveredUntil;
        explicit TRectangles(int w) : coveredUntil(size_t(w), 0) {}
    };
    // Per column line, the run of walls of one facing that goes on down it, if any.
    struct TColumnWalls {
        struct TRun {
            bool open = false;
            int from = 0;
            TWallKey key{};
            TColor color = 0;
        };
        std::vector<TRun> runs;
        explicit TColumnWalls(int w) : runs(size_t(w) + 1) {}
    };

    template <class Yield> void EnumerateQuads(Yield&& yield);
    template <class Inside, class KeyOf, class Yield>
    void MergeRectanglesInRow(TRectangles& rectangles, int y, Inside&& inside, KeyOf&& keyOf,
                              Yield&& yield);
    bool WallAt(bool alongRow, bool blockBefore, int line, int at, TWallKey& key) const;
    template <class Yield> void MergeRowWalls(int y, bool blockBefore, Yield&& yield);
    template <class Yield>
    void MergeColumnWalls(TColumnWalls& walls, int y, bool blockBefore, Yield&& yield);
    uint64_t CountSplits(const TMeshPoint& from, const TMeshPoint& to) const;
    void AppendSplits(const TMeshPoint& from, const TMeshPoint& to, std::vector<TMeshPoint>& out,
                      std::vector<double>& param) const;
    void Triangulate(const TQuad& quad, TMeshFace& face);

    // Z of every level (0, the plate's top, then the blocks' levels) and the top of each block
    // level, the bottom for a depth of 0.
    static void LevelTops(const TMeshShape& shape, std::vector<double>& z,
                          std::vector<uint32_t>& topOfLevel);

    const TBlockGrid& FGrid;
    TMeshShape FShape;
    TReliefMesh::TColors FColors;
    int FWidth, FHeight;
    uint32_t FBlockBottom; // 1 on a plate, else 0
    bool FBacksApart;      // the bottoms merge regardless of colour, in FBackColor
    TColor FBackColor = 0;
    std::vector<double> FZ;            // Z of every level
    std::vector<uint32_t> FTopOfLevel; // a block level's top; the bottom for a depth of 0
    std::vector<uint32_t> FTops; // every pixel's top, with a border of pixels without blocks

    std::vector<uint8_t> FVertices; // per lattice corner, a bit per slot that is a vertex
    std::vector<uint8_t> FSplit;    // the vertices kept once per block (wedge 1: a second copy)
    std::vector<uint64_t> FVertexRanks, FSplitRanks;
    uint64_t FPrimaryCount = 0;

    std::vector<TMeshPoint> FChain;
    std::vector<double> FParam2, FParam1;
};
