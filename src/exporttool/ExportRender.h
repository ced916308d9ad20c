// The export tool's renderer: the relief engine in a headless GL context, with the viewport
// placed as the program's window places it. The frame is drawn as the window's buffer holds it,
// from the client area's top row, so that a still at antialias 1 has the window's own pixels;
// with antialias N it is drawn N times as large each way and each N x N square of pixels
// averaged into one. A frame larger than the GL's largest buffer, or than the tile the memory
// allows, is drawn in tiles of whole squares. A viewport that GL would narrow (larger than its
// largest, or its corner beyond its bounds) is drawn with each tile's viewport the tile itself
// and the projection narrowed to the tile's part of the whole.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportTiles.h"
#include "engine/HeadlessContext.h"
#include "engine/SceneValues.h"

#include <QImage>
#include <QVector3D>

class TExportRenderer {
public:
    // Makes the context and the drawing area; raises Exception when GL cannot be had.
    // `transparent`: the background's pixels come out with alpha 0.
    explicit TExportRenderer(const TPlacement& placement, int antialias = 1,
                             bool transparent = false);

    // Places the viewport of the frames to come; the drawing area keeps the size it was made
    // with, which `placement` shares.
    void Place(const TPlacement& placement);

    // Compiles the picture into the model, as a build of the program does.
    void Build(const QImage& picture, const TModelValues& values);

    // Draws one frame and reads the drawing area back (top-left origin; RGB32, or ARGB32 with
    // straight alpha when transparent). `eyeShift` moves the scene as seen (TurntableEyeShift);
    // zero for the program's own frames.
    QImage Draw(const TViewState& view, const TFogValues& fog, bool perspective,
                const QVector3D& eyeShift = QVector3D());

private:
    TPlacement FPlacement;
    int FAntialias;
    bool FTransparent;
    THeadlessContext FContext;
    TTilePlan FTiles;
    QImage FTile; // a supersampled tile read back
};

// The model values and the fog that the options name. The length and the fog density are
// texts converted as the program converts them ("'%s' is not a valid integer value").
TModelValues ExportModelValues(const TExportOptions& options);
TFogValues ExportFogValues(const TExportOptions& options);

// The view of turntable frame `frame` of `frames`: the start view turned by frame/frames of a
// whole turn (36 units of 10 degrees) about the axis.
TViewState TurntableView(const TViewState& start, TTurnAxis axis, int frame, int frames);

// The eye-space shift that makes `view` turn the model about `pivot` (model coordinates) rather
// than about its origin, with the pivot kept where the start view shows it.
QVector3D TurntableEyeShift(const TViewState& start, const TViewState& view,
                            const QVector3D& pivot);

// The relief's centre in model coordinates: half the picture's width and height (a pixel is 0.1
// units) and half the block depth (the blocks reach to z = -length / 10).
QVector3D ReliefCentre(const QImage& picture, int32_t length);
// The same for a model's values: with heights on, half way along the depths MIN and MAX reach.
QVector3D ReliefCentre(const QImage& picture, const TModelValues& model);
