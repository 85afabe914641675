// One frame under llvmpipe: the engine's mutexes around the snapshot, the skipped frame, the
// crowd reactions, the ball order, the post stages in their order, the fade, the limiter and
// the screenshots (pixels read back from the saved file).
#include "app/CarpetasUsuario.h"
#include "foundation/EventoTurno.h"
#include "physics/Bola.h"
#include "physics/SimData.h"
#include "render/DoblesRenderer.h"
#include "render/PostFX.h"
#include "render/PruebaRenderer.h"
#include "render/TexturaGL.h"
#include "rules/AudienceBehaviour.h"
#include "scene/PublishedCamera.h"
#include "scene/ShaderInfo.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>

using namespace cuevora::test;

namespace {

/// A match manager whose snapshot, state and replay view the test sets.
class JuegoFrame : public JuegoPrueba {
public:
    bool disponible = true;
    bool vistaReplay = false;
    EstadoJuego estadoPrueba = estadoJuego::CONSTRUIDO;
    std::vector<EventoTurno> eventos;
    std::vector<std::int32_t> irA;

    bool esVistaReplay() const override { return vistaReplay; }
    EstadoJuego getEstado() const override { return estadoPrueba; }
    bool irATiro(std::int32_t t) override {
        irA.push_back(t);
        return true;
    }
};

/// A window system that paints its lower-left 8 x 8 pixels red when drawn.
class VentanasPintoras : public VentanasGrabadoras {
public:
    using VentanasGrabadoras::VentanasGrabadoras;
    // The step's answer, and a grey square the step draws of its own (none when negative).
    bool cambio = true;
    float gris = -1.0f;
    // How many times the step ran.
    int pasos = 0;
    bool avanzarFrame() override {
        ++pasos;
        if (gris >= 0.0f) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glColor3f(gris, gris, gris);
            glBegin(GL_QUADS);
            glVertex2f(-0.5f, -0.5f);
            glVertex2f(0.5f, -0.5f);
            glVertex2f(0.5f, 0.5f);
            glVertex2f(-0.5f, 0.5f);
            glEnd();
        }
        return cambio;
    }
    void renderizar() override {
        VentanasGrabadoras::renderizar();
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 8, 8);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glDisable(GL_SCISSOR_TEST);
    }
};

class OGLFrame : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    std::vector<Bola>* bolas = nullptr;
    std::vector<std::array<int, 3>> reacciones;
    JuegoFrame* juegoFrame = nullptr;
    bool vistaSuperior = false;

    using OGL::bloom_;
    using OGL::compositor_;
    using OGL::framebufferPantalla_;
    using OGL::fundido_;
    using OGL::kFramesHastaReposo;
    using OGL::kTicksPorComprobacion;
    using OGL::listaBolas_;
    using OGL::nivelFundidoConstante_;
    using OGL::profundidadCampo_;
    using OGL::programasPost_;
    using OGL::relojAnterior_;
    using OGL::relojFrame_;
    using OGL::selloLimitador_;
    using OGL::smaa_;
    using OGL::texturaEscena_;
    using OGL::texturaFundido_;

    void updateFrame() override { OGL::updateFrame(); }

protected:
    void leerSimData(SimData& out) override {
        // Another thread can take neither mutex while the snapshot is read.
        bool frameLibre = true, instantaneaLibre = true;
        std::thread([&] {
            frameLibre = juegoFrame->cerrojoFrame.try_lock();
            if (frameLibre) juegoFrame->cerrojoFrame.unlock();
            instantaneaLibre = juegoFrame->cerrojoInstantanea.try_lock();
            if (instantaneaLibre) juegoFrame->cerrojoInstantanea.unlock();
        }).join();
        d.push_back(std::string("obtenerSimData(") + (frameLibre ? "frame libre" : "frame") + "," +
                    (instantaneaLibre ? "instantanea libre" : "instantanea") + ")");
        if (!juegoFrame->disponible) throw JuegoBillar::SimDataNotAvailableException();
        out.eventos = juegoFrame->eventos;
    }
    void reproducirReaccion(std::int32_t tipo, std::int32_t nivel, std::uint8_t forzar) override {
        reacciones.push_back({tipo, nivel, forzar});
    }
    void anadirDibujablesBolas(std::vector<DibujableBola>& lista) override {
        if (!bolas) return;
        for (const Bola& b : *bolas) lista.push_back({&b});
    }
    void renderScene() override {
        // The drawn scene is plain green; the drawing thread holds the frame mutex only.
        bool instantaneaLibre = false;
        std::thread([&] {
            instantaneaLibre = juegoFrame->cerrojoInstantanea.try_lock();
            if (instantaneaLibre) juegoFrame->cerrojoInstantanea.unlock();
        }).join();
        d.push_back(std::string("renderScene(") + (instantaneaLibre ? "instantanea libre" : "instantanea") + ")");
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void updateGameFrame() override { d.push_back("updateGameFrame"); }
    void refreshReplayHud() override { d.push_back("refreshReplayHud"); }
    bool isTopViewInUse() const override { return vistaSuperior; }
};

