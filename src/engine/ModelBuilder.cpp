/*
 * Turns one pixel into a coloured box of vertices for the display list. The face colours are
 * derived once per compile, then passed in for each block that CompilePreparedModel writes into
 * its vertex array.
 */
#include "engine/ModelBuilder.h"

ShadeColors ShadeColors::FromColor(TColor shade) {
    // Scales 0..255 to 0..1; the offsets below are not clamped, so a channel of 0 gives -0.1.
    const double r = double(GetRValue(shade)) * 0.00392156862745098;
    const double g = double(GetGValue(shade)) * 0.00392156862745098;
    const double b = double(GetBValue(shade)) * 0.00392156862745098;
    return ShadeColors{{float(r), float(g), float(b)},
                       {float(r - 0.1), float(g - 0.1), float(b - 0.1)},
                       {float(r + 0.1), float(g - 0.1), float(b - 0.1)}};
}

void FillBlockQuads(int j, int i, double zb, TColor pixel, const ShadeColors& shade, float* out) {
    // Column 3 spans 0.3 to 0.4; column 4 computes the same 0.4, so neighbours meet without a gap.
    const float x0 = float(j / 10.0), x1 = float((j + 1) / 10.0);
    const float y0 = float(i / 10.0), y1 = float((i + 1) / 10.0);
    const float z = float(zb);
    const float p[3] = {ChannelToGL(GetRValue(pixel)), ChannelToGL(GetGValue(pixel)),
                        ChannelToGL(GetBValue(pixel))};
    const float* s = shade.sides;
    // Advances `out` itself, so call order is array order.
    const auto vertex = [&out](const float* colour, float x, float y, float z) {
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out[3] = x;
        out[4] = y;
        out[5] = z;
        out += kVertexFloats;
    };
    // z = 0
    vertex(p, x1, y1, 0);
    vertex(p, x0, y1, 0);
    vertex(p, x0, y0, 0);
    vertex(p, x1, y0, 0);
    // x = x1
    vertex(p, x1, y1, z);
    vertex(p, x1, y1, 0);
    vertex(p, x1, y0, 0);
    // Flat shading colours a quad by its last vertex, so this face shows the side colour.
    vertex(s, x1, y0, z);
    // z = zb
    vertex(s, x0, y1, z);
    vertex(p, x1, y1, z);
    vertex(s, x1, y0, z);
    vertex(p, x0, y0, z);
    // x = x0
    vertex(p, x0, y1, 0);
    vertex(s, x0, y1, z);
    vertex(p, x0, y0, z);
    vertex(s, x0, y0, 0);
    // y = y1
    vertex(shade.bottom, x0, y1, 0);
    vertex(shade.bottom, x1, y1, 0);
    vertex(shade.bottom, x1, y1, z);
    vertex(shade.bottom, x0, y1, z);
    // y = y0
    vertex(shade.top, x0, y0, 0);
    vertex(shade.top, x1, y0, 0);
    vertex(shade.top, x1, y0, z);
    vertex(shade.top, x0, y0, z);
}
