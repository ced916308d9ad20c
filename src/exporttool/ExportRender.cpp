#include "exporttool/ExportRender.h"

#include "base/Errors.h"
#include "base/IntConversion.h"
#include "render/ModelCompile.h"
#include "render/SceneDraw.h"

TExportRenderer::TExportRenderer(const TPlacement& placement) : FPlacement(placement) {
    if (!FContext.Create() || !FContext.Resize(placement.Width, placement.Height))
        throw Exception(FContext.Error());
}

void TExportRenderer::Build(const QImage& picture, const TModelValues& values) {
    CompileModel(picture, values);
}

QImage TExportRenderer::Draw(const TViewState& view, const TFogValues& fog, bool perspective) {
    const TProjectionValues projection{perspective, FPlacement.ViewportWidth(),
                                       FPlacement.ViewportHeight()};
    ApplyProjection(projection);
    // The viewport's lower-left corner is the client area's, below the drawing area.
    FContext.ApplyViewport(FPlacement.ViewportX(), FPlacement.ViewportY(),
                           FPlacement.ViewportWidth(), FPlacement.ViewportHeight());
    DrawFrame(view, fog);
    return FContext.ReadPixels();
}

TModelValues ExportModelValues(const TExportOptions& options) {
    return TModelValues{StrToInt(options.Length), options.Shade, options.Background};
}

TFogValues ExportFogValues(const TExportOptions& options) {
    TFogValues fog;
    fog.Enabled = options.FogDensity != QLatin1String("0");
    fog.Mode = options.FogMode;
    fog.Color = options.FogColor;
    if (fog.Enabled)
        fog.Density = StrToInt(options.FogDensity);
    return fog;
}

TViewState TurntableView(const TViewState& start, TTurnAxis axis, int frame, int frames) {
    TViewState view = start;
    const float turn = float(36.0 * frame / frames);
    switch (axis) {
    case TTurnAxis::X:
        view.AngleX += turn;
        break;
    case TTurnAxis::Y:
        view.AngleY += turn;
        break;
    case TTurnAxis::Z:
        view.AngleZ += turn;
        break;
    }
    return view;
}
