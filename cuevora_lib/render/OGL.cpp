#include "render/OGL.h"
#include "physics/ContactoBlando.h"
#include "render/EscenarioPartida.h"

#include "app/ArchivoGfx.h"
#include "render/OglWin32.h"
#include "render/SpeechNickCache.h"
#include "scene/CallbackCarga.h"
#include "scene/ShaderBindingGL.h"
#include "scenegfx/Escena.h"
#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/FXReflectionsFix.h"
#include "render/FuncionesFbo.h"
#include "render/DibujanteReglasGL.h"
#include "render/HeadUpDisplayFake.h"
#include "render/ReceptorOverlaySnooker.h"
#include "match/JuegoBillar.h"
#include "platform/Clock.h"
#include "scene/Malla3D.h"
#include "scenegfx/ObjetoDinamico.h"
#include "render/SistemaVentanas_interface.h"
#include "render/FrameBufferObject.h"
#include "render/PostFX.h"
#include "render/TexturaGL.h"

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
      bombear_(std::move(bombear)),
      hud_(std::make_unique<HeadUpDisplayFake>()) {
    // No GL here: the context is started by initGraphics.
    fbo_ = std::make_unique<FuncionesFbo>();
    sombraBolas_ = std::make_unique<ObjetoDinamico>(std::make_shared<Malla3D>(), "sombraBolas");
    relojFrame_ = static_cast<std::uint32_t>(platform::programClockMs());
    deltaFrame_ = 1;
    relojAnterior_ = relojFrame_ - 1;
    generador_.reseed(1);
    suavizados_ = {SmoothingRecord::con(10.0, 1.0, 0.1, 0.45, 1.5, 500),
                   SmoothingRecord::con(40.0, 1.0, 0.1, 0.45, 1.5, 400),
                   focusBlurSmoother()};
    // Game elements send their object matrices and the cue its bending values, and load their
    // scenes with the scene loader, which keeps the window responsive.
    installShaderBinding();
    instalarEscenasGraficas();
    instalarCallbackCarga(&callbackCarga);
    // Billiards events reach the renderer's queue from now on.
    if (juego_) juego_->addListener(this);
}

OGL::~OGL() {
    // No event may reach a renderer being destroyed; the jobs and the window system go before
    // the display they may still refer to.
    cerrar();
    trabajosAvatar_.clear();
    ventanas_.reset();
    retirarDibujanteReglas();
    // The renderer's own GL objects go while the window's context still exists (the main window
    // destroys its context after the renderer), the blur programs of GL start-up with them.
    liberarRecursos();
    releaseBlurResources();
}

void OGL::liberarRecursos() {
    // The blur programs stay: they were built at GL start-up, not by loadResources, and every
    // blur of bloom, depth of field and ambient occlusion draws with them.
    materialMira_.removeTextureStage(-1);
    materialMira_.program.release();
    if (sombraBolas_) sombraBolas_->liberar();
}

void OGL::loadMiscTexts() {
    const std::string carpeta = "..\\lang\\misc";
    textosMisc_.load(utf8ToWide(getLanguageFile(carpeta)), utf8ToWide(getDefaultLanguageFile(carpeta)));
}

std::int32_t OGL::maxVaryingFloats() {
    GLint valor = 0;
    glGetIntegerv(GL_MAX_VARYING_FLOATS, &valor);
    return valor;
}

bool OGL::saveGraphicsSettings(const GraphicsConfig& config) { return guardarGfxIni(config, rutaGfxIni); }
