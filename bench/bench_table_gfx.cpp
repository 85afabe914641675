// The table's graphics under Mesa's llvmpipe in a hidden window (a private Xvfb when no display
// is set): a match's graphics load (Renderer::loadTable of the shipped nine-foot table with its
// cloth, the classic pool balls and two cues, the fixed wait at 0; each load is followed by its
// unload, outside the timing), and the cushion impacts sent every frame (Mesa::enviarImpactos
// with 16 balls pressing into the cushions), with the heap allocations of the calls after the
// first.
//
// Run in the optimised tree: scripts/bench.sh bench_table_gfx.
#include "ContadorAsignaciones.h"

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/ArchivoGfx.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "physics/ContactoBlando.h"
#include "players/Jugador.h"
#include "render/DoblesRenderer.h"
#include "support/ContenidoMesa.h"
#include "ContextoGl.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

using namespace cuevora::test;

namespace {


void loadTable(benchmark::State& state) {
    const WorkFolderScope trabajo(contentDir() / "bin");
    GlTestContext& gl = cuevora::bench::contextoGl(640, 360);
    gl.makeCurrent();
    // The settings file goes to a scratch folder; the window system records its calls.
    const TempDir carpeta;
    const std::wstring rutaAnterior = rutaGfxIni;
    rutaGfxIni = (carpeta.path() / "gfx.ini").wstring();
    processGlobals.gfxIniCreated = 0;
    Diario diario;
    instalarFabricaSistemaVentanas([&diario](JuegoBillar*, Vista*) { return std::make_unique<VentanasGrabadoras>(diario); });

    ContenidoMesa& pool = contenidoPool();
    RackBolas bolas = pool.bolas;
    Jugador jugador("Ana", "Ruiz", "ana", 0, "es", "", false, 0, 0, false);
    jugador.agregarTaco(&pool.porra, &pool.flecha, 0.5);
    jugador.agregarTaco(&pool.porra, &pool.flecha, 0.5);
    GraphicsConfig config;
    ControlSonidoGrabador control;
    {
        JuegoPrueba juego;
        juego.mesa = &pool.mesa;
        juego.bolas = &bolas;
        juego.jugadores = {&jugador};
        OGLPrueba renderer(&juego, config, &control, diario);
        renderer.esperaCargaMs = 0;
        renderer.loadMiscTexts();
        renderer.usarHud(std::make_unique<HudGrabador>(diario));
        renderer.createGui();
        for (auto _ : state) {
            renderer.loadTable();
            state.PauseTiming();
            renderer.unloadTable();
            diario.clear();
            state.ResumeTiming();
        }
        juego.jugadores.clear();
    }
    instalarFabricaSistemaVentanas({});
    rutaGfxIni = rutaAnterior;
}
BENCHMARK(loadTable)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void enviarImpactos(benchmark::State& state) {
    const WorkFolderScope trabajo(contentDir() / "bin");
    cuevora::bench::contextoGl(640, 360).makeCurrent();
    Mesa& mesa = contenidoPool().mesa;
    if (!mesa.cargarGfx(false, {})) {
        state.SkipWithError("the table's graphics did not load");
        return;
    }
    // Sixteen balls pressing 2 mm into the long cushions, eight on each side.
    const double x = mesa.ancho() / 2;
    std::vector<ContactoBlando> registros(16);
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const double lado = i < 8 ? 1.0 : -1.0;
        ContactoBlando& c = registros[i];
        c.axis = {-lado, 0.0, 0.0};
        c.penetration = 0.002;
        c.storedOffset = {static_cast<float>(lado * x), static_cast<float>(-1.0 + 0.25 * static_cast<double>(i % 8)), 0.03f};
    }
    mesa.enviarImpactos(registros);  // the first call sizes the arrays
    const std::int64_t antes = cuevora::bench::asignacionesDeEsteHilo();
    for (auto _ : state) mesa.enviarImpactos(registros);
    state.counters["allocs_after_first"] =
        static_cast<double>(cuevora::bench::asignacionesDeEsteHilo() - antes);
    mesa.descargarGfx();
}
BENCHMARK(enviarImpactos)->Unit(benchmark::kMicrosecond);

}  // namespace
