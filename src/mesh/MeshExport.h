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
#include <utility>

struct TMeshOptions {
    double PixelSizeMm = 1;        // the side of one block
    int32_t Length = 50;           // the depth in pixel widths, as the window's length
    std::optional<double> DepthMm; // the depth in millimetres, in place of the length
    double BaseMm = 0;             // a plate under the whole picture; 0 for none
    // The model scaled as a whole (pixel size, depth, plate and heights alike) so that its
    // longest side in the picture's plane is this many millimetres.
    std::optional<double> FitMm;

    // Heights (engine/blocks/BlockHeights.h): None keeps every block at the one depth.
    THeightSource HeightFrom = THeightSource::None;
    // MIN and MAX in millimetres; none: a tenth of the depth, and the depth.
    std::optional<std::pair<double, double>> HeightMm;
    int Levels = THeightRule::kDefaultLevels;
    bool Invert = false;
    // The height map (Map), or the picture with its transparency (Alpha); none: the picture.
    QImage HeightPicture;
    TSurfaceKind Surface = TSurfaceKind::Blocks;
    double MaxErrorMm = 0.1; // the smooth surface's bound
};

// The model of a picture: raises the options' errors (pixel size, depth, base, the size to fit,
// heights, the smooth surface's bound) and, for blocks of a picture without blocks and without a base, "The
// picture has no blocks: ...".
class TMeshModel {
public:
    TMeshModel(const QImage& picture, const TMeshOptions& options);

    const TBlockGrid Grid;
    // The model's extent in the picture's plane, in pixels: the blocks' (the whole picture's,
    // with a plate or the smooth surface).
    const int Columns, Rows;
    const TMeshShape Shape;

    double WidthMm() const { return Columns * Shape.pixelSize; }
    double HeightMm() const { return Rows * Shape.pixelSize; }

    // The most memory a writer whose vertices carry the colours (PLY, binary glTF) takes to
    // number the vertex and colour pairs, found before any face is (0 for blocks of one depth).
    uint64_t ColorNumberingBytes() const;
};
