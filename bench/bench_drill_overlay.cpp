// The "Snooker Drills 1" set's overlay pass per frame at 1280 x 720 under Mesa's llvmpipe (a
// private Xvfb when no display is set), drawn as the renderer draws it: the process-wide drill
// lock taken, the current drill's points text and ball-on icon drawn, the lock left, one frame
// every 8 ms (the time between frames is not counted). Meanwhile a match thread judges shots
// on the same set without pause: a red potted, then a miss that ends the attempt and restarts
// the drill. The figure that matters is the frame's wait for the lock, reported as its median
// and 99th percentile (counters wait_p50_us and wait_p99_us); the goal is at most 1 ms at the
// 99th percentile.
//
// Run in the optimised tree: scripts/bench.sh bench_drill_overlay.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "Percentiles.h"
#include "foundation/EventoTurno.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "render/DibujanteReglasGL.h"
#include "render/GameRulesHUDPoolBalls.h"
#include "render/TextoHUDGL.h"
#include "rules/ReglasDrills.h"
#include "support/ContenidoMesa.h"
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

EventoTurno evento(std::int32_t tipo, std::size_t campo, std::int32_t a, std::size_t campoB = 0, std::int32_t b = 0) {
    EventoTurno e(tipo, 0);
    e.escribir<std::int32_t>(campo, a);
    if (campoB != 0) e.escribir<std::int32_t>(campoB, b);
    return e;
}

// One shot judged by the set: the events' pots applied to the balls first, as the simulator
// leaves them.
void juzgar(ReglasDrills& set, RackBolas& bolas, std::vector<EventoTurno> eventos) {
    set.alEjecutarTiro();
    const RackBolas antes = bolas;
    for (const EventoTurno& e : eventos) {
        if (e.tipo() != EV_BOLA_EMBOCADA) continue;
        const auto n = static_cast<std::size_t>(e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola));
        if (n < bolas.balls.size()) bolas.balls[n].pocketed = true;
    }
    eventos.insert(eventos.begin(), EventoTurno(EV_GOLPE_TACO, 0));
    set.procesarTiro(eventos, bolas, antes, antes);
}

void snookerDrillOverlay(benchmark::State& state) {
    const WorkFolderScope trabajo(contentDir() / "bin");
    GlTestContext& gl = context();
    gl.makeCurrent();
    gl.bindTarget();
    gl.useScreenProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DibujanteReglasGL dibujante;
    ReglasBillar::setDibujante(&dibujante);
    installIconosHUD();
    installTextoHUD();

    const ContenidoMesa& c = contenidoSnooker();
    RackBolas bolas = c.bolas;
    ReglasDrillsSnooker set;
    set.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, c.mesa.ancho(), c.mesa.largo());
    set.setMapaReglas(bolas.colours);
    set.escalaHUD = 1.0f;
    set.cargarGfx(false, {});

    std::atomic<bool> seguir{true};
    std::atomic<long> tiros{0};
    std::thread partido([&] {
        while (seguir.load()) {
            // A red potted, then a miss: the attempt ends and the drill starts again.
            std::int32_t roja = 0;
            for (std::int32_t n : set.getBolasNominables(bolas))
                if (n >= 1 && n <= 15) roja = n;
            if (roja != 0 && set.nominarBola(roja))
                juzgar(set, bolas,
                       {evento(EV_CHOQUE_BOLAS, EventoTurno::ChoqueBolas::bolaA, 0, EventoTurno::ChoqueBolas::bolaB, roja),
                        evento(EV_BOLA_EMBOCADA, EventoTurno::BolaEmbocada::bola, roja)});
            juzgar(set, bolas, {});
            tiros.fetch_add(2);
        }
    });

    CerrojoDrills& cerrojo = CerrojoDrills::instancia();
    const auto cuadro = [&]() -> double {
        const auto antes = std::chrono::steady_clock::now();
        cerrojo.entrar();
        const auto dentro = std::chrono::steady_clock::now();
        set.dibujarOverlayReglas();
        cerrojo.salir();
        return std::chrono::duration<double, std::micro>(dentro - antes).count();
    };
    // The first frames make the font's glyph textures; the goal is the steady frame.
    for (int i = 0; i < 3; ++i) cuadro();
    glFinish();
    std::vector<double> esperas;
    esperas.reserve(1 << 16);
    auto siguiente = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Frames come at a steady rate, as the renderer draws them; the match thread has the
        // time between them.
        siguiente += std::chrono::milliseconds(8);
        std::this_thread::sleep_until(siguiente);
        const auto antes = std::chrono::steady_clock::now();
        esperas.push_back(cuadro());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count());
    }
    glFinish();
    seguir = false;
    partido.join();

    state.counters["wait_p50_us"] = cuevora::bench::percentil(esperas, 0.5);
    state.counters["wait_p99_us"] = cuevora::bench::percentil(esperas, 0.99);
    state.counters["shots_judged"] = static_cast<double>(tiros.load());
    set.descargarGfx();
    uninstallTextoHUD();
    uninstallIconosHUD();
    ReglasBillar::setDibujante(nullptr);
    GameRulesHUDPoolBalls::releaseSharedNumberText();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(snookerDrillOverlay)->Unit(benchmark::kMicrosecond)->Iterations(1000)->UseManualTime();

}  // namespace
