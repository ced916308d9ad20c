// The model list compiled the plain way: one GL call per colour and per vertex of every block,
// between glBegin and glEnd. Tests compare the program's list with it, and benchmarks time it.
#pragma once

#include "engine/ModelBuilder.h"
#include "engine/blocks/PixelBlocks.h"
#include "engine/SceneValues.h"

#include <GL/gl.h>
#include <QImage>
#include <cmath>

namespace ImmediateBlocks {
inline void Block(int j, int i, double zb, TColor pixel, const ShadeColors& shade) {
    const float x0 = float(j / 10.0), x1 = float((j + 1) / 10.0);
    const float y0 = float(i / 10.0), y1 = float((i + 1) / 10.0);
    const float z = float(zb);
    const float pr = ChannelToGL(GetRValue(pixel)), pg = ChannelToGL(GetGValue(pixel)),
                pb = ChannelToGL(GetBValue(pixel));
    const float* s = shade.sides;

    glBegin(GL_QUAD_STRIP);
    glColor3f(pr, pg, pb);
    glVertex3f(x0, y1, 0);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y1, z);
    glColor3f(s[0], s[1], s[2]);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y1, z);
    glColor3f(pr, pg, pb);
    glVertex3f(x0, y0, z);
    glVertex3f(x0, y1, 0);
    glColor3f(s[0], s[1], s[2]);
    glVertex3f(x0, y0, 0);
    glEnd();

    glBegin(GL_QUADS);
    glColor3f(shade.bottom[0], shade.bottom[1], shade.bottom[2]);
    glVertex3f(x0, y1, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();

    glBegin(GL_QUADS);
    glColor3f(shade.top[0], shade.top[1], shade.top[2]);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y0, z);
    glEnd();
}

// With heights on, the depth of the block of pixel (j, i), read the plain way through Qt's own
// pixel access: L from the brightness of the picture's (or the map's) pixel or from the alpha of
// the picture's (or of the picture as read, when given), cut to the levels.
inline double HeightDepth(const QImage& picture, const TModelValues& values, int j, int i) {
    const THeightRule& rule = values.Heights;
    const QImage& sample =
        rule.Source == THeightSource::Map || !values.HeightMap.isNull() ? values.HeightMap : picture;
    const QRgb rgb = sample.pixel(j, i);
    double l = rule.Source == THeightSource::Alpha
                   ? (sample.hasAlphaChannel() ? qAlpha(rgb) : 255) / 255.0
                   : (0.2126 * qRed(rgb) + 0.7152 * qGreen(rgb) + 0.0722 * qBlue(rgb)) / 255.0;
    if (rule.Invert)
        l = 1.0 - l;
    const int level = int(std::lround(l * (rule.Levels - 1)));
    return rule.Min + (rule.Max - rule.Min) * level / (rule.Levels - 1);
}

// Replaces list 1 with a block for every pixel that differs from the top-left one.
inline void Compile(const QImage& picture, const TModelValues& values) {
    const double zb = double(-int64_t(values.Length)) / 10.0;
    const ShadeColors shade = ShadeColors::FromColor(values.Shade);
    glDeleteLists(1, 1);
    glNewList(1, GL_COMPILE);
    TPixelBlocks(picture).ForEachBlock([&](int j, int i, TColor pixel) {
        Block(j, i,
              values.Heights.On() ? double(float(-HeightDepth(picture, values, j, i) / 10.0)) : zb,
              pixel, shade);
    });
    glEndList();
}
} // namespace ImmediateBlocks