class FrameTest : public PruebaRenderer<OGLFrame> {
protected:
    std::array<int, 2> windowSize() const override { return {64, 48}; }
    void SetUp() override {
        PruebaRenderer::SetUp();
        capturasAnteriores_ = carpetasUsuario.screenshots;
        carpetasUsuario.screenshots = carpeta_.path() / "screenshots";
        instalarFabricaSistemaVentanas([this](JuegoBillar*, Vista*) {
            auto v = std::make_unique<VentanasPintoras>(diario);
            gui = v.get();
            pintoras = v.get();
            return v;
        });
        config.current.width = 64;
        config.current.height = 48;
        config.current.vsync = false;
        config.antialiasing = 0;
        auto j = std::make_unique<JuegoFrame>();
        juegoFrame = j.get();
        juego = std::move(j);
        renderer = std::make_unique<OGLFrame>(juego.get(), config, &control, diario);
        renderer->juegoFrame = juegoFrame;
        renderer->framebufferPantalla_ = gl->targetFramebuffer();
        renderer->initGraphics();
        renderer->createGui();
        OGL::reiniciarVentanaFps(renderer->relojFrame_);
        diario.clear();
    }
    void TearDown() override {
        carpetasUsuario.screenshots = capturasAnteriores_;
        publishedCamera() = PublishedCamera();
        PruebaRenderer::TearDown();
    }

    VentanasPintoras* pintoras = nullptr;

    std::vector<std::filesystem::path> capturas() const {
        std::vector<std::filesystem::path> r;
        std::error_code e;
        for (const auto& f : std::filesystem::directory_iterator(carpeta_.path() / "screenshots", e))
            r.push_back(f.path());
        std::sort(r.begin(), r.end());
        return r;
    }
    bool libre(std::mutex& m) {
        if (!m.try_lock()) return false;
        m.unlock();
        return true;
    }

    JuegoFrame* juegoFrame = nullptr;
    std::filesystem::path capturasAnteriores_;
};

EventoTurno reaccion(std::int32_t tipo, std::int32_t kind, std::int32_t nivel, std::uint8_t forzar) {
    EventoTurno e;
    e.setTipo(tipo);
    e.escribir<std::int32_t>(AudienceBehaviour::OFFSET_TIPO_REACCION, kind);
    e.escribir<std::int32_t>(AudienceBehaviour::OFFSET_NIVEL_REACCION, nivel);
    e.escribir<std::uint8_t>(AudienceBehaviour::OFFSET_BANDERA_REACCION, forzar);
    return e;
}

/// The colour at (x, y) of a saved PNG.
RGBQUAD pixelPng(const std::filesystem::path& archivo, unsigned x, unsigned y) {
    FIBITMAP* imagen = FreeImage_Load(FIF_PNG, archivo.string().c_str());
    EXPECT_NE(imagen, nullptr) << archivo;
    if (!imagen) return RGBQUAD{};
    EXPECT_EQ(FreeImage_GetWidth(imagen), 64u);
    EXPECT_EQ(FreeImage_GetHeight(imagen), 48u);
    RGBQUAD c{};
    FreeImage_GetPixelColor(imagen, x, y, &c);
    FreeImage_Unload(imagen);
    return c;
}

