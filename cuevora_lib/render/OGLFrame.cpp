// One frame: the match's snapshot read under the engine's frame and snapshot mutexes, the ball
// drawables sorted farthest first, the scene drawn into a float texture (through the multisample
// target when antialiasing is on), bloom, depth of field, SMAA and the fade over it, the overlay
// into a second texture, the composer on the screen, the GUI, the swap, the frame rate, the
// limiter and a screenshot when one was asked for. Frames without a scene (GUI only) too.
#include "render/OGL.h"

#include "app/CarpetasUsuario.h"
#include "match/JuegoBillar.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/SimData.h"
#include "platform/Clock.h"
#include "render/Camara.h"
#include "render/DrawingPrimitives.h"
#include "render/FrameBufferObject.h"
#include "render/FuncionesFbo.h"
#include "render/HeadUpDisplayInterface.h"
#include "render/PostFX.h"
#include "render/ProyeccionVentana.h"
#include "render/SistemaVentanas_interface.h"
#include "render/TexturaGL.h"
#include "rules/AudienceBehaviour.h"
#include "scene/PublishedCamera.h"
#include "scene/ShaderGlobals.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <GL/glu.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// The frame-rate window (process-wide, Graphics thread only): frames since the last report and
// the frame clock of that report.
std::uint32_t framesVentana = 0;
std::uint32_t ultimoInforme = 0;

}  // namespace

const std::array<OGL::EtapaPost, 4> OGL::kEtapasPost{&OGL::bloomStage, &OGL::depthOfFieldStage, &OGL::smaaStage,
                                                     &OGL::fadeStage};

void OGL::reiniciarVentanaFps(std::uint32_t reloj) {
    framesVentana = 0;
    ultimoInforme = reloj;
}

std::int64_t OGL::periodoLimitador(std::int32_t limite, float estimacion) {
    // t = 2L - trunc(0.955 estimate), or L when that falls under 0.7 L. An estimate that does not
    // fit an integer (a frame in the report's own millisecond gives infinity) counts as too high.
    const float ajustada = 0.955f * estimacion;
    std::int64_t t = limite;
    if (std::isfinite(ajustada) && std::fabs(ajustada) < 2147483648.0f) {
        t = 2 * static_cast<std::int64_t>(limite) - static_cast<std::int64_t>(std::trunc(ajustada));
        if (0.7 * static_cast<double>(limite) > static_cast<double>(t)) t = limite;
    }
    return 10000000 / std::max<std::int64_t>(t, 1);
}

float OGL::nivelFundido(CameraFade& fundido, std::uint32_t ahora) {
    const float e = static_cast<float>(static_cast<std::int64_t>(ahora) - static_cast<std::int64_t>(fundido.inicio));
    // The callback is swapped for one that does nothing before it runs: it takes effect once.
    const auto ejecutar = [&] {
        const std::shared_ptr<std::function<void()>> callback = fundido.callback;
        fundido.callback = std::make_shared<std::function<void()>>([] {});
        if (callback && *callback) (*callback)();
    };
    if (e > fundido.fadeIn + fundido.fadeOut) {
        ejecutar();
        return 0.0f;
    }
    if (e < fundido.fadeIn) return e / fundido.fadeIn;
    ejecutar();
    return std::max(0.0f, 1.0f - (e - fundido.fadeIn) / fundido.fadeOut);
}

std::int64_t OGL::relojSistema100ns() {
    // A monotonic clock: a change of the wall clock must not hold the limiter.
    timespec ahora{};
    clock_gettime(CLOCK_MONOTONIC, &ahora);
    return static_cast<std::int64_t>(ahora.tv_sec) * 10000000 + ahora.tv_nsec / 100;
}

// ---- the frame -------------------------------------------------------------------------------

void OGL::leerSimData(SimData& datos) { juego_->obtenerSimData(datos); }

void OGL::applySnapshot(const SimData& datos) {
    tomarInstantaneaCamaras(datos);
    tomarInstantaneaJuego(datos);
    parFrame_ = {datos.ladoActual, datos.jugadorLado};
}

