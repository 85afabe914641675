// The ball pass under Mesa's llvmpipe at 1280 x 720: the 22 balls of the shipped snooker set,
// each the shared ball model with its pictures, the set's parameters, six neighbours and three
// chalk marks, spread over a table-sized area and seen from above at an angle, drawn one after
// another as the renderer's frame draws them and in the GL state its start-up sets (back faces
// culled), ended with glFinish so the drawing is charged to the pass. The goal is 4 ms per
// frame, the balls' share of the 60 fps frame with the post effects off.
//
// llvmpipe rasterises with one thread per core, as in the game, unless LP_NUM_THREADS says
// otherwise.
//
// Run in the optimised tree: scripts/bench.sh bench_ball_pass.
#include <algorithm>
#include <cmath>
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
#include "scenegfx/Escena.h"
#include "support/TestSupport.h"

namespace {

void ballPass(benchmark::State& state) {
    const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
    ::setenv("LP_NUM_THREADS", std::to_string(nucleos).c_str(), 0);
    cuevora::test::GlTestContext& gl = cuevora::bench::contextoGl(1280, 720);
    gl.makeCurrent();
    const cuevora::test::WorkFolderScope trabajo(cuevora::test::contentDir() / "bin");
    instalarEscenasGraficas();

    RackBolas juego("..\\data\\ballsets\\snooker_championship\\snooker_championship.bst");
    // Six rows of up to four balls over a 3.5 x 1.75 m area, all on the table.
    for (std::size_t i = 0; i < juego.balls.size(); ++i) {
        Bola& b = juego.balls[i];
        b.position = {-1.5 + 0.6 * static_cast<double>(i / 4), -0.6 + 0.4 * static_cast<double>(i % 4), 0.0};
        b.pocketed = false;
        b.offTable = false;
        b.present = true;
        // Three chalk marks on each ball.
        for (int k = 0; k < 3; ++k)
            b.marks.push_back({0.004f, 0.8f, Quaternion(std::cos(0.3 * k), 0.0, std::sin(0.3 * k), 0.0), Quaternion(),
                               k, {200.0f, 210.0f, 255.0f}});
    }
    BilliardsBallsetGfx bolas(juego);
    bolas.cargarGfx();
    // Every ball sees its six nearest neighbours.
    bolas.visitar([](BilliardsBallGfx& g) {
        g.vecinos.numEntradas = 6;
        for (std::size_t k = 0; k < 6; ++k) {
            g.vecinos.direcciones[k] = {static_cast<float>(std::cos(k)), static_cast<float>(std::sin(k)), 0.0f};
            g.vecinos.colores[k] = {0.8f, 0.1f, 0.1f};
            g.vecinos.pesos[k] = 0.2f;
        }
    });
    const auto pasada = [&bolas] {
        bolas.drawBalls(nullptr);
        bolas.visitar([](BilliardsBallGfx& g) { g.drawChalkMarks(nullptr); });
    };

    glViewport(0, 0, 1280, 720);
    // The state the renderer's start-up leaves for every frame: back faces culled, depth test
    // "less or equal", blending and the alpha test as transparent materials use them.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1280.0 / 720.0, 0.1, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, -2.5, 2.2, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);

    // One frame outside the timing: the driver finishes the textures' and program's set-up at
    // their first use.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pasada();
    glFinish();

    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pasada();
        glFinish();
    }
    state.counters["balls"] = static_cast<double>(juego.balls.size());
    bolas.descargarGfx();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
}

}  // namespace

BENCHMARK(ballPass)->Unit(benchmark::kMillisecond)->UseRealTime();
