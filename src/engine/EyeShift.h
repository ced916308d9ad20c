// A translation of eye space under every frame: the model-view matrix that DrawFrame builds on.
// It moves the whole scene as seen, without changing the view state; the export tool uses it to
// keep a turntable's pivot in place.
#pragma once

// Makes the model-view matrix the translation (x, y, z); (0, 0, 0) restores the identity that
// the program's frames start from. Needs a current GL context.
void SetEyeShift(float x, float y, float z);
