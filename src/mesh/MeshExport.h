// 3D model files of the relief: the blocks of a picture (every pixel whose colour differs from
// the top-left pixel's) with the shape the options give them, ready for the writers of
// MeshWriters.h (STL, 3MF, PLY, OBJ with MTL, binary glTF, MagicaVoxel VOX). Which writer a file
// name asks for is the table of outputs' business (outputs/OutputTable.h).
#pragma once

#include "mesh/BlockGrid.h"
#include "mesh/ReliefMesh.h"

#include <QImage>
#include <cstdint>
#include <optional>

struct TMeshOptions {
    double PixelSizeMm = 1;        // the side of one block
    int32_t Length = 50;           // the depth in pixel widths, as the window's length
    std::optional<double> DepthMm; // the depth in millimetres, in place of the length
    double BaseMm = 0;             // a plate under the whole picture; 0 for none
    // The model scaled as a whole (pixel size, depth and base alike) so that its longest side in
    // the picture's plane is this many millimetres.
    std::optional<double> FitMm;
};

// The model of a picture: raises the options' errors (pixel size, depth, base, the size to fit)
// and, for a picture without blocks and without a base, "The picture has no blocks: ...".
class TMeshModel {
public:
    TMeshModel(const QImage& picture, const TMeshOptions& options);

    const TBlockGrid Grid;
    // The model's extent in the picture's plane, in pixels: the blocks' (the whole picture's,
    // with a plate).
    const int Columns, Rows;
    const TMeshShape Shape;

    double WidthMm() const { return Columns * Shape.pixelSize; }
    double HeightMm() const { return Rows * Shape.pixelSize; }
};
