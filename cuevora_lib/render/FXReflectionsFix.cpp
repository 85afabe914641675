/*
 * Renders the balls in play, and the scene when there is one, into two float textures with a
 * single program forced on all drawing. Construction and each resize make the textures and the
 * program anew. The pass binds both textures through the shared target, draws, then undoes its GL
 * state and clears `dirty`.
 */
#include "render/FXReflectionsFix.h"

#include "physics/Bola.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/FrameBufferObject.h"
#include "render/HiloGrafico.h"
#include "render/TexturaGL.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "scenegfx/Escena.h"

#include <GL/glew.h>

FXReflectionsFix::FXReflectionsFix(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : PostFX(std::move(objetivo), t) {
    // In a constructor the virtual call resolves to this class's version, so the textures and
    // program exist before the first pass.
    resize(t);
}

FXReflectionsFix::~FXReflectionsFix() = default;

void FXReflectionsFix::resize(const TamanoPost& t) {
    PostFX::resize(t);
    for (auto& textura : textures) {
        // The old texture goes before its successor is made, so the two are not held in memory
        // together.
        textura.reset();
        textura = std::make_unique<TexturaGL>();
        textura->create(t.width, t.height, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    }
    program.reset();
    program = std::make_unique<ShaderProgram>();
    program->build(ShaderInfo(kPrograma));
}

void FXReflectionsFix::renderBallPass(const std::array<float, 16>& view, const std::array<float, 16>& cameraFull,
                                      const std::array<float, 9>& rotation, const BilliardsBallsetGfx& balls,
                                      Escena* scene) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXReflectionsFix::renderBallPass");
    const SimpleTextureInterface* destinos[2] = {textures[0].get(), textures[1].get()};
    target->bindTextures(destinos, 2);
    const auto id = static_cast<GLuint>(program->getId());
    // glUniform calls write to the program in use, so this must precede them. The locations are
    // looked up on every pass because a resize builds another program.
    glUseProgram(id);
    glUniformMatrix4fv(glGetUniformLocation(id, "matrixCameraFull"), 1, GL_FALSE, cameraFull.data());
    glUniformMatrix3fv(glGetUniformLocation(id, "matrixCamera"), 1, GL_FALSE, rotation.data());
    setForcedShaderProgram(program->getId());
    const GLint numero = glGetUniformLocation(id, "ballNumber");
    const GLint afectada = glGetUniformLocation(id, "affected");

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    // `bindTextures` has just set the target's size to that of the first texture, so the viewport
    // must be taken after it.
    glViewport(0, 0, target->width, target->height);
    glEnable(GL_DEPTH_TEST);
    // The textures hold data rather than colours, and blending would mix the values of separate
    // surfaces.
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Clears both textures, since both are draw buffers; alpha 0 then marks the texels nothing was
    // drawn on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view.data());
    for (const auto& g : balls.graficos()) {
        // Graphics without a ball, and balls out of play, leave no trace in the textures.
        if (!g->bola || !g->bola->estaEnJuego()) continue;
        glUniform1i(numero, g->bola->number);
        glUniform1i(afectada, 0);
        g->pintarInfoGeometrica(0, 0);
    }
    if (scene) {
        glUniform1i(numero, -1);
        scene->dibujarGeometria(0, 0);
    }
    glPopMatrix();
    glPopAttrib();
    // Lifting the forced program matters for whatever is drawn next, which would otherwise still
    // use this pass's program.
    setForcedShaderProgram(-1);
    glUseProgram(0);
    target->unbind();
    dirty = false;
}
