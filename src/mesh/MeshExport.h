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
};

// The model of a picture: raises the options' errors (pixel size, depth, base) and, for a
// picture without blocks and without a base, "The picture has no blocks: ...".
class TMeshModel {
public:
    TMeshModel(const QImage& picture, const TMeshOptions& options);

    const TMeshShape Shape;
    const TBlockGrid Grid;
};
