#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "exporttool/ExportOutput.h"

void WriteModel(const QImage& picture, const TOutputRow& output, const TExportOptions& options) {
    TMeshOptions mesh;
    mesh.PixelSizeMm = options.PixelSizeMm;
    mesh.Length = StrToInt(options.Length);
    mesh.DepthMm = options.DepthMm;
    mesh.BaseMm = options.BaseMm;
    output.Model(TMeshModel(picture, mesh), ExportDestination(options));
}
