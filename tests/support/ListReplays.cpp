/*
 * Compile resets the texture matrix and records a list whose every call shifts it by 1 along x;
 * Count reads the shift back.
 */
#include "support/ListReplays.h"

#include "ui/mainform/DrawingSurface.h"

#include <GL/gl.h>

namespace ListReplays {
void Compile(TDrawingSurface& surface, QRgb colour) {
    if (!surface.MakeCurrent())
        return;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // GL_COMPILE records without executing, so the count stays 0 here.
    glNewList(1, GL_COMPILE);
    glMatrixMode(GL_TEXTURE);
    glTranslatef(1, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glColor3ub(GLubyte(qRed(colour)), GLubyte(qGreen(colour)), GLubyte(qBlue(colour)));
    glBegin(GL_QUADS);
    glVertex3f(0, 0, -0.1f);
    glVertex3f(5, 0, -0.1f);
    glVertex3f(5, 5, -0.1f);
    glVertex3f(0, 5, -0.1f);
    glEnd();
    glEndList();
}

int Count(TDrawingSurface& surface) {
    GLfloat matrix[16] = {};
    if (surface.MakeCurrent())
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // Element 12 holds the x translation, column by column; 0 without a context.
    return int(matrix[12]);
}
} // namespace ListReplays
