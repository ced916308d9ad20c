#include "engine/SceneDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
// Multiplies the current matrix by the frame's projection.
void MultiplyProjection(bool perspective) {
    // The aspect ratio stays 1.5 whatever the viewport's shape: the relief stretches with it.
    if (perspective)
        gluPerspective(60, 1.5, 1.5, 100);
    else
        glOrtho(-15, 20, -20, 20, -40, 40);
}
} // namespace

void ApplyProjection(const TProjectionValues& projection) {
    glViewport(0, 0, projection.ViewportWidth, projection.ViewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultiplyProjection(projection.Perspective);
    glMatrixMode(GL_MODELVIEW);
}

void ApplyProjectionPart(const TProjectionValues& projection, int left, int top, int width,
                         int height) {
    // The part's normalised coordinates are the whole viewport's scaled by how many times the
    // part goes into it and moved so that the part's centre is 0: x' = (W / w) x + (W - 2 l - w)
    // / w, and the same for y, whose top is +1.
    const double wholeWidth = projection.ViewportWidth, wholeHeight = projection.ViewportHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated((wholeWidth - 2.0 * left - width) / width,
                 -(wholeHeight - 2.0 * top - height) / height, 0);
    glScaled(wholeWidth / width, wholeHeight / height, 1);
    MultiplyProjection(projection.Perspective);
    glMatrixMode(GL_MODELVIEW);
}

namespace {
void ApplyFog(const TFogValues& fog) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_FOG);
    if (fog.Mode) {
        switch (*fog.Mode) {
        case TFogMode::Exp:
            glFogi(GL_FOG_MODE, GL_EXP);
            break;
        case TFogMode::Exp2:
            glFogi(GL_FOG_MODE, GL_EXP2);
            break;
        case TFogMode::Linear:
            glFogi(GL_FOG_MODE, GL_LINEAR);
            break;
        }
    }
    const GLfloat color[4] = {ChannelToGL(GetRValue(fog.Color)), ChannelToGL(GetGValue(fog.Color)),
                              ChannelToGL(GetBValue(fog.Color)), 1.0f};
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_DENSITY, float(double(fog.Density) / 100.0));
    // The fog start stays at GL's 0.
    glFogi(GL_FOG_END, 100);
}
} // namespace

void DrawFrame(const TViewState& view, const TFogValues& fog) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPushMatrix();

    // Fixed view transform: +x to the right, +y down, -z toward the viewer, 30 units away.
    glTranslatef(0, 0, -30);
    glRotatef(180, 0, 0, 1);
    glRotatef(180, 0, 1, 0);
    glTranslatef(view.OffsetX, view.OffsetY, 0);
    glScalef(view.Scale, view.Scale, view.Scale);
    // A vertex turns about Z first, then Y, then X.
    glRotatef(view.AngleX * 10.0f, 1, 0, 0);
    glRotatef(view.AngleY * 10.0f, 0, 1, 0);
    glRotatef(view.AngleZ * 10.0f, 0, 0, 1);

    if (fog.Enabled)
        ApplyFog(fog);

    glCallList(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glPopMatrix();
    glFinish();
}
