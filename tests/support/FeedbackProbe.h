// Reads a compiled display list back from GL itself: the list is replayed through transform
// feedback, which hands back every vertex GL draws from it, in model coordinates, with the
// colour GL gives it. Tests check the model as GL holds it.
#pragma once

#include <vector>

struct FeedbackVertex {
    float x, y, z;    // model coordinates
    float r, g, b, a; // the vertex's colour, clamped to 0..1 as GL clamps it for drawing
};
// GL splits quads into triangles: each is three vertices, in the order GL drew them.
using FeedbackTriangle = std::vector<FeedbackVertex>;

// Replays display list `list` with nothing rasterised and returns its triangles in drawing
// order; empty when the list draws nothing. The context must be current; the GL state is
// left as it was.
std::vector<FeedbackTriangle> ListTriangles(unsigned list);
