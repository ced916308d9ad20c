// The export tool's 3D model outputs, chosen by the output file's row in the table of outputs
// (.stl, .3mf, .ply, .obj, .glb, .vox): the blocks of the picture, written without drawing.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportProgress.h"
#include "outputs/OutputTable.h"

#include <QImage>

// Raises "The OBJ model's palette texture %1 would replace the picture it is made from" for an
// OBJ output whose palette file beside it is the input picture itself.
void CheckModelSparesItsPicture(const TExportOptions& options, const TOutputRow& output);

// A model wider or taller than this, in millimetres, is noted as too large for most printers.
constexpr double kPrinterBedMm = 250;

// Writes the model with the row's writer, after the notes on its sizes: what a voxel file
// rounds, or, without --fit, a model too large for most printers; raises the writers' errors
// and the length's conversion error, and the out-of-memory error before any face is found
// where the pairs of vertex and colour that a writer whose vertices carry the colours numbers
// would pass the memory limit. `heightSample` is what the heights read besides the picture
// (the height map, or the picture with its alpha; ExportHeights.h), null for the picture's own
// values.
void WriteModel(const QImage& picture, const QImage& heightSample, const TOutputRow& output,
                const TExportOptions& options, TExportProgress& progress);

// What heights add to a model's memory beyond ModelOutputBytes (ExportMemory.h): each pixel's
// level and top and the corners' vertex bits; for the smooth surface, the height field and its
// triangulation at its largest.
uint64_t ModelHeightBytes(const QImage& picture, const TExportOptions& options);
