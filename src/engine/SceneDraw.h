// The projection and the drawing of one frame of the relief, from plain values. Both need a
// current GL context and nothing else: no window, no control.
#pragma once

#include "engine/SceneValues.h"

// Sets the viewport and the projection matrix, and leaves the model-view matrix current.
void ApplyProjection(const TProjectionValues& projection);

// Clears, places the model through the fixed view transform and `view`, applies `fog`, calls the
// model display list (list 1) and waits for GL to finish. Leaves the model-view matrix, depth
// test and fog as it found them.
void DrawFrame(const TViewState& view, const TFogValues& fog);
