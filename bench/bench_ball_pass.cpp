// The ball pass under Mesa's llvmpipe at 1280 x 720: the 22 balls of the shipped snooker set,
// each with its texture and the set's parameters, spread over a table-sized area and seen from
// above at an angle, drawn one after another as the renderer's frame draws them, ended with
// glFinish so the drawing is charged to the pass. The goal is 4 ms per frame, the balls' share
// of the 60 fps frame with the post effects off.
//
// llvmpipe rasterises with one thread per core, as in the game, unless LP_NUM_THREADS says
// otherwise.
//
// Run in the optimised tree: scripts/bench.sh bench_ball_pass.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <GL/glew.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include "ContextoGl.h"
#include "physics/RackBolas.h"
#include "render/BilliardsBallsetGfx.h"
#include "support/TestSupport.h"

namespace {

void ballPass(benchmark::State& state) {
    const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
    ::setenv("LP_NUM_THREADS", std::to_string(nucleos).c_str(), 0);
    cuevora::test::GlTestContext& gl = cuevora::bench::contextoGl(1280, 720);
    gl.makeCurrent();
    const cuevora::test::WorkFolderScope trabajo(cuevora::test::contentDir() / "bin");

    RackBolas juego("..\\data\\ballsets\\snooker_championship\\snooker_championship.bst");
    // Six rows of up to four balls over a 3.5 x 1.75 m area, all on the table.
    for (std::size_t i = 0; i < juego.balls.size(); ++i) {
        Bola& b = juego.balls[i];
        b.position = {-1.5 + 0.6 * static_cast<double>(i / 4), -0.6 + 0.4 * static_cast<double>(i % 4), 0.0};
        b.pocketed = false;
        b.offTable = false;
        b.present = true;
    }
    BilliardsBallsetGfx bolas(juego);
    bolas.cargarGfx();

    glViewport(0, 0, 1280, 720);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1280.0 / 720.0, 0.1, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, -2.5, 2.2, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);

    // One frame outside the timing: the driver finishes the textures' and program's set-up at
    // their first use.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bolas.visitar([](BilliardsBallGfx& g) { g.pintar(nullptr); });
    glFinish();

    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bolas.visitar([](BilliardsBallGfx& g) { g.pintar(nullptr); });
        glFinish();
    }
    state.counters["balls"] = static_cast<double>(juego.balls.size());
    bolas.descargarGfx();
    glDisable(GL_DEPTH_TEST);
}

}  // namespace

BENCHMARK(ballPass)->Unit(benchmark::kMillisecond)->UseRealTime();
