#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "exporttool/ExportOutput.h"

#include <algorithm>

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

uint64_t ModelHeightBytes(const QImage& picture, const TExportOptions& options) {
    if (options.HeightFrom == THeightSource::None)
        return 0;
    const uint64_t pixels =
        uint64_t(std::max(picture.width(), 0)) * uint64_t(std::max(picture.height(), 0));
    // The smooth surface at its worst, a vertex at every pixel (a bound of 0 on a photo): the
    // heights as numbers, the triangles, their neighbours and the queue by error.
    return pixels * (options.Smooth ? 160 : 10);
}