TEST_F(FrameTest, TheSnapshotIsReadUnderBothMutexesAndTheSceneDrawnWithoutTheSnapshotOne) {
    juegoFrame->eventos = {reaccion(24, 1, 2, 1), reaccion(3, 9, 9, 9), reaccion(24, 2, 0, 0)};
    renderer->updateFrame();
    ASSERT_GE(diario.size(), 3u);
    EXPECT_EQ(diario[0], "obtenerSimData(frame,instantanea)");
    EXPECT_EQ(diario[1], "updateGameFrame");
    EXPECT_EQ(diario[2], "renderScene(instantanea libre)");
    EXPECT_TRUE(libre(juegoFrame->cerrojoFrame));
    EXPECT_TRUE(libre(juegoFrame->cerrojoInstantanea));
    // Two due crowd reactions, both played in this frame, with their parameters.
    EXPECT_EQ(renderer->reacciones, (std::vector<std::array<int, 3>>{{1, 2, 1}, {2, 0, 0}}));
    // The GUI over the composed frame, then the swap.
    EXPECT_EQ(std::count(diario.begin(), diario.end(), "gui.renderizar"), 1);
    EXPECT_EQ(diario.back(), "swap");
}

TEST_F(FrameTest, AMissingSnapshotDrawsNothingAndStopsTheInstantReplayInTheReplayView) {
    juegoFrame->disponible = false;
    renderer->updateFrame();
    EXPECT_EQ(diario, (Diario{"obtenerSimData(frame,instantanea)"}));
    EXPECT_TRUE(juegoFrame->irA.empty());
    juegoFrame->vistaReplay = true;
    renderer->updateFrame();
    EXPECT_EQ(juegoFrame->irA, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(libre(juegoFrame->cerrojoFrame));
    EXPECT_TRUE(libre(juegoFrame->cerrojoInstantanea));
}

TEST_F(FrameTest, BallsAreDrawnFarthestFirst) {
    publishedCamera().position = {0.0f, 0.0f, 1.0f};
    std::vector<Bola> bolas(4, Bola(0.03));
    const std::array<double, 4> ys{0.5, 2.0, -1.0, 0.1};
    for (std::size_t i = 0; i < 4; ++i) {
        bolas[i].position = {0.0, ys[i], 0.0};
        bolas[i].number = static_cast<int>(i);
    }
    renderer->bolas = &bolas;
    renderer->updateFrame();
    std::vector<int> orden;
    for (const DibujableBola& b : renderer->listaBolas_) orden.push_back(b.bola->number);
    EXPECT_EQ(orden, (std::vector<int>{1, 2, 0, 3}));
}

TEST_F(FrameTest, WithEverythingOffTheComposerGetsTheSceneItself) {
    renderer->updateFrame();
    EXPECT_EQ(renderer->compositor_->sceneTexture, renderer->texturaEscena_.get());
    gl->bindTarget();
    const Rgba8 p = gl->pixel(20, 20);
    EXPECT_GT(p[1], 100);
    EXPECT_LT(p[0], 30);
}

TEST_F(FrameTest, DepthOfFieldRunsOnlyInItsGameStatesAndNeverInATopView) {
    renderer->setFixedDepthOfField(true);
    for (int estado : {5, 7, 8, 9, 10, 11, 12, 14, 0, 1, 6, 13}) {
        juegoFrame->estadoPrueba = estado;
        renderer->profundidadCampo_->depthInput = nullptr;
        renderer->updateFrame();
        const bool corre = renderer->profundidadCampo_->depthInput != nullptr;
        EXPECT_EQ(corre, estado != 0 && estado != 1 && estado != 6 && estado != 13) << estado;
    }
    juegoFrame->estadoPrueba = 5;
    renderer->vistaSuperior = true;
    renderer->profundidadCampo_->depthInput = nullptr;
    renderer->updateFrame();
    EXPECT_EQ(renderer->profundidadCampo_->depthInput, nullptr);
}

TEST_F(FrameTest, TheStagesHandTheirOutputsOnInOrder) {
    renderer->setBloom(true);
    renderer->setSmaa(1);
    renderer->setFixedDepthOfField(true);
    juegoFrame->estadoPrueba = 5;
    renderer->nivelFundidoConstante_ = 0.5f;
    renderer->updateFrame();
    // bloom -> depth of field -> SMAA -> fade: each takes what the one before gave; bloom makes
    // its glow from the scene and gives the scene on, and the composer adds the glow as faded as
    // the frame (no full-size pass of bloom's own).
    EXPECT_EQ(renderer->bloom_->input, renderer->texturaEscena_.get());
    EXPECT_EQ(renderer->bloom_->input2, renderer->texturaEscena_.get());
    EXPECT_EQ(renderer->profundidadCampo_->colorInput, renderer->texturaEscena_.get());
    EXPECT_EQ(renderer->smaa_->input, renderer->profundidadCampo_->output.get());
    EXPECT_EQ(renderer->compositor_->sceneTexture, renderer->texturaFundido_.get());
    EXPECT_EQ(renderer->compositor_->glowTexture, renderer->bloom_->glowTexture.get());
    EXPECT_FLOAT_EQ(renderer->compositor_->glowStrength, 0.5f);
    // Half faded green (bloom's glow over a frame that is green all over lifts it above half).
    gl->bindTarget();
    const Rgba8 p = gl->pixel(20, 20);
    EXPECT_GT(p[1], 20);
    EXPECT_LT(p[1], 235);

    // Faded all the way, the glow goes with the frame: black.
    renderer->nivelFundidoConstante_ = 1.0f;
    renderer->updateFrame();
    gl->bindTarget();
    EXPECT_EQ(gl->pixel(20, 20), (Rgba8{0, 0, 0, 255}));
    // Bloom off: no glow for the composer.
    renderer->nivelFundidoConstante_ = 0.0f;
    renderer->setBloom(false);
    renderer->updateFrame();
    EXPECT_EQ(renderer->compositor_->glowTexture, nullptr);
}

TEST_F(FrameTest, TheFadeRisesToBlackRunsItsCallbackOnceAndFallsBack) {
    int llamadas = 0;
    CameraFade f;
    f.inicio = 1000;
    f.fadeIn = 200.0f;
    f.fadeOut = 400.0f;
    f.callback = std::make_shared<std::function<void()>>([&] { ++llamadas; });
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1000), 0.0f);
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1100), 0.5f);
    EXPECT_EQ(llamadas, 0);
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1200), 1.0f);
    EXPECT_EQ(llamadas, 1);
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1400), 0.5f);
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1600), 0.0f);
    EXPECT_FLOAT_EQ(OGL::nivelFundido(f, 1700), 0.0f);
    EXPECT_EQ(llamadas, 1);

    // A fade of a frame at full black: black on the screen. Its fall is a minute long, so that
    // however late a loaded machine reads the frame clock, the fade is still near full black.
    renderer->fundido_ = std::make_unique<CameraFade>(f);
    renderer->fundido_->inicio = renderer->relojFrame_ - 200;
    renderer->fundido_->fadeOut = 60000.0f;
    renderer->updateFrame();
    gl->bindTarget();
    EXPECT_LT(gl->pixel(20, 20)[1], 30);
    renderer->fundido_.reset();

    // A fade program without "porcent" still draws its quad into the fade texture.
    renderer->programasPost_[5].release();
    renderer->programasPost_[5].build(ShaderInfo("../data/common/shaders/frame.shd"));
    renderer->nivelFundidoConstante_ = 1.0f;
    renderer->updateFrame();
    EXPECT_EQ(renderer->compositor_->sceneTexture, renderer->texturaFundido_.get());
    gl->bindTarget();
    EXPECT_GT(gl->pixel(20, 20)[1], 100);
}

