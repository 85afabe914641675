// The renderer's frame at 1280 x 720 under Mesa's llvmpipe in a hidden window (a private Xvfb
// when no display is set) over a loaded match: the shipped venue, the nine-foot table with its
// cloth and the sixteen classic pool balls, seen from a player's height at the baulk end; the
// scene pass, the post stages, the overlay, the composer and the swap, with every post option
// off, with bloom, blur, fixed depth of field and SMAA on, with each of those alone, and at rest
// with post effects off but the default multisampling (what a new player's settings draw). Two
// scenes: the balls scattered at rest, and a recorded break from the rack played as the replay
// viewer plays it (every frame of a 60 Hz view of the break, balls rolling, colliding and
// dropping into pockets).
// Frame times as minimum, median, 99th percentile and maximum, and for the break the frames
// over 33 ms. And the frame limiter at 60 and 144 frames per second: mean and spread of the
// intervals between released frames, and the share of the wall time the waiting spends on the
// processor.
//
// Run in the optimised tree: scripts/bench.sh bench_frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <numeric>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/glu.h>

#include "app/GraphicsConfig.h"
#include "content/Escenario.h"
#include "foundation/ElementoJuego.h"
#include "match/CompetidorReplay.h"
#include "match/EstadoJuego.h"
#include "match/JuegoBillar.h"
#include "match/Replay.h"
#include "match/ReplayCursor.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "programa/EscenarioPartidaJuego.h"
#include "render/OGL.h"
#include "rules/Reglas9Ball.h"
#include "scene/ShaderGlobals.h"
#include "support/ContenidoMesa.h"
#include "ContextoGl.h"
#include "Percentiles.h"
#include "support/GlTestContext.h"
#include "support/PartidaGrabada.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

namespace {

using cuevora::bench::percentil;

constexpr int kAncho = 1280;
constexpr int kAlto = 720;

/// The renderer with one fixed camera: a player's eye 1.3 m above the cloth beyond the baulk
/// cushion, looking down the table, 40-degree field of view. Its snapshot is the match's ball
/// set, or what a replay cursor gives for the moment once one is set. The frame runs every
/// stage the options ask for.
class OGLBanco : public OGL {
public:
    OGLBanco(JuegoBillar* juego, const GraphicsConfig& config, SDL_Window* ventana)
        : OGL(juego, nullptr, config, nullptr, [ventana] { SDL_GL_SwapWindow(ventana); }, [] {}) {}
    using OGL::limitarFrames;
    using OGL::renderFrame;
    using OGL::selloLimitador_;
    ReplayCursor* cursor = nullptr;

protected:
    void leerSimData(SimData& datos) override {
        if (cursor && cursor->obtenerDatosVista(datos)) return;
        datos.bolas = juego_ ? juego_->bolas : nullptr;
        datos.faseTurno = 1;
    }
    bool updateCamera() override {
        setViewportPerspective(kAncho, kAlto, 40.0f, 0.05f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, -2.3, 1.3, 0.0, 0.2, 0.0, 0.0, 0.0, 1.0);
        glGetFloatv(GL_MODELVIEW_MATRIX, matrizVista_.data());
        glPopMatrix();
        return false;
    }
};

GraphicsConfig configuracion(bool post, std::int32_t multimuestra = 0) {
    GraphicsConfig c;
    c.current.width = kAncho;
    c.current.height = kAlto;
    c.current.vsync = false;
    c.limitFps = 10000;
    c.antialiasing = multimuestra;
    c.bloom = post;
    c.blur = post;
    c.fixedDof = post;
    c.smaa = post ? 1 : 0;
    return c;
}

void contarTiempos(benchmark::State& state, const std::vector<double>& tiempos) {
    if (tiempos.empty()) return;
    state.counters["frames"] = static_cast<double>(tiempos.size());
    state.counters["min_ms"] = *std::min_element(tiempos.begin(), tiempos.end());
    state.counters["median_ms"] = percentil(tiempos, 0.5);
    state.counters["p99_ms"] = percentil(tiempos, 0.99);
    state.counters["max_ms"] = *std::max_element(tiempos.begin(), tiempos.end());
}

/// The match the frame is drawn over, loaded into the renderer: the shipped venue and table,
/// nine-ball rules, sixteen balls scattered at rest. The work folder is the content's "bin"
/// and the GL context current.
struct PartidaBanco {
    explicit PartidaBanco(bool post, std::int32_t multimuestra = 0)
        : pool(cuevora::test::contenidoPool()),
          venue(L"..\\data\\locations\\harbour_club\\harbour_club.esc"),
          bolas(cuevora::test::disposicionesDispersas(pool.bolas, pool.mesa, 1, 7).front()),
          renderer(&juego, configuracion(post, multimuestra), cuevora::bench::contextoGl(kAncho, kAlto).window()) {
        juego.cambiarEstado(estadoJuego::JUGANDO, false);  // the depth of field's game state
        juego.escenario = &venue;
        juego.reglas = &reglas;
        juego.mesa = &pool.mesa;
        juego.bolas = &bolas;
        renderer.initGraphics();
        renderer.loadResources();
        renderer.usarEscenarioPartida(std::make_unique<EscenarioPartidaJuego>(juego));
        renderer.esperaCargaMs = 0;
        renderer.loadTable();
        // The first frames build the buffers the scenes draw from.
        for (int i = 0; i < 3; ++i) renderer.updateFrame();
    }
    ~PartidaBanco() {
        renderer.unloadTable();
        setShaderLights({});
    }
    /// Draws one frame; its wall time in ms.
    double frame() {
        const auto inicio = std::chrono::steady_clock::now();
        renderer.updateFrame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    }

