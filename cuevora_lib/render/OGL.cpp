#include "render/OGL.h"

#include "app/ArchivoGfx.h"
#include "render/OglWin32.h"
#include "scene/CallbackCarga.h"
#include "scene/ShaderBindingGL.h"
#include "scenegfx/Escena.h"

#include <GL/glew.h>

#include <stdexcept>
#include <string>

OGL::OGL(JuegoBillar* juego, Vista* vista, const GraphicsConfig& config, ControlSonido_interface* sonido,
         std::function<void()> intercambiar, std::function<void()> bombear)
    : juego_(juego),
      vista_(vista),
      config_(config),
      controlSonido_(sonido),
      intercambiar_(std::move(intercambiar)),
      bombear_(std::move(bombear)) {
    glewExperimental = GL_TRUE;
    const GLenum estado = glewInit();
    if (estado != GLEW_OK)
        throw std::runtime_error(std::string("GLEW could not start: ") +
                                 reinterpret_cast<const char*>(glewGetErrorString(estado)));
    if (!GLEW_VERSION_2_1 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object))
        throw std::runtime_error("OpenGL 2.1 with frame-buffer objects is required");
    // Game elements send their object matrices and the cue its bending values from now on.
    installShaderBinding();
    // Game elements load their scenes with the scene loader, which keeps the window responsive.
    instalarEscenasGraficas();
    instalarCallbackCarga(&callbackCarga);
    glViewport(0, 0, config_.current.width, config_.current.height);
    glClearColor(229 / 255.0f, 229 / 255.0f, 229 / 255.0f, 1.0f);
}

void OGL::pasteText(const std::string&) {}

std::string OGL::copySelectedText(bool) { return {}; }

void OGL::resize(std::int32_t width, std::int32_t height, std::int32_t mode) {
    config_.current.width = width;
    config_.current.height = height;
    config_.current.mode = mode;
    glViewport(0, 0, width, height);
}

void OGL::renderGuiOnlyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (intercambiar_) intercambiar_();
}

bool OGL::saveGraphicsSettings(const GraphicsConfig& config) { return guardarGfxIni(config, rutaGfxIni); }