void OGL::actualizarBarraReplay() {
    if (ventanas_) ventanas_->actualizarReproduccionReplay();
}

DatosFoco OGL::datosFoco() const {
    DatosFoco foco;
    const Taco* taco = instantanea_.taco.get();
    const RackBolas* bolas = instantanea_.bolas ? instantanea_.bolas : juegoBolas();
    const Bola* blanca = bolas && bolas->cueBallIndex < bolas->balls.size() ? &bolas->balls[bolas->cueBallIndex] : nullptr;
    foco.hayTaco = taco != nullptr;
    if (taco) foco.rumboTaco = taco->direction;
    if (blanca) foco.radioBolaBlanca = static_cast<float>(blanca->radius);
    const std::array<float, 3>& ojo = publishedCamera().position;
    const auto distanciaOjo = [&ojo](const Bola& b) {
        return std::hypot(b.position.x - ojo[0], b.position.y - ojo[1], b.position.z + b.radius - ojo[2]);
    };
    // The focus: the orbit camera's distance to what it orbits (the cue ball while aiming);
    // another camera's distance to the cue ball.
    if (camaraActual_) {
        foco.cerca = camaraActual_->nearPlane;
        foco.focal = camaraActual_->params().getPitch();
        if (const CameraHandlingParamsCircular* orbita = camaraActual_->circular()) foco.distancia = orbita->getDistance();
        else if (blanca) foco.distancia = static_cast<float>(distanciaOjo(*blanca));
    }
    // The object ball the cue is aimed at, and its far side, stay sharp.
    if (taco && blanca && bolas) {
        const double rumbo = taco->direction * M_PI / 180.0;
        double recorrido = 0.0;
        if (const std::optional<std::size_t> objeto =
                primeraBolaEnLinea(*bolas, bolas->cueBallIndex, {std::cos(rumbo), std::sin(rumbo), 0.0}, recorrido)) {
            const Bola& b = bolas->balls[*objeto];
            foco.alcanceNitido = static_cast<float>(distanciaOjo(b) + b.radius);
        }
    }
    return foco;
}

void OGL::updateFrame() {
    if (!juego_) {
        renderFrame();
        return;
    }
    std::unique_lock<std::mutex> cerrojoFrame(juego_->cerrojoFrame);
    std::unique_lock<std::mutex> cerrojoInstantanea(juego_->cerrojoInstantanea);
    SimData datos;
    try {
        leerSimData(datos);
    } catch (const JuegoBillar::SimDataNotAvailableException&) {
        // Nothing to draw: the frame is skipped, and an instant replay without frames stops.
        if (juego_->esVistaReplay()) juego_->getReplayModeController()->irATiro(0);
        return;
    }
    applySnapshot(datos);

    faseAnterior_ = instantanea_.faseTurno;
    const bool vistaReplay = juego_->esVistaReplay();
    if (vistaReplay && juego_->getModoSimulador() == 0) faseAnterior_ = juego_->getFaseTurno();

    for (const EventoTurno& evento : datos.eventos) {
        if (evento.tipo() != AudienceBehaviour::EV_REACCION_PUBLICO) continue;
        reproducirReaccion(evento.leer<std::int32_t>(AudienceBehaviour::OFFSET_TIPO_REACCION),
                           evento.leer<std::int32_t>(AudienceBehaviour::OFFSET_NIVEL_REACCION),
                           evento.leer<std::uint8_t>(AudienceBehaviour::OFFSET_BANDERA_REACCION));
    }

    listaBolas_.clear();
    listaBolas_.reserve(instantanea_.bolas ? instantanea_.bolas->balls.size() : 0);
    anadirDibujablesBolas(listaBolas_);
    ordenarBolasPorDistancia(listaBolas_);

    updateCrowdAmbience();
    showReplayScreen(vistaReplay);
    if (vistaReplay) {
        refreshReplayHud();
        if (instantanea_.faseTurno == 5) parApunte_ = parFrame_;
        actualizarBarraReplay();
    } else {
        updateGameFrame();
    }
    cerrojoInstantanea.unlock();

    if (capturaMosaico_) capturarMosaico();
    else renderFrame();
    parFrameAnterior_ = parFrame_;
}

