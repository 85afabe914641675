// The replay cursor's frame (ReplayCursor::obtenerDatosVista), read once per rendered frame
// while a recorded 16-ball break plays on the shipped nine-foot table: the clock runs on by
// 16 ms per call (a 60 Hz view), and the break starts again from its stroke when it ends.
// Goal: under 20 us per call on one core, no heap allocation beyond the handed-over events.
//
// Run in the optimised tree: scripts/bench.sh bench_replay_cursor.
#include <benchmark/benchmark.h>

#include <memory>

#include "ContadorAsignaciones.h"
#include "foundation/ElementoJuego.h"
#include "match/CompetidorReplay.h"
#include "match/Replay.h"
#include "match/ReplayCursor.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "rules/Reglas8Ball.h"
#include "support/ContenidoMesa.h"
#include "support/PartidaGrabada.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

namespace {

void BM_CursorDuranteSaque(benchmark::State& state) {
    cuevora::test::ContenidoMesa contenido{"cloths/valdora_tournament.clt", "tables/pool_9ft/halvorsen_classic_9ft.mes",
                                           "ballsets/pool_classic/pool_classic.bst"};
    ElementoJuego sala{"Test Hall", {"pool"}};
    std::unique_ptr<Reglas8Ball> reglas;
    {
        cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
        reglas = std::make_unique<Reglas8Ball>("8 Ball", "pool", true);
    }
    JugadorReplay ana("Ana", "Ruiz", "Pike", "es"), luis("Luis", "Gil", "Lu", "es");
    for (JugadorReplay* j : {&ana, &luis})
        j->tacos.push_back(std::make_shared<Taco>(&contenido.porra, &contenido.flecha, 0.74, 0.003f));
    auto replay = std::make_shared<Replay>(std::vector<CompetidorReplay>{CompetidorReplay(ana), CompetidorReplay(luis)},
                                           reglas.get(), &contenido.mesa, &contenido.bolas, &sala, 0);
    cuevora::test::PartidaGrabada partida(contenido.mesa, contenido.bolas, &contenido.porra, &contenido.flecha);
    replay->agregarTiro(partida.jugar());  // the break from the rack

    RelojFalso reloj(1000);
    ReplayCursor cursor;
    cursor.apuntarA(replay);
    cursor.iniciarTiro(1);
    SimData sim;
    cursor.obtenerDatosVista(sim);  // the frame's event list grows once

    std::int64_t asignaciones = 0, llamadasConEventos = 0, eventos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.eventos.clear();
        reloj.avanzar(16);
        if (cursor.getModo() != ReplayCursor::REPRODUCIENDO) cursor.iniciarTiro(1);
        state.ResumeTiming();
        const std::int64_t antes = cuevora::bench::asignacionesDeEsteHilo();
        benchmark::DoNotOptimize(cursor.obtenerDatosVista(sim));
        const std::int64_t hechas = cuevora::bench::asignacionesDeEsteHilo() - antes;
        if (sim.eventos.empty()) {
            asignaciones += hechas;
        } else {
            ++llamadasConEventos;
        }
        eventos += static_cast<std::int64_t>(sim.eventos.size());
    }
    state.counters["events"] = static_cast<double>(eventos);
    state.counters["calls_with_events"] = static_cast<double>(llamadasConEventos);
    // Allocations of the calls that handed out no event: the goal is none.
    state.counters["allocs_without_events"] = static_cast<double>(asignaciones);
}
BENCHMARK(BM_CursorDuranteSaque)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
