/*
 * Replaces the model-view matrix with a translation, discarding its former contents, and leaves
 * GL_MODELVIEW as the matrix mode.
 */
#include "engine/EyeShift.h"

#include <GL/gl.h>

void SetEyeShift(float x, float y, float z) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(x, y, z);
}