void OGL::ordenarBolasPorDistancia(std::vector<DibujableBola>& lista) {
    const std::array<float, 3>& c = publishedCamera().position;
    const auto distancia2 = [&](const DibujableBola& d) {
        if (!d.bola) return 0.0;
        const double dx = d.bola->position.x - c[0], dy = d.bola->position.y - c[1], dz = d.bola->position.z - c[2];
        return dx * dx + dy * dy + dz * dz;
    };
    // Short lists: insertion sort, farthest first, stable for equal distances.
    for (std::size_t i = 1; i < lista.size(); ++i) {
        const DibujableBola actual = lista[i];
        const double d = distancia2(actual);
        std::size_t j = i;
        for (; j > 0 && distancia2(lista[j - 1]) < d; --j) lista[j] = lista[j - 1];
        lista[j] = actual;
    }
}

void OGL::renderFrame() {
    updateCamera();
    renderPasses();
    takeScreenshot();
    if (!capturaMosaico_) {
        enlazarFrameBufferPantalla();
        glClear(GL_DEPTH_BUFFER_BIT);
        if (ventanas_) ventanas_->renderizar();
    }
    intercambiarYMedir();

    // The frame rate over a window of more than 50 ms; every frame's estimate feeds the limiter.
    ++framesVentana;
    const std::uint32_t transcurrido = relojFrame_ - ultimoInforme;
    const float estimacion = static_cast<float>(framesVentana) * 1000.0f / static_cast<float>(transcurrido);
    if (transcurrido > 50u) {
        hud_->setFps(estimacion);
        ultimoInforme = relojFrame_;
        framesVentana = 0;
    }
    limitarFrames(estimacion);
}

void OGL::intercambiarYMedir() {
    // Whatever this frame drew replaces the GUI-only picture; such a frame says so afterwards.
    imagenGuiVigente_ = false;
    if (intercambiar_) intercambiar_();
    medirFrame();
}

void OGL::medirFrame() {
    relojAnterior_ = relojFrame_;
    relojFrame_ = static_cast<std::uint32_t>(platform::programClockMs());
    deltaFrame_ = relojFrame_ - relojAnterior_;
}

void OGL::limitarFrames(float estimacion) {
    const std::int32_t limite = config_.limitFps;
    if (config_.current.vsync || limite >= 10000) return;
    esperarPeriodo(periodoLimitador(limite, estimacion));
}

void OGL::limitarFramesSinEscena() {
    const std::int32_t limite = config_.limitFps < 10000 ? config_.limitFps : kFpsSinEscena;
    esperarPeriodo(10000000 / std::max(limite, 1));
}

void OGL::esperarPeriodo(std::int64_t periodo) {
    const std::int64_t fin = selloLimitador_ + periodo;
    std::int64_t ahora = relojSistema100ns();
    // A frame that took its whole period (or the first frame) goes at once.
    if (fin > ahora && fin - ahora <= periodo) {
        const timespec hasta{static_cast<time_t>(fin / 10000000), static_cast<long>(fin % 10000000) * 100};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &hasta, nullptr) == EINTR) {
        }
        ahora = relojSistema100ns();
    }
    selloLimitador_ = ahora;
}

void OGL::enlazarFrameBufferPantalla() {
    if (objetivoFrame_) objetivoFrame_->bound = false;
    if (fbo_ && fbo_->bindFramebuffer) fbo_->bindFramebuffer(fbo_->framebuffer, framebufferPantalla_);
}

void OGL::dibujarEnObjetivo(TexturaGL& textura, const std::function<void()>& dibujar) {
    const SimpleTextureInterface* texturas[1] = {&textura};
    objetivoFrame_->bindTextures(texturas, 1);
    glViewport(0, 0, textura.width, textura.height);
    if (config_.antialiasing > 0 && objetivoMultimuestra_) {
        fbo_->bindFramebuffer(fbo_->drawFramebuffer, objetivoMultimuestra_->framebuffer);
        dibujar();
        blitFramebuffer(*objetivoMultimuestra_, *objetivoFrame_, textura.width, textura.height, textura.width,
                        textura.height);
        fbo_->bindFramebuffer(fbo_->framebuffer, objetivoFrame_->framebuffer);
    } else {
        dibujar();
    }
}

