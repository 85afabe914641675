// The match head-up display per frame under Mesa's llvmpipe at 1280 x 720 in a hidden window (a
// private Xvfb when no display is set): the match state of an aiming player with a static score
// (onMatchState) and the drawing of every panel (render), as the renderer calls them each frame;
// and the eight-ball strip with its fifteen numbered icons drawn through the renderer's drawing
// interface. The goal is at most 2 ms of processor time a frame, an eighth of a 60 fps frame.
//
// Run in the optimised tree: scripts/bench.sh bench_hud.
#include <memory>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "foundation/StringsStore.h"
#include "match/MatchTimeout.h"
#include "physics/RackBolas.h"
#include "players/ResultadoPartida.h"
#include "players/ResultadoPartido.h"
#include "render/DibujanteReglasGL.h"
#include "render/GameRulesHUDPoolBalls.h"
#include "render/HeadUpDisplay.h"
#include "rules/Reglas8Ball.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

using namespace cuevora::test;

namespace {

constexpr int kAncho = 1280;
constexpr int kAlto = 720;

GlTestContext& context() {
    static GlTestContext gl(kAncho, kAlto);
    return gl;
}

void hudFrame(benchmark::State& state) {
    const WorkFolderScope trabajo(contentDir() / "bin");
    GlTestContext& gl = context();
    gl.makeCurrent();
    gl.bindTarget();
    gl.useScreenProjection();
    StringsStore misc;
    misc.load(L"..\\lang\\misc\\en.lng", L"..\\lang\\misc\\en.lng");
    Reglas8Ball reglas("8 Ball", "pool", true);
    reglas.numJugadores = 2;
    HeadUpDisplay hud({HudPlayerInfo::make("es", {}, "Ana"), HudPlayerInfo::make("gb", {}, "Bob")}, reglas, misc,
                      kAncho, kAlto, 1.0f);
    auto partida = std::make_shared<ResultadoPartida>();
    partida->porPuntos = 1;
    partida->puntos = {42, 17};
    partida->registros[0].serieActual = 5;
    partida->registros[0].maxRun = 12;
    const DatosPartido datos;
    auto partido = std::make_shared<ResultadoPartido>(datos, 2);
    MatchTimeoutCfg cfg;
    cfg.enabled = true;
    cfg.seconds = 30;
    auto reloj = std::make_shared<MatchTimeout>(cfg);
    reloj->iniciar();
    hud.showBanner(-1);
    const auto cuadro = [&] {
        HudMatchState s;
        s.viewState = 6;
        s.phase = 5;
        s.matchResult = partido;
        s.gameResult = partida;
        s.matchTimeout = reloj;
        hud.onMatchState(std::move(s));
        hud.render();
    };
    // The first frame makes the fonts' glyph textures (about a second under llvmpipe); the goal
    // is the steady frame, so one frame is drawn before the timing starts.
    cuadro();
    glFinish();
    for (auto _ : state) cuadro();
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(hudFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void eightBallStrip(benchmark::State& state) {
    const WorkFolderScope trabajo(contentDir() / "bin");
    GlTestContext& gl = context();
    gl.makeCurrent();
    gl.bindTarget();
    gl.useScreenProjection();
    DibujanteReglasGL dibujante;
    ReglasBillar::setDibujante(&dibujante);
    installIconosHUD();
    RackBolas juego("..\\data\\ballsets\\pool_classic\\pool_classic.bst");
    Reglas8Ball reglas("8 Ball", "pool", true);
    reglas.hudAncho = kAncho;
    reglas.setMapaReglas(juego.colours);
    reglas.cargarGfx(false, {});
    reglas.setContextoGrafico(&juego);
    for (auto _ : state) reglas.dibujarOverlayReglas();
    glFinish();
    reglas.descargarGfx();
    uninstallIconosHUD();
    ReglasBillar::setDibujante(nullptr);
    GameRulesHUDPoolBalls::releaseSharedNumberText();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(eightBallStrip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