TEST_F(FrameTest, TheLimiterPacesOnlyWithoutVsyncAndUnderItsLimit) {
    EXPECT_EQ(OGL::periodoLimitador(60, 30.0f), 10000000 / 92);
    EXPECT_EQ(OGL::periodoLimitador(60, 200.0f), 10000000 / 60);
    EXPECT_EQ(OGL::periodoLimitador(60, std::numeric_limits<float>::infinity()), 10000000 / 60);
    EXPECT_EQ(OGL::periodoLimitador(60, std::numeric_limits<float>::quiet_NaN()), 10000000 / 60);
    EXPECT_EQ(OGL::periodoLimitador(144, 3e12f), 10000000 / 144);
    EXPECT_EQ(OGL::periodoLimitador(10, 0.0f), 10000000 / 20);

    struct Caso {
        bool vsync;
        std::int32_t limite;
        bool pausa;
    };
    for (const Caso c : {Caso{true, 60, false}, Caso{false, 10000, false}, Caso{false, 1000, true}}) {
        renderer->configuracion().current.vsync = c.vsync;
        renderer->configuracion().limitFps = c.limite;
        renderer->selloLimitador_ = 0;
        renderer->updateFrame();
        EXPECT_EQ(renderer->selloLimitador_ != 0, c.pausa) << c.vsync << " " << c.limite;
    }
}

