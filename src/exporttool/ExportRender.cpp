#include "exporttool/ExportRender.h"

#include "base/Errors.h"
#include "base/IntConversion.h"

#include "exporttool/BoxFilter.h"
#include "engine/EyeShift.h"
#include "engine/ModelCompile.h"
#include "engine/SceneDraw.h"
#include <QMatrix4x4>
#include <algorithm>

TExportRenderer::TExportRenderer(const TPlacement& placement, int antialias, bool transparent)
    : FPlacement(placement), FAntialias(std::max(1, antialias)), FTransparent(transparent) {
    if (!FContext.Create())
        throw Exception(FContext.Error());
    FTiles = PlanTiles(placement, FAntialias, FContext.LargestSize());
    if (!FContext.Resize(FTiles.TileWidth, FTiles.TileHeight))
        throw Exception(FContext.Error());
}

void TExportRenderer::Place(const TPlacement& placement) {
    Q_ASSERT(placement.Width == FPlacement.Width && placement.Height == FPlacement.Height &&
             placement.BarTop == FPlacement.BarTop);
    FPlacement = placement;
}

void TExportRenderer::Build(const QImage& picture, const TModelValues& values) {
    CompileModel(picture, values);
    if (FTransparent)
        FContext.ClearTransparent();
}

QImage TExportRenderer::Draw(const TViewState& view, const TFogValues& fog, bool perspective,
                             const QVector3D& eyeShift) {
    const int n = FAntialias;
    const TProjectionValues projection{perspective, FPlacement.ViewportWidth(),
                                       FPlacement.ViewportHeight()};
    ApplyProjection(projection);
    SetEyeShift(eyeShift.x(), eyeShift.y(), eyeShift.z());
    const TTilePlan& plan = FTiles;
    const bool whole = plan.TilesAcross() == 1 && plan.TilesDown() == 1;
    // The supersampled viewport in the frame's pixels, from the client area's top-left. In the
    // program's placement its lower-left corner is the client area's, below the drawing area:
    // its top lies the frame's height above the client area's top row. The fit's lies where the
    // fit put it.
    const int viewportLeft = FPlacement.ViewportX() * n, viewportTop = FPlacement.ViewportTop() * n;
    const TProjectionValues supersampled{perspective, FPlacement.ViewportWidth() * n,
                                         FPlacement.ViewportHeight() * n};
    // The tiles' rows of the drawing area; a tile of the control bar's alone is not drawn.
    auto forEachTile = [&](auto&& drawTile) {
        for (int top = plan.FirstRow; top < plan.EndRow; top += plan.TileHeight)
            for (int left = 0; left < plan.Columns; left += plan.TileWidth) {
                const int first = std::max(top, plan.AreaTop) - top;
                const int width = std::min(plan.TileWidth, plan.Columns - left);
                const int height = std::min(plan.TileHeight, plan.EndRow - top) - first;
                if (height > 0 && !drawTile(left, top, first, width, height))
                    return;
            }
    };
    // Each tile sees the viewport moved by the tile's corner, where GL takes it so. A viewport
    // larger than GL's largest, or with its corner beyond GL's bounds, which GL would narrow or
    // move, is drawn by the projection instead: each tile's viewport the tile itself and the
    // projection narrowed to the tile's part of the whole.
    bool moveViewport = true;
    forEachTile([&](int left, int top, int, int, int) {
        moveViewport =
            FContext.ViewportFits(viewportLeft - left, viewportTop - top,
                                  supersampled.ViewportWidth, supersampled.ViewportHeight);
        return moveViewport;
    });
    if (!moveViewport)
        FContext.ApplyViewport(0, 0, plan.TileWidth, plan.TileHeight);

    QImage frame;
    if (!whole || n > 1) {
        frame = QImage(FPlacement.Width, FPlacement.Height,
                       FTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (frame.isNull())
            throw EOutOfMemory(Messages::OutOfMemory());
    }
    forEachTile([&](int left, int top, int first, int width, int height) {
        if (moveViewport)
            FContext.ApplyViewport(viewportLeft - left, viewportTop - top,
                                   supersampled.ViewportWidth, supersampled.ViewportHeight);
        else
            ApplyProjectionPart(supersampled, left - viewportLeft, top - viewportTop,
                                plan.TileWidth, plan.TileHeight);
        DrawFrame(view, fog);
        if (whole && n == 1) {
            frame = FContext.ReadPixels(0, first, width, height);
            if (frame.isNull())
                throw EOutOfMemory(Messages::OutOfMemory());
            return false;
        }
        // One buffer for every tile and frame: a fresh one would cost a page fault a page.
        if (FTile.isNull()) {
            FTile = QImage(plan.TileWidth, plan.TileHeight,
                           FTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            if (FTile.isNull())
                throw EOutOfMemory(Messages::OutOfMemory());
        }
        FContext.ReadPixels(0, first, width, height, FTile);
        BoxFilterInto(FTile, QRect(0, 0, width, height), n, FTransparent, frame,
                      QPoint(left / n, (top + first - plan.AreaTop) / n));
        return true;
    });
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
