// The GL side of the game elements' shader binding (foundation/ShaderBinding.h): object matrices
// and the cue's bending values reach the programs built here. While a pass forces one program on
// every object, the values go to that program (the one that draws), looked up by name in it;
// otherwise to the object's own program, which the element has made current.
#pragma once

#include "foundation/ShaderBinding.h"

class ShaderBindingGL final : public ShaderBinding {
public:
    int forcedProgram() const override;
    void useProgram(int program) override;
    void setUniformMatrix(int program, const char* name, const Matrix4f& value) override;
    void setUniformFloat(int program, const char* name, float value) override;
    void setUniformFloat2(int program, const char* name, float x, float y) override;
};

/// Installs the process's ShaderBindingGL (setShaderBinding); the renderer calls it when it
/// starts, with its GL context current.
void installShaderBinding();
