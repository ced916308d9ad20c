// Counts how often a frame replays the model display list. The probe compiles list 1 itself, in
// place of a model: a flat square of one colour, 5 x 5 units at the model origin facing the
// viewer, which also moves GL's texture matrix (that no frame uses) one unit along x at every
// call. The count is read back from that matrix.
#pragma once

#include <QRgb>

class TDrawingSurface;

namespace ListReplays {
// Compiles the counting list as list 1; the count starts at 0.
void Compile(TDrawingSurface& surface, QRgb colour);
// The calls of list 1 since Compile. Reading makes the context current, which GL work outside a
// frame does: the next paint draws a frame.
int Count(TDrawingSurface& surface);
} // namespace ListReplays
