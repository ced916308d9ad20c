#include "exporttool/ExportRender.h"

#include "base/Errors.h"
#include "base/IntConversion.h"

#include "engine/EyeShift.h"
#include "engine/ModelCompile.h"
#include "engine/SceneDraw.h"
#include <QMatrix4x4>
#include <algorithm>

TExportRenderer::TExportRenderer(const TPlacement& placement) : FPlacement(placement) {
    if (!FContext.Create() || !FContext.Resize(placement.Width, placement.Height))
        throw Exception(FContext.Error());
}

void TExportRenderer::Build(const QImage& picture, const TModelValues& values) {
    CompileModel(picture, values);
}

QImage TExportRenderer::Draw(const TViewState& view, const TFogValues& fog, bool perspective,
                             const QVector3D& eyeShift) {
    const TProjectionValues projection{perspective, FPlacement.ViewportWidth(),
                                       FPlacement.ViewportHeight()};
    ApplyProjection(projection);
    // The viewport's lower-left corner is the client area's, below the drawing area.
    FContext.ApplyViewport(FPlacement.ViewportX(), FPlacement.ViewportY(),
                           FPlacement.ViewportWidth(), FPlacement.ViewportHeight());
    SetEyeShift(eyeShift.x(), eyeShift.y(), eyeShift.z());
    DrawFrame(view, fog);
    QImage frame = FContext.ReadPixels();
    if (frame.isNull())
        throw EOutOfMemory(Messages::OutOfMemory());
    return frame;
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

namespace {
// The turn a frame gives a vector: about Z first, then Y, then X, each angle in units of 10
// degrees, as the frame composes them.
QVector3D Turned(const TViewState& view, QVector3D v) {
    auto turn = [](float units, const QVector3D& axis, const QVector3D& u) {
        QMatrix4x4 m;
        m.rotate(units * 10.0f, axis);
        return m.map(u);
    };
    v = turn(view.AngleZ, QVector3D(0, 0, 1), v);
    v = turn(view.AngleY, QVector3D(0, 1, 0), v);
    return turn(view.AngleX, QVector3D(1, 0, 0), v);
}
} // namespace

QVector3D TurntableEyeShift(const TViewState& start, const TViewState& view,
                            const QVector3D& pivot) {
    // The frame shows S R v (then the offset and the fixed transform); turning about the pivot
    // instead shows S (R0 c + R (v - c)), which differs by S (R0 c - R c). The fixed transform's
    // half turns keep x and reverse y and z, and carry that difference into eye space.
    const QVector3D moved = view.Scale * (Turned(start, pivot) - Turned(view, pivot));
    return QVector3D(moved.x(), -moved.y(), -moved.z());
}

QVector3D ReliefCentre(const QImage& picture, int32_t length) {
    return QVector3D(float(picture.width() / 20.0), float(picture.height() / 20.0),
                     float(-double(length) / 20.0));
}

QVector3D ReliefCentre(const QImage& picture, const TModelValues& model) {
    if (!model.Heights.On())
        return ReliefCentre(picture, model.Length);
    // The blocks reach from z = 0 to z = -depth / 10, the depths from MIN to MAX.
    const double a = -model.Heights.Min / 10.0, b = -model.Heights.Max / 10.0;
    const double low = std::min({0.0, a, b}), high = std::max({0.0, a, b});
    return QVector3D(float(picture.width() / 20.0), float(picture.height() / 20.0),
                     float((low + high) / 2.0));
}
