// The face that the surfaces other than blocks of one depth show to TReliefMesh, which the
// writers call: blocks at their heights (HeightSurface.h) and the smooth surface
// (SmoothSurface.h). The meaning of a point's level is each surface's own.
#pragma once

#include "mesh/ReliefMesh.h"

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

    uint64_t FaceCount = 0, PointCount = 0, TriangleCount = 0, VertexCount = 0;
    std::array<double, 3> Min{}, Max{};

protected:
    // Counts the faces and their bounds by walking them once.
    void Measure();
};

// The surface the shape asks for; none for blocks of one depth.
std::unique_ptr<TShapedSurface> MakeShapedSurface(const TBlockGrid& grid, const TMeshShape& shape,
                                                  TReliefMesh::TColors colors);