TEST_F(FrameTest, FramesWithoutASceneArePacedAtTheLimitOrSixtyWithOrWithoutVsync) {
    // Menus draw no scene: they are paced whether or not vsync is on, at limitFPS or at 60 a
    // second when no limit is set. The waiting sleeps, so a frame is never released early.
    struct Caso {
        bool vsync;
        std::int32_t limite;
        std::int64_t periodo;
    };
    for (const Caso c : {Caso{true, 10000, 10000000 / 60}, Caso{false, 10000, 10000000 / 60}, Caso{false, 30, 10000000 / 30}}) {
        renderer->configuracion().current.vsync = c.vsync;
        renderer->configuracion().limitFps = c.limite;
        renderer->renderGuiOnlyFrame();
        const std::int64_t primero = renderer->selloLimitador_;
        EXPECT_NE(primero, 0) << c.vsync << " " << c.limite;
        renderer->renderGuiOnlyFrame();
        EXPECT_GE(renderer->selloLimitador_ - primero, c.periodo) << c.vsync << " " << c.limite;
    }
}

TEST_F(FrameTest, ScreenshotsHoldTheWindowAndNeverOverwrite) {
    renderer->onF8Key();
    renderer->updateFrame();
    const std::vector<std::filesystem::path> archivos = capturas();
    ASSERT_EQ(archivos.size(), 1u);
    // Named by the frame clock of the frame it shows (taken before that frame's swap), taken
    // before the GUI is drawn over it.
    EXPECT_EQ(archivos[0].filename().string(), "scr_" + std::to_string(renderer->relojAnterior_) + ".png");
    const RGBQUAD escena = pixelPng(archivos[0], 20, 20);
    EXPECT_GT(escena.rgbGreen, 100);
    EXPECT_LT(escena.rgbRed, 30);
    EXPECT_LT(pixelPng(archivos[0], 2, 2).rgbRed, 30);
    renderer->updateFrame();
    EXPECT_EQ(capturas().size(), 1u);  // asked for once, taken once

    // A name in use gets a suffix.
    const std::filesystem::path carpeta = carpeta_.path() / "screenshots";
    EXPECT_EQ(OGL::rutaCaptura(carpeta, 7).filename(), "scr_7.png");
    std::filesystem::copy_file(archivos[0], carpeta / "scr_7.png");
    EXPECT_EQ(OGL::rutaCaptura(carpeta, 7).filename(), "scr_7_1.png");

    // A GUI-only frame's screenshot holds the GUI only: its red corner, no scene.
    renderer->onF8Key();
    diario.clear();
    renderer->renderGuiOnlyFrame();
    EXPECT_EQ(diario, (Diario{"renderGuiOnlyFrame", "gui.renderizar", "swap"}));
    const std::vector<std::filesystem::path> despues = capturas();
    ASSERT_EQ(despues.size(), 3u);
    for (const auto& a : despues) {
        if (a == archivos[0] || a.filename() == "scr_7.png") continue;
        EXPECT_LT(pixelPng(a, 20, 20).rgbGreen, 30) << a;
        EXPECT_GT(pixelPng(a, 2, 2).rgbRed, 200) << a;
    }
}

