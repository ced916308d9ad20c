#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "exporttool/ExportOutput.h"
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
    if (const std::optional<QByteArray> native = NativeOutputName(options))
        WriteMeshFileNamedByBytes(picture, mesh, *native);
    else
        WriteMeshFile(picture, mesh, options.Output);
}
