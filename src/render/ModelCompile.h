// The model build from plain values: the picture's blocks compiled into display list 1, and the
// background set as the clear colour. Needs a current GL context and nothing else.
#pragma once

#include "render/SceneValues.h"

#include <QImage>

// Sets the GL clear colour to `background` (opaque).
void ApplyBackground(TColor background);

// Raises EOutOfMemory when the list of the picture's blocks would not fit in the memory at hand.
void CheckModelFits(const QImage& picture);

// Sets the background, then replaces list 1 with one block for every pixel that differs from
// the top-left one. A list too large for memory raises EOutOfMemory before the old list is
// touched, so that the old model stays. The memory the old list and the build held is given back
// to the system.
void CompileModel(const QImage& picture, const TModelValues& values);
