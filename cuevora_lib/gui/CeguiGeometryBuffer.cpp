#include "gui/CeguiGeometryBuffer.h"

#include "gui/ProyeccionPixeles.h"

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

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    {
        const ProyeccionPixeles pixeles;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (unclipped) glDisable(GL_SCISSOR_TEST);
        drawTarget(target);
    }
    glPopClientAttrib();
    glPopMatrix();
    // Not on the attribute stacks, but CEGUI's fixed-function drawing after us needs them back.
    glUseProgram(static_cast<GLuint>(program));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace cegui07
