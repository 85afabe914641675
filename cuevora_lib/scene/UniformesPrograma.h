// Sets uniforms on the program that receives them: a material's own program, made current for
// the life of the object (and no program current afterwards), or, while a pass forces a
// program, that one, looked up by name in it. A name the program lacks is skipped. Graphics
// thread only; GL stays out of this header.
#pragma once

#include <array>

#include "scene/ShaderProgram.h"

class UniformesPrograma {
public:
    explicit UniformesPrograma(const ShaderProgram& programa);
    ~UniformesPrograma();
    UniformesPrograma(const UniformesPrograma&) = delete;
    UniformesPrograma& operator=(const UniformesPrograma&) = delete;

    void entero(const char* nombre, int v) const;
    void escalar(const char* nombre, float v) const;
    void vec3(const char* nombre, const std::array<float, 3>& v) const;
    /// `n` vec3 values of the uniform array `nombre` (3 n floats at `v`).
    void vec3s(const char* nombre, const float* v, int n) const;
    /// A 4 x 4 matrix (16 floats, OpenGL order, not transposed).
    void matriz4(const char* nombre, const float* m) const;

private:
    int lugar(const char* nombre) const;

    const ShaderProgram& programa_;
    bool enlazado_ = false;
};
