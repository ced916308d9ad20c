#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "exporttool/ExportOutput.h"

void WriteModel(const QImage& picture, const QImage& heightSample, const TOutputRow& output,
                const TExportOptions& options) {
    TMeshOptions mesh;
    mesh.PixelSizeMm = options.PixelSizeMm;
    mesh.Length = StrToInt(options.Length);
    mesh.DepthMm = options.DepthMm;
    mesh.BaseMm = options.BaseMm;
    mesh.HeightFrom = options.HeightFrom;
    mesh.HeightMm = options.HeightRange;
    mesh.Levels = options.Levels;
    mesh.Invert = options.Invert;
    mesh.HeightPicture = heightSample;
    mesh.Surface = options.Smooth ? TSurfaceKind::Smooth : TSurfaceKind::Blocks;
    if (options.MaxErrorMm)
        mesh.MaxErrorMm = *options.MaxErrorMm;
    output.Model(TMeshModel(picture, mesh), ExportDestination(options));
}
