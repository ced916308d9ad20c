// The export tool's 3D model outputs, chosen by the output file's row in the table of outputs
// (.stl, .3mf, .ply, .obj, .glb, .vox): the blocks of the picture, written without drawing.
#pragma once

#include "exporttool/ExportOptions.h"
#include "outputs/OutputTable.h"

#include <QImage>

// Writes the model with the row's writer; raises the writers' errors and the length's
// conversion error. `heightSample` is what the heights read besides the picture (the height
// map, or the picture with its alpha; ExportHeights.h), null for the picture's own values.
void WriteModel(const QImage& picture, const QImage& heightSample, const TOutputRow& output,
                const TExportOptions& options);

// What heights add to a model's memory beyond ModelOutputBytes (ExportMemory.h): each pixel's
// level and top and the corners' vertex bits; for the smooth surface, the height field and its
// triangulation at its largest.
uint64_t ModelHeightBytes(const QImage& picture, const TExportOptions& options);
