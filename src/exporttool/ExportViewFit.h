// --view fit: the offset, scale and viewport that frame the relief in the picture. The relief's
// outline as the frame projects it, at the options' angles (for a turntable, every frame of the
// turn together), is centred in the drawing area and fills it less the margin on its limiting
// side, one offset and scale for every frame. The viewport is the drawing area widened or
// heightened to the shape of the program's first window (3 : 2) and centred on it, so that the
// relief keeps the proportions that window gives it. The scale stops where a block would reach
// beyond the projection's depth range; a relief that is still too small then fills the picture
// by a larger viewport, as far as GL's largest allows.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportPlacement.h"
#include "engine/SceneValues.h"

#include <QImage>
#include <cstdint>

struct TViewFit {
    TViewState View;        // the start view: the angles as asked, the offset and scale fitted
    TViewportRect Viewport; // in the drawing area's pixels, GL's lower-left origin
};

// The fit of the picture's relief, its blocks as deep as the model's length or its heights say,
// with the options' angles, projection, turntable, drawing area and margin. A picture without a
// block keeps the options' view.
TViewFit FitView(const QImage& picture, const TModelValues& model, const TExportOptions& options);

// The options with the fit in their view and placement.
TExportOptions WithViewFit(const TExportOptions& options, const TViewFit& fit);