    cuevora::test::ContenidoMesa& pool;
    Escenario venue;
    Reglas9Ball reglas;
    RackBolas bolas;
    JuegoBillar juego;
    OGLBanco renderer;
};

// The balls at rest.
void frame(benchmark::State& state) {
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    PartidaBanco partida(state.range(0) != 0);
    std::vector<double> tiempos;
    for (auto _ : state) tiempos.push_back(partida.frame());
    contarTiempos(state, tiempos);
}
BENCHMARK(frame)->ArgName("post")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The balls at rest with one post effect on: 1 bloom, 2 depth of field (blur and fixed), 3 SMAA;
// what each adds to the frame with every one off, its depth pass included.
void frameEffect(benchmark::State& state) {
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    PartidaBanco partida(false);
    GraphicsConfig c = configuracion(false);
    c.bloom = state.range(0) == 1;
    c.blur = c.fixedDof = state.range(0) == 2;
    c.smaa = state.range(0) == 3 ? 1 : 0;
    partida.renderer.setBloom(c.bloom);
    partida.renderer.setBlur(c.blur);
    partida.renderer.setFixedDepthOfField(c.fixedDof);
    partida.renderer.setSmaa(c.smaa);
    for (int i = 0; i < 3; ++i) partida.frame();
    std::vector<double> tiempos;
    for (auto _ : state) tiempos.push_back(partida.frame());
    contarTiempos(state, tiempos);
}
BENCHMARK(frameEffect)->ArgName("effect")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The balls at rest with the shipped default's multisampling (the scene and the overlay drawn
// through the multisample target and resolved), post effects off: the frame a new player gets.
void frameMultimuestra(benchmark::State& state) {
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    PartidaBanco partida(false, GraphicsConfig{}.antialiasing);
    std::vector<double> tiempos;
    for (auto _ : state) tiempos.push_back(partida.frame());
    contarTiempos(state, tiempos);
    state.counters["samples"] = GraphicsConfig{}.antialiasing;
}
BENCHMARK(frameMultimuestra)->Unit(benchmark::kMillisecond)->MinTime(3.0);

/// A break from the rack played through the shot simulator on the match's table and recorded
/// as the match engine records it, in a replay the cursor plays.
struct SaqueGrabado {
    SaqueGrabado(cuevora::test::ContenidoMesa& pool, ReglasBillar* reglas) : bolas(pool.bolas) {
        for (JugadorReplay* j : {&ana, &luis})
            j->tacos.push_back(cuevora::test::tacoDe(pool));
        replay = std::make_shared<Replay>(std::vector<CompetidorReplay>{CompetidorReplay(ana), CompetidorReplay(luis)},
                                          reglas, &pool.mesa, &bolas, &sala, 0);
        cuevora::test::PartidaGrabada partida(pool.mesa, pool.bolas, &pool.porra, &pool.flecha);
        replay->agregarTiro(partida.jugar());
        cursor.apuntarA(replay);  // paused at the rack
    }

