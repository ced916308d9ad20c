// The projection and the drawing of one frame of the relief, from plain values. Both need a
// current GL context and nothing else: no window, no control.
#pragma once

#include "engine/SceneValues.h"

// Sets the viewport and the projection matrix, and leaves the model-view matrix current.
void ApplyProjection(const TProjectionValues& projection);

// Sets the projection matrix of `projection`, narrowed to the part of its viewport (of
// ViewportWidth x ViewportHeight) from `left`, `top`, pixels from the viewport's top-left corner
// where the top of the view lies, `width` x `height`: drawn into a viewport of that part's size,
// the frame shows what the whole viewport shows there. A viewport larger than GL draws is so
// drawn a part at a time. Leaves the viewport as it is and the model-view matrix current.
void ApplyProjectionPart(const TProjectionValues& projection, int left, int top, int width,
                         int height);

// Clears, places the model through the fixed view transform and `view`, applies `fog`, calls the
// model display list (list 1) and waits for GL to finish. Leaves the model-view matrix, depth
// test and fog as it found them.
void DrawFrame(const TViewState& view, const TFogValues& fog);
