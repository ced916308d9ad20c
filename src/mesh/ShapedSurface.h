// The face that the surfaces other than blocks of one depth show to TReliefMesh, which the
// writers call: blocks at their heights (HeightSurface.h) and the smooth surface
// (SmoothSurface.h). The meaning of a point's level is each surface's own.
#pragma once

#include "mesh/ReliefMesh.h"

#include <algorithm>

class TShapedSurface {
public:
    virtual ~TShapedSurface() = default;

    // Every face, always the same ones in the same order.
    virtual void ForEachFace(TMeshSink& sink) = 0;
    // Shared vertices, numbered from 0 in the order of ForEachVertex.
    virtual uint32_t VertexIndex(const TMeshPoint& point) const = 0;
    virtual void ForEachVertex(const std::function<void(const TMeshPoint&)>& visit) const = 0;
    // Model coordinates in millimetres.
    virtual std::array<double, 3> Position(const TMeshPoint& point) const = 0;
    // Whether some face has the key colour.
    virtual bool UsesKeyColor() const = 0;
    // Where points are lattice corners (column x at X = x, row y at Y = height - y, in pixel
    // sizes): the Z of each level, which positions them without a call here. Null otherwise.
    virtual const double* LevelZ() const { return nullptr; }

    uint64_t FaceCount = 0, PointCount = 0, TriangleCount = 0, VertexCount = 0;
    std::array<double, 3> Min{}, Max{};

protected:
    // Counts the faces and their bounds by walking them once: `surface` is the caller itself,
    // whose Position is called directly.
    template <class Surface> static void MeasureFaces(Surface& surface);
};

template <class Surface> void TShapedSurface::MeasureFaces(Surface& surface) {
    std::array<double, 3> low{}, high{};
    bool any = false;
    struct TCounter : TMeshSink {
        Surface& surface;
        std::array<double, 3>&low, &high;
        bool& any;
        TCounter(Surface& s, std::array<double, 3>& l, std::array<double, 3>& h, bool& a)
            : surface(s), low(l), high(h), any(a) {}
        void Face(const TMeshFace& face) override {
            ++surface.FaceCount;
            surface.PointCount += face.points.size();
            surface.TriangleCount += face.triangles.size();
            for (const TMeshPoint& p : face.points) {
                const auto at = surface.Surface::Position(p);
                for (size_t c = 0; c < 3; ++c) {
                    low[c] = any ? std::min(low[c], at[c]) : at[c];
                    high[c] = any ? std::max(high[c], at[c]) : at[c];
                }
                any = true;
            }
        }
    } counter(surface, low, high, any);
    surface.Surface::ForEachFace(counter);
    surface.Min = low;
    surface.Max = high;
}

// The vertex and colour pairs that TReliefMesh::NumberColorVertices numbers for the surface the
// shape asks for, reckoned from the blocks without finding the faces: the most room it reserves
// (at least as many for blocks at their heights; for the smooth surface, as many as a photo's
// finest surface names). 0 for blocks of one depth, whose pairs are bits beside the corners.
uint64_t ShapedColorPairBound(const TBlockGrid& grid, const TMeshShape& shape);
// The most memory the numbering takes then: for blocks at their heights the pairs' bits and
// their ranks, for the smooth surface the pairs in their hash map and their list.
uint64_t ShapedColorNumberingBytes(const TBlockGrid& grid, const TMeshShape& shape);

// The surface the shape asks for; none for blocks of one depth.
std::unique_ptr<TShapedSurface> MakeShapedSurface(const TBlockGrid& grid, const TMeshShape& shape,
                                                  TReliefMesh::TColors colors);
