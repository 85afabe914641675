#include "gui/CeguiGeometryBuffer.h"

#include <GL/glew.h>

namespace cegui07 {

void drawUnderScreenProjection(bool unclipped, void (*drawTarget)(void*), void* target) {
    if (!target) return;
    GLint matrixMode = GL_MODELVIEW;
    GLint program = 0;
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (unclipped) glDisable(GL_SCISSOR_TEST);

    drawTarget(target);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glPopClientAttrib();
    glPopMatrix();
    // Not on the attribute stacks, but CEGUI's fixed-function drawing after us needs them back.
    glUseProgram(static_cast<GLuint>(program));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace cegui07
