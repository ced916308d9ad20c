/*
 * Turns the tool's options into mesh options for the mesh writer, whose own test of the file name
 * decides what counts as a model.
 */
#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "mesh/MeshExport.h"

bool IsModelOutput(const TExportOptions& options) {
    return IsMeshFileName(options.Output);
}

void WriteModel(const QImage& picture, const TExportOptions& options) {
    TMeshOptions mesh;
    mesh.PixelSizeMm = options.PixelSizeMm;
    mesh.Length = StrToInt(options.Length);
    mesh.DepthMm = options.DepthMm;
    mesh.BaseMm = options.BaseMm;
    WriteMeshFile(picture, mesh, options.Output);
}