TEST_F(FrameTest, AGuiOnlyFrameThatWouldShowWhatTheWindowShowsIsLeftOutButStillPaced) {
    renderer->configuracion().limitFps = 10000;
    pintoras->cambio = false;
    pintoras->gris = 0.5f;
    renderer->renderGuiOnlyFrame();
    EXPECT_EQ(diario, (Diario{"renderGuiOnlyFrame", "gui.renderizar", "swap"})) << "the first frame is drawn";

    // Each case changes one thing; the frame after it is drawn and swapped, the one after that
    // is left out (no drawing, no swap) and still waits its tick.
    struct Caso {
        const char* que;
        std::function<void()> cambiar;
    };
    const Caso casos[] = {
        {"nothing", [] {}},
        {"the GUI tells of a change", [this] { pintoras->cambio = true; }},
        {"the windows' own drawing changed", [this] { pintoras->gris = 0.25f; }},
        {"a texture was uploaded", [this] { renderer->imagenCambiada(); }},
        {"another frame was swapped", [this] { renderer->renderCallbackFrame(); }},
        {"a screenshot is asked for", [this] { renderer->onF8Key(); }},
    };
    for (const Caso& c : casos) {
        c.cambiar();
        const bool cambia = std::string(c.que) != "nothing";
        diario.clear();
        renderer->renderGuiOnlyFrame();
        pintoras->cambio = false;
        EXPECT_EQ(std::count(diario.begin(), diario.end(), "swap"), cambia ? 1 : 0) << c.que;
        EXPECT_EQ(std::count(diario.begin(), diario.end(), "gui.renderizar"), cambia ? 1 : 0) << c.que;
        diario.clear();
        const std::int64_t antes = renderer->selloLimitador_;
        renderer->renderGuiOnlyFrame();
        EXPECT_EQ(diario, Diario{"renderGuiOnlyFrame"}) << c.que << ": the next frame shows the same";
        EXPECT_GE(renderer->selloLimitador_ - antes, 10000000 / 60) << c.que << ": paced all the same";
    }
    EXPECT_EQ(capturas().size(), 1u) << "the screenshot was taken";
}

TEST_F(FrameTest, AGuiAtRestIsCheckedEveryFourthTickAndAtOnceAfterAWindowMessage) {
    renderer->configuracion().limitFps = 1000;
    pintoras->cambio = false;
    pintoras->gris = 0.5f;
    renderer->renderGuiOnlyFrame();
    // Runs `ticks` GUI-only frames: how many times the GUI's step ran and how many were swapped.
    const auto correr = [this](int ticks) {
        pintoras->pasos = 0;
        diario.clear();
        for (int i = 0; i < ticks; ++i) renderer->renderGuiOnlyFrame();
        return std::pair{pintoras->pasos, static_cast<int>(std::count(diario.begin(), diario.end(), "swap"))};
    };
    const int reposo = OGLFrame::kFramesHastaReposo;
    const int cada = OGLFrame::kTicksPorComprobacion;
    EXPECT_EQ(correr(reposo), std::pair(reposo, 0)) << "until the GUI is at rest, every tick is checked";
    EXPECT_EQ(correr(10 * cada), std::pair(10, 0)) << "at rest, one tick in four";

    // What time changes at rest is drawn at the next checked tick, and the GUI leaves its rest.
    pintoras->gris = 0.25f;
    EXPECT_EQ(correr(cada), std::pair(1, 1));
    EXPECT_EQ(correr(reposo), std::pair(reposo, 0));

    // A window message (a hover, a click) is checked at the very next tick, and so is every
    // tick after it until the GUI is at rest again.
    for (const auto& [que, avisar] : {std::pair<const char*, std::function<void()>>{
                                          "a message", [this] { renderer->entradaRecibida(); }},
                                      {"a queued call", [this] { renderer->publicarLlamada([] {}); renderer->processQueuedEvents(); }}}) {
        correr(reposo);
        avisar();
        pintoras->gris = 0.75f - pintoras->gris;
        EXPECT_EQ(correr(1), std::pair(1, 1)) << que;
        EXPECT_EQ(correr(cada * 2), std::pair(cada * 2, 0)) << que;
    }

    // A screenshot asked for at rest is taken at the next tick.
    correr(reposo);
    renderer->onF8Key();
    EXPECT_EQ(correr(1), std::pair(1, 1));
    EXPECT_EQ(capturas().size(), 1u);
}

}  // namespace
