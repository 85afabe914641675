// The frame the renderer reads once per rendered frame (JuegoBillar::obtenerSimData) while a
// 16-ball break is shown: the match's snapshot, the running shot's frame and its due events.
// Goal: under 20 us per call on one core, no heap allocation beyond the due events.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "ContadorAsignaciones.h"
#include "match/CurvaGolpe.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;

void BM_ObtenerSimDataDuranteSaque(benchmark::State& state) {
    WorkFolderScope carpeta(sourceDir() / "bin");
    IdiomaActual idioma("en");
    MesaDePartida<> mesa;
    JuegoBillar juego;
    mesa.instalarEn(juego);
    juego.simBufferSize = 50;
    juego.simBufferInterval_ms = 2;
    std::shared_ptr<Replay> replay;
    auto partida = juego.crearPartidaBillar(replay);
    partida->comenzar(0, 0);
    const RackBolas rack = mesa.bolas;
    partida->setPruebaMemoria([] { return true; });
    juego.partida = partida;
    juego.estado = estadoJuego::JUGANDO;

    // The break, played on its own thread for as long as the benchmark reads it.
    Taco taco{&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f};
    std::atomic<bool> fin{false};
    std::thread tiro([&] {
        while (!fin.load()) {
            const TiroApuntado t = apuntarTiro(*partida, taco, 8.0, 90.0);
            partida->ejecutarTiro(t.golpe, t.apunte, taco, 7, CurvaGolpe{});
            // The next break starts from the rack again.
            std::lock_guard<std::mutex> g(mesa.cerrojoBolas);
            mesa.bolas = rack;
            std::lock_guard<std::mutex> e(partida->cerrojoEventosTiro);
            partida->eventosTiro.clear();
        }
    });
    while (!partida->getSimulador().getAnillo().estaActivo()) std::this_thread::yield();

    SimData datos;
    juego.obtenerSimData(datos);  // the frame's lists grow once
    std::size_t eventos = 0;
    std::int64_t asignaciones = 0;
    std::int64_t llamadasConEventos = 0;
    for (auto _ : state) {
        const std::int64_t antes = cuevora::bench::asignacionesDeEsteHilo();
        juego.obtenerSimData(datos);
        const std::int64_t hechas = cuevora::bench::asignacionesDeEsteHilo() - antes;
        if (datos.eventos.empty()) {
            asignaciones += hechas;
        } else {
            ++llamadasConEventos;
        }
        eventos += datos.eventos.size();
        benchmark::DoNotOptimize(datos.bolas);
    }
    state.counters["events"] = static_cast<double>(eventos);
    state.counters["calls_with_events"] = static_cast<double>(llamadasConEventos);
    // Allocations of the calls that handed out no event: the goal is none.
    state.counters["allocs_without_events"] = static_cast<double>(asignaciones);
    fin.store(true);
    partida->getSimulador().abortarTiro();
    tiro.join();
    juego.partida.reset();
}
BENCHMARK(BM_ObtenerSimDataDuranteSaque)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
