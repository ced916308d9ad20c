// The export tool's 3D model outputs, chosen by the output file's extension (.stl, .3mf, .ply,
// .obj, .glb, .vox): the blocks of the picture, written without drawing.
#pragma once

#include "exporttool/ExportOptions.h"

#include <QImage>
#include <QString>

bool IsModelOutput(const TExportOptions& options);
// Writes the model; raises the writers' errors and the length's conversion error.
void WriteModel(const QImage& picture, const TExportOptions& options);