    ElementoJuego sala{"Test Hall", {"pool"}};
    JugadorReplay ana{"Ana", "Ruiz", "Pike", "es"};
    JugadorReplay luis{"Luis", "Gil", "Lu", "es"};
    RackBolas bolas;  // the positions the cursor writes for each frame
    std::shared_ptr<Replay> replay;
    ReplayCursor cursor;
};

// The break, whole, once per iteration: the view clock runs on by 16 ms per frame, so that
// every frame of a 60 Hz view of it is drawn however long drawing takes.
void frameDuranteSaque(benchmark::State& state) {
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    PartidaBanco partida(state.range(0) != 0);
    SaqueGrabado saque(partida.pool, &partida.reglas);
    partida.renderer.cursor = &saque.cursor;
    RelojFalso reloj(static_cast<std::int32_t>(platform::programClockMs()));  // on from where the frames were
    for (int i = 0; i < 3; ++i) partida.renderer.updateFrame();  // the rack before the stroke
    std::vector<double> tiempos;
    for (auto _ : state) {
        saque.cursor.iniciarTiro(1);
        // At most ten minutes of view time, should the shot never end.
        for (int i = 0; i < 37500 && saque.cursor.getModo() == ReplayCursor::REPRODUCIENDO; ++i) {
            reloj.avanzar(16);
            tiempos.push_back(partida.frame());
        }
    }
    contarTiempos(state, tiempos);
    state.counters["frames_over_33ms"] =
        static_cast<double>(std::count_if(tiempos.begin(), tiempos.end(), [](double t) { return t > 33.0; }));
    state.counters["break_s"] = static_cast<double>(saque.cursor.duracionTiro()) / 1000.0;
    partida.renderer.cursor = nullptr;
}
BENCHMARK(frameDuranteSaque)->ArgName("post")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

double cpuSegundos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The limiter alone: every release is a frame, its estimate the rate measured over the last
// 50 ms, as the frame measures it.
void limiter(benchmark::State& state) {
    GraphicsConfig c = configuracion(false);
    c.limitFps = static_cast<std::int32_t>(state.range(0));
    OGLBanco renderer(nullptr, c, nullptr);
    std::vector<double> intervalos;
    double espera = 0.0, cpu = 0.0;
    std::int64_t ultimo = OGL::relojSistema100ns();
    renderer.selloLimitador_ = ultimo;
    std::int64_t inicioVentana = ultimo;
    int framesVentana = 0;
    float estimacion = static_cast<float>(c.limitFps);
    for (auto _ : state) {
        const double cpu0 = cpuSegundos();
        const std::int64_t antes = OGL::relojSistema100ns();
        renderer.limitarFrames(estimacion);
        const std::int64_t ahora = renderer.selloLimitador_;
        cpu += cpuSegundos() - cpu0;
        espera += static_cast<double>(ahora - antes) * 1e-7;
        intervalos.push_back(static_cast<double>(ahora - ultimo) * 1e-4);
        ultimo = ahora;
        ++framesVentana;
        if (ahora - inicioVentana > 500000) {
            estimacion = static_cast<float>(framesVentana) * 1e7f / static_cast<float>(ahora - inicioVentana);
            inicioVentana = ahora;
            framesVentana = 0;
        }
    }
    const double media = std::accumulate(intervalos.begin(), intervalos.end(), 0.0) / static_cast<double>(intervalos.size());
    double varianza = 0.0;
    for (const double x : intervalos) varianza += (x - media) * (x - media);
    state.counters["mean_interval_ms"] = media;
    state.counters["stddev_ms"] = std::sqrt(varianza / static_cast<double>(intervalos.size()));
    state.counters["p99_interval_ms"] = percentil(intervalos, 0.99);
    state.counters["cpu_share_waiting"] = espera > 0.0 ? cpu / espera : 0.0;
}
BENCHMARK(limiter)->ArgName("fps")->Arg(60)->Arg(144)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
