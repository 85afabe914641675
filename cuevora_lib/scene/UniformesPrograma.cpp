#include "scene/UniformesPrograma.h"

#include "scene/ShaderGlobals.h"

#include <GL/glew.h>

UniformesPrograma::UniformesPrograma(const ShaderProgram& programa) : programa_(programa) {
    if (forcedShaderProgram() == -1 && programa_.getId() > 0) {
        glUseProgram(static_cast<GLuint>(programa_.getId()));
        enlazado_ = true;
    }
}

UniformesPrograma::~UniformesPrograma() {
    if (enlazado_) glUseProgram(0);
}

int UniformesPrograma::lugar(const char* nombre) const {
    const int forzado = forcedShaderProgram();
    const int destino = forzado != -1 ? forzado : programa_.getId();
    if (destino <= 0) return -1;
    return glGetUniformLocation(static_cast<GLuint>(destino), nombre);
}

void UniformesPrograma::entero(const char* nombre, int v) const {
    if (const int at = lugar(nombre); at != -1) glUniform1i(at, v);
}

void UniformesPrograma::escalar(const char* nombre, float v) const {
    if (const int at = lugar(nombre); at != -1) glUniform1f(at, v);
}

void UniformesPrograma::vec3(const char* nombre, const std::array<float, 3>& v) const {
    if (const int at = lugar(nombre); at != -1) glUniform3f(at, v[0], v[1], v[2]);
}

void UniformesPrograma::vec3s(const char* nombre, const float* v, int n) const {
    if (n <= 0) return;
    if (const int at = lugar(nombre); at != -1) glUniform3fv(at, n, v);
}

void UniformesPrograma::matriz4(const char* nombre, const float* m) const {
    if (const int at = lugar(nombre); at != -1) glUniformMatrix4fv(at, 1, GL_FALSE, m);
}