void OGL::renderPasses() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (arreglarReflejos_) pasadaReflejosBolas();
    if (!objetivoFrame_ || !texturaEscena_ || !compositor_) return;

    dibujarEnObjetivo(*texturaEscena_, [this] { renderScene(); });
    brilloFrame_ = nullptr;
    nivelFundidoFrame_ = 0.0f;
    const SimpleTextureInterface* actual = texturaEscena_.get();
    for (const EtapaPost etapa : kEtapasPost) actual = (this->*etapa)(actual);

    glDisable(GL_BLEND);
    dibujarEnObjetivo(*texturaOverlay_, [this] { renderOverlay(); });
    if (objetivoFrame_->bound) enlazarFrameBufferPantalla();
    glViewport(0, 0, config_.current.width, config_.current.height);

    compositor_->sceneTexture = actual;
    compositor_->overlayTexture = texturaOverlay_.get();
    compositor_->glowTexture = brilloFrame_;
    compositor_->glowStrength = 1.0f - nivelFundidoFrame_;
    compositor_->dirty = true;
    compositor_->apply();
}

// ---- post stages -------------------------------------------------------------------------------

const SimpleTextureInterface* OGL::bloomStage(const SimpleTextureInterface* t) {
    if (!config_.bloom || !bloom_) return t;
    bloom_->input = t;
    bloom_->input2 = t;
    bloom_->dirty = true;
    // The glow is added in the final composition rather than in a full-size pass of its own:
    // the later stages blur and smooth the frame without it, which the glow, itself a blur,
    // does not show.
    brilloFrame_ = bloom_->applyGlow();
    return t;
}

bool OGL::estadoConProfundidad(std::int32_t estado) {
    switch (estado) {
        case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 14:
            return true;
        default:
            return false;
    }
}

