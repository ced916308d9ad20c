// The smooth surface: a height field through the pixel centres over the whole picture (the key
// pixels at the lowest height), triangulated by greedy insertion to within the shape's
// maxError of every pixel's height, closed by a wall on each side of the picture and a flat
// bottom at Z = 0. The surface's triangles take the colour of the pixel under their centre (the
// key colour where that pixel makes no block); the walls and the bottom the key colour.
//
// A point is a pixel centre: level 1 on the surface, level 0 on the bottom (on the picture's
// edge only). Where the surface comes down to Z = 0 on the edge, the two are one vertex.
#pragma once

#include "mesh/GreedyTerrain.h"
#include "mesh/ShapedSurface.h"

#include <unordered_map>
#include <vector>

class TSmoothSurface : public TShapedSurface {
public:
    TSmoothSurface(const TBlockGrid& grid, const TMeshShape& shape, TReliefMesh::TColors colors);

    void ForEachFace(TMeshSink& sink) override;
    uint32_t VertexIndex(const TMeshPoint& point) const override;
    void ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const override;
    std::array<double, 3> Position(const TMeshPoint& point) const override {
        return {(point.x + 0.5) * FShape.pixelSize, (FHeight - point.y - 0.5) * FShape.pixelSize,
                point.level ? HeightAt(point.x, point.y) : 0.0};
    }
    bool UsesKeyColor() const override { return true; }

    // The surface's height over a pixel centre, in millimetres.
    double HeightAt(int x, int y) const {
        return FShape.base + BlockLevelDepth(FShape.heights, FGrid.Level(x, y));
    }

private:
    uint64_t PixelIndex(int x, int y) const { return uint64_t(y) * uint64_t(FWidth) + uint64_t(x); }
    void Wall(const std::vector<uint32_t>& side, TFaceNormal normal, TMeshFace& face) const;
    void Bottom(TMeshFace& face) const;

    const TBlockGrid& FGrid;
    TMeshShape FShape;
    TReliefMesh::TColors FColors;
    int FWidth, FHeight;
    TGreedyTerrain FTerrain;
    std::vector<std::array<uint32_t, 3>> FTriangles;
    std::unordered_map<uint64_t, uint32_t> FSurfaceIndex; // pixel -> terrain vertex
    std::unordered_map<uint64_t, uint32_t> FBottomIndex;  // edge pixel -> vertex number
    std::vector<uint32_t> FBottomOrder;                   // terrain vertices with a bottom copy
    // The terrain's vertices on each side of the picture, in the order the bottom's edge runs:
    // the top row left to right, the right column downwards, the bottom row right to left,
    // the left column upwards, each from corner to corner.
    std::vector<uint32_t> FSides[4];
};
