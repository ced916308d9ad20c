// The tests' checks of a model read back: the solid the blocks of a picture make, and whether
// a mesh is its closed, outward surface in its colours.
#pragma once

#include "mesh/MeshReaders.h"

#include <QImage>
#include <string>
#include <vector>

// Pictures drawn as text: '.' is white, the key colour of every picture whose first character is
// '.'; other letters are colours.
QRgb ColorOfLetter(char c);
QImage Picture(const std::vector<std::string>& rows);

struct TSolid {
    QImage picture; // its colour values are read as the blocks' colours
    double pixel, depth, base;
    // Blocks at their heights: a depth per pixel, row by row; none: `depth` for every block.
    std::vector<double> depths = {};
    int Width() const { return picture.width(); }
    int Height() const { return picture.height(); }
    double DepthAt(int column, int row) const {
        return depths.empty() ? depth : depths[size_t(row) * size_t(Width()) + size_t(column)];
    }
    // The colour (0xRRGGBB) of the solid at a point, or -1 outside it.
    long ColorAt(const std::array<double, 3>& p) const;
    double Volume() const;
    // The colour of the back faces (without a plate): the most common colour of the blocks
    // deeper than 0, of those as common the one lowest as 0xBBGGRR.
    uint32_t BackColor() const;
};

// How a format's triangles share their vertices: not at all, all of them (the colours belong to
// the triangles), or within a region of one colour (the colours belong to the vertices).
enum class TVertexSharing { None, All, WithinColor };

// Closed (every edge matched by its reverse; with all vertices shared, every edge in exactly two
// triangles; with vertices shared within a colour, every edge in two triangles but where the
// colour changes), wound outwards, without flat triangles, of the solid's volume, every triangle
// on the solid's surface in the colour of the block beneath it, and the back faces in the back
// colour. The volume is exact where every corner is exact in the file's numbers (binary
// fractions in STL's floats); `volumeTolerance` is relative.
void CheckSolid(const TReadMesh& mesh, const TSolid& solid, TVertexSharing sharing,
                double volumeTolerance = 1e-12);