const SimpleTextureInterface* OGL::depthOfFieldStage(const SimpleTextureInterface* t) {
    if (!profundidadCampo_ || !(config_.blur || config_.fixedDof) || isTopViewInUse()) return t;
    if (!juego_ || !estadoConProfundidad(juego_->getEstado())) return t;

    // Focus: the blend follows the cue's aim (it may fall only while aiming or striking).
    const DatosFoco foco = datosFoco();
    float mezcla = 0.0f;
    if (config_.blur && foco.hayTaco) {
        const bool puedeBajar = instantanea_.faseTurno == 5 || instantanea_.faseTurno == 6;
        const double valor = smoothingStep(suavizados_[2], relojFrame_, foco.rumboTaco, puedeBajar);
        mezcla = static_cast<float>(1.0 - valor);
    }
    profundidadCampo_->setFocus(mezcla, foco.distancia - foco.radioBolaBlanca, foco.focal, foco.distancia);
    profundidadCampo_->setSharpReach(foco.alcanceNitido);

    // The depth pass: every object drawn with the normal-depth program at the depth texture's size.
    glViewport(0, 0, texturaProfundidad_->width, texturaProfundidad_->height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double aspecto = static_cast<double>(texturaProfundidad_->width) /
                           static_cast<double>(std::max(texturaProfundidad_->height, 1));
    gluPerspective(campoVisionCamaraActiva(), aspecto, foco.cerca, 100.0);
    glMatrixMode(GL_MODELVIEW);
    const SimpleTextureInterface* texturas[1] = {texturaProfundidad_.get()};
    objetivoFrame_->bindTextures(texturas, 1);
    const ShaderProgram& programa = programasPost_[kPrgNormalDepth];
    const auto id = static_cast<GLuint>(programa.getId());
    setForcedShaderProgram(programa.getId());
    glUseProgram(id);
    const PublishedCamera& camara = publishedCamera();
    glUniformMatrix4fv(glGetUniformLocation(id, "matrixCameraFull"), 1, GL_FALSE, camara.cameraToWorld.data());
    glUniformMatrix3fv(glGetUniformLocation(id, "matrixCamera"), 1, GL_FALSE, camara.rotation.data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLoadMatrixf(matrizVista().data());
    dibujarProfundidad();
    glPopMatrix();
    setForcedShaderProgram(-1);
    glUseProgram(0);
    glViewport(0, 0, config_.current.width, config_.current.height);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    profundidadCampo_->colorInput = t;
    profundidadCampo_->depthInput = texturaProfundidad_.get();
    profundidadCampo_->dirty = true;
    return profundidadCampo_->apply();
}

const SimpleTextureInterface* OGL::smaaStage(const SimpleTextureInterface* t) {
    if (config_.smaa <= 0 || !smaa_) return t;
    smaa_->input = t;
    smaa_->dirty = true;
    return smaa_->apply();
}

const SimpleTextureInterface* OGL::fadeStage(const SimpleTextureInterface* t) {
    if (!fundido_ && nivelFundidoConstante_ == 0.0f) return t;
    const ShaderProgram& programa = programasPost_[kPrgFalloff];
    const bool propio = programa.use();
    const float nivel = fundido_ ? nivelFundido(*fundido_, relojFrame_) : nivelFundidoConstante_;
    nivelFundidoFrame_ = std::clamp(nivel, 0.0f, 1.0f);
    // A program without the level's uniform still draws the quad.
    const GLint porcent = glGetUniformLocation(static_cast<GLuint>(programa.getId()), "porcent");
    if (porcent != -1) glUniform1f(porcent, nivel);
    const SimpleTextureInterface* texturas[1] = {texturaFundido_.get()};
    objetivoFrame_->bindTextures(texturas, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t->getTextureId()));
    drawScreenQuad(static_cast<float>(texturaFundido_->width), static_cast<float>(texturaFundido_->height), 1.0f,
                   {0.0f, 0.0f, 0.0f});
    if (propio) glUseProgram(0);
    return texturaFundido_.get();
}

// ---- overlay and head-up display ---------------------------------------------------------------

void OGL::renderOverlay() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The overlay's alpha accumulates coverage, for the composer to blend it over the scene.
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    if (!capturaMosaico_) {
        renderOverlayScene();
        glEnable(GL_COLOR_MATERIAL);
        const bool vistaReplay = juego_ && juego_->esVistaReplay();
        const bool mostrar = !ventanas_ || ventanas_->pantallaMostrada == 0 ||
                             (ventanas_->playingVisible() && !ventanas_->playingCapturaEntrada()) ||
                             ventanas_->chatVisible() || vistaReplay;
        if (mostrar) {
            renderRulesOverlay();
            renderHud();
        }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_COLOR_MATERIAL);
}

void OGL::renderHud() {
    const ProyeccionVentana pixeles(config_.current.width, config_.current.height);
    try {
        hud_->render();
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Memory error drawing HUD");
    }
}

// ---- frames without a scene ----------------------------------------------------------------------

