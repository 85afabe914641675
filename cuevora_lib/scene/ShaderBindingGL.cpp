#include "scene/ShaderBindingGL.h"

#include "foundation/Matrix4f.h"
#include "scene/ShaderGlobals.h"

#include <GL/glew.h>

namespace {

// The uniform's location in the program that receives the value: the forced program while one
// is set, else `program`; -1 when there is none.
GLint uniformLocation(int program, const char* name) {
    const int forced = forcedShaderProgram();
    const int target = forced != -1 ? forced : program;
    if (target <= 0) return -1;
    return glGetUniformLocation(static_cast<GLuint>(target), name);
}

}  // namespace

int ShaderBindingGL::forcedProgram() const { return forcedShaderProgram(); }

void ShaderBindingGL::useProgram(int program) { glUseProgram(program > 0 ? static_cast<GLuint>(program) : 0); }

void ShaderBindingGL::setUniformMatrix(int program, const char* name, const Matrix4f& value) {
    const GLint location = uniformLocation(program, name);
    if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, value.data());
}

void ShaderBindingGL::setUniformFloat(int program, const char* name, float value) {
    const GLint location = uniformLocation(program, name);
    if (location != -1) glUniform1f(location, value);
}

void ShaderBindingGL::setUniformFloat2(int program, const char* name, float x, float y) {
    const GLint location = uniformLocation(program, name);
    if (location != -1) glUniform2f(location, x, y);
}

void installShaderBinding() {
    static ShaderBindingGL binding;
    setShaderBinding(&binding);
}
