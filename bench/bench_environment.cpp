// Environment maps and the aiming overlay under Mesa's llvmpipe in a hidden window (a private
// Xvfb when no display is set), over a loaded match: the shipped venue, the nine-foot table and
// the sixteen classic pool balls scattered at rest.
//
// - mapaEntorno: one map of 128-texel faces from above the table's centre: the six faces, then
//   2H blur quads per face (H = 0, 10 and 20: up to 240 quads), ended with glFinish. Counter
//   "quads": the blur quads of one map.
// - mapasCargaMesa: every map a table load makes (the table's, the venue's and the cues'
//   reflecting drawables, and the balls' shared one). Maps are made only at table load and
//   scene refresh, never per frame.
// - overlayApuntando: one overlay pass at 1280 x 720 while a player aims: the aim marker, the
//   crosshairs over the balls, the shot aid's ghost ball and long lines, the rules' strip.
//
// Run in the optimised tree: scripts/bench.sh bench_environment.
#include <cmath>
#include <memory>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include "app/GraphicsConfig.h"
#include "content/Escenario.h"
#include "match/EstadoJuego.h"
#include "match/JuegoBillar.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "platform/Paths.h"
#include "players/Jugador.h"
#include "programa/EscenarioPartidaJuego.h"
#include "render/OGL.h"
#include "rules/Reglas9Ball.h"
#include "scene/Material3D.h"
#include "scene/ShaderGlobals.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "support/ContenidoMesa.h"
#include "ContextoGl.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

namespace {

constexpr int kAncho = 1280;
constexpr int kAlto = 720;

/// The match with one player at the table, aiming.
class JuegoBanco : public JuegoBillar {
public:
    Jugador* actual = nullptr;
    Jugador* getJugadorActual() const override { return actual; }
};

/// The renderer with a player's view of the table; its snapshot is the ball set with the cue
/// aimed at ball 1 while the turn is in its aiming phase.
class OGLBanco : public OGL {
public:
    OGLBanco(JuegoBillar* juego, const GraphicsConfig& config, SDL_Window* ventana)
        : OGL(juego, nullptr, config, nullptr, [ventana] { SDL_GL_SwapWindow(ventana); }, [] {}) {}
    using OGL::collectReflectiveObjects;
    std::shared_ptr<Taco> taco;

protected:
    void leerSimData(SimData& datos) override {
        datos.bolas = juego_ ? juego_->bolas : nullptr;
        datos.faseTurno = 5;
        datos.tacoActual = taco;
        datos.reglas = juego_ ? juego_->reglas : nullptr;
    }
};

GraphicsConfig configuracion() {
    GraphicsConfig c;
    c.current.width = kAncho;
    c.current.height = kAlto;
    c.current.vsync = false;
    c.limitFps = 10000;
    c.antialiasing = 0;
    c.bloom = c.blur = c.fixedDof = false;
    c.smaa = 0;
    return c;
}

/// The loaded match; the work folder is the content's "bin" and the GL context current.
struct PartidaBanco {
    PartidaBanco()
        : pool(cuevora::test::contenidoPool()),
          venue(L"..\\data\\locations\\harbour_club\\harbour_club.esc"),
          bolas(cuevora::test::disposicionesDispersas(pool.bolas, pool.mesa, 1, 7).front()),
          renderer(&juego, configuracion(), cuevora::bench::contextoGl(kAncho, kAlto).window()) {
        juego.cambiarEstado(estadoJuego::JUGANDO, false);
        juego.escenario = &venue;
        juego.reglas = &reglas;
        juego.mesa = &pool.mesa;
        juego.bolas = &bolas;
        jugador.preferencias().aimLines = 2;
        jugador.preferencias().straightShot = true;
        juego.actual = &jugador;
        juego.restriccionesSala.valorLadoA = {2, 2};
        renderer.taco = cuevora::test::tacoDe(pool);
        // The cue ball aims straight at ball 1.
        const Vector3d& blanca = bolas.balls.at(0).position;
        const Vector3d& objeto = bolas.balls.at(1).position;
        renderer.taco->direction = std::atan2(objeto.y - blanca.y, objeto.x - blanca.x) * 180.0 / 3.14159265358979;
        if (renderer.taco->direction < 0.0) renderer.taco->direction += 360.0;
        renderer.taco->aimPoint = {blanca.x, blanca.y, bolas.balls.at(0).radius};
        renderer.initGraphics();
        renderer.loadResources();
        renderer.usarEscenarioPartida(std::make_unique<EscenarioPartidaJuego>(juego));
        renderer.esperaCargaMs = 0;
        renderer.loadTable();
        for (int i = 0; i < 3; ++i) renderer.updateFrame();
    }
    ~PartidaBanco() {
        renderer.unloadTable();
        setShaderLights({});
    }

    cuevora::test::ContenidoMesa& pool;
    Escenario venue;
    Reglas9Ball reglas;
    RackBolas bolas;
    JuegoBanco juego;
    Jugador jugador{"Ana", "Ruiz", "ana", 0, "es", "", false, 0, 0, false};
    OGLBanco renderer;
};

PartidaBanco& partida() {
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    static PartidaBanco p;
    return p;
}

void mapaEntorno(benchmark::State& state) {
    PartidaBanco& p = partida();
    Material3D espejo;
    espejo.reflectionCubeSize = 128;
    espejo.addTextureStage(std::make_shared<TextureStage>(1, TextureStage::kReflection, 1, "envMap", -1, 1.0f));
    const Vector3d centro{0.0, 0.0, p.bolas.balls.at(0).radius + 0.01};
    const auto pasadas = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        p.renderer.renderEnvironmentMap(nullptr, espejo, centro, 0xA0u, pasadas);
        glFinish();
    }
    state.counters["quads"] = p.renderer.quadsDifuminadoUltimoMapa();
    textureCacheRelease(espejo.getTextureStages().front()->textureName);
}
BENCHMARK(mapaEntorno)->ArgName("H")->Arg(0)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void mapasCargaMesa(benchmark::State& state) {
    PartidaBanco& p = partida();
    for (auto _ : state) {
        p.renderer.collectReflectiveObjects();
        glFinish();
    }
}
BENCHMARK(mapasCargaMesa)->Unit(benchmark::kMillisecond);

void overlayApuntando(benchmark::State& state) {
    PartidaBanco& p = partida();
    p.renderer.updateFrame();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kAncho, kAlto);
    for (auto _ : state) {
        p.renderer.renderOverlay();
        glFinish();
    }
}
BENCHMARK(overlayApuntando)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