void OGL::renderGuiOnlyFrame() {
    if (ventanas_) ventanas_->pantallaMostrada = 1;
    // At rest, three ticks of four leave the GUI's step out: the window keeps its picture.
    if (std::exchange(avisoEntrada_, false)) framesGuiSinCambio_ = 0;
    const bool enReposo = framesGuiSinCambio_ >= kFramesHastaReposo && imagenGuiVigente_ && !pedirCaptura_;
    if (enReposo && ++ticksSinComprobar_ < kTicksPorComprobacion) {
        medirFrame();
        limitarFramesSinEscena();
        return;
    }
    ticksSinComprobar_ = 0;
    // The GUI's step runs in feedback mode: what its windows draw of their own (backgrounds,
    // pictures, icons) is recorded as transformed vertices, colours and texture coordinates
    // instead of drawn, and its digest tells whether that drawing changed.
    bool cambia = true;
    std::uint64_t resumen = 0;
    if (ventanas_) {
        retroalimentacion_.resize(kTamanoRetroalimentacion);
        glFeedbackBuffer(static_cast<GLsizei>(retroalimentacion_.size()), GL_4D_COLOR_TEXTURE,
                         retroalimentacion_.data());
        // Under the state the drawing has: colours follow glColor.
        glEnable(GL_COLOR_MATERIAL);
        glRenderMode(GL_FEEDBACK);
        cambia = ventanas_->avanzarFrame();
        const GLint valores = glRenderMode(GL_RENDER);
        glDisable(GL_COLOR_MATERIAL);
        // An overflowing record (a negative count) says nothing: such a frame is drawn.
        if (valores < 0) cambia = true;
        else resumen = resumenValores(retroalimentacion_.data(), static_cast<std::size_t>(valores));
        cambia = cambia || !resumenDibujado_ || *resumenDibujado_ != resumen;
    }
    // A frame that would show what the window already shows is left out: no drawing, no swap,
    // the window keeps its picture. The limiter still paces the loop, so a change (a hover, a
    // moved pointer, an animation's step) is drawn at the next tick it is checked.
    if (!cambia && imagenGuiVigente_ && !pedirCaptura_) {
        framesGuiSinCambio_ = std::min(framesGuiSinCambio_ + 1, kFramesHastaReposo);
        medirFrame();
        limitarFramesSinEscena();
        return;
    }
    framesGuiSinCambio_ = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    if (ventanas_) ventanas_->dibujarFrame();
    glDisable(GL_COLOR_MATERIAL);
    takeScreenshot();
    intercambiarYMedir();
    imagenGuiVigente_ = true;
    resumenDibujado_ = resumen;
    limitarFramesSinEscena();
}

std::uint64_t OGL::resumenValores(const float* valores, std::size_t cuantos) {
    // FNV-1a over the values' bit patterns, a 32-bit word at a time (it runs on every menu
    // frame): equal records give equal digests.
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < cuantos; ++i) {
        std::uint32_t palabra = 0;
        std::memcpy(&palabra, &valores[i], sizeof palabra);
        h ^= palabra;
        h *= 1099511628211ull;
    }
    return h ^ cuantos;
}

void OGL::renderCallbackFrame() {
    if (!capturaMosaico_) {
        enlazarFrameBufferPantalla();
        glClear(GL_DEPTH_BUFFER_BIT);
        if (ventanas_) ventanas_->renderizar();
    }
    intercambiarYMedir();
}

void OGL::onF8Key() { pedirCaptura_ = true; }
void OGL::onF9Key() { capturaMosaico_ = true; }

void OGL::capturarMosaico() {
    // Sixteen tiles through the capture camera, each saved as a screenshot; the flag keeps the
    // GUI, the head-up display and the overlay scene out of them until the last.
    renderTiledCapture([this] {
        pedirCaptura_ = true;
        renderFrame();
    });
    capturaMosaico_ = false;
}

// ---- screenshots ---------------------------------------------------------------------------------

std::filesystem::path OGL::rutaCaptura(const std::filesystem::path& carpeta, std::uint32_t reloj) {
    const std::string base = "scr_" + std::to_string(reloj);
    std::filesystem::path ruta = carpeta / (base + ".png");
    // A name already used (the frame clock restarts with every run) gets a numeric suffix.
    for (int n = 1; std::filesystem::exists(ruta); ++n) ruta = carpeta / (base + "_" + std::to_string(n) + ".png");
    return ruta;
}

void OGL::takeScreenshot() {
    if (!pedirCaptura_) return;
    pedirCaptura_ = false;
    const int w = config_.current.width;
    const int h = config_.current.height;
    if (w <= 0 || h <= 0) return;
    std::vector<std::uint8_t> pixeles(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixeles.data());
    const std::filesystem::path carpeta = carpetaCapturas();
    std::error_code error;
    std::filesystem::create_directories(carpeta, error);
    const std::filesystem::path ruta = rutaCaptura(carpeta, relojFrame_);
    FIBITMAP* imagen = FreeImage_ConvertFromRawBits(pixeles.data(), w, h, w * 4, 32, FI_RGBA_RED_MASK,
                                                    FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (!imagen) return;
    FreeImage_Save(FIF_PNG, imagen, ruta.string().c_str(), PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(imagen);
}

std::filesystem::path OGL::carpetaCapturas() { return carpetasUsuario.screenshots; }
