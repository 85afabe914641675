// Replays of a 50-shot eight-ball match on the shipped nine-foot table, one core: the processor
// time the recorder adds to the match thread over the whole match (the match played once
// recorded and once not; with the heap allocations it makes there, counted by this program's
// operator new), one recorder call on its own, writing the replay file, reading it back whole,
// and reading only its details; reported with the file size, the frames, and the ball
// nodes the frames keep per frame.
//
// Run in the optimised tree: scripts/bench.sh bench_replay.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <set>

#include "foundation/ElementoJuego.h"
#include "foundation/TextUtils.h"
#include "match/CatalogosReplay.h"
#include "match/CompetidorReplay.h"
#include "match/Replay.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "rules/Reglas8Ball.h"
#include "support/ContenidoMesa.h"
#include "support/PartidaGrabada.h"
#include "support/TestSupport.h"

// Allocations are counted per thread.
#include "ContadorAsignaciones.h"

using cuevora::bench::asignacionesDeEsteHilo;

namespace {

constexpr int kTiros = 50;

// The match, recorded once per program: content, catalogues, the replay and its file.
struct Partida {
    cuevora::test::ContenidoMesa contenido{"cloths/valdora_tournament.clt", "tables/pool_9ft/halvorsen_classic_9ft.mes",
                                           "ballsets/pool_classic/pool_classic.bst"};
    ElementoJuego sala{"Test Hall", {"pool"}};
    std::unique_ptr<Reglas8Ball> reglas;
    CatalogosReplay catalogos;
    std::unique_ptr<Replay> replay;
    cuevora::test::TempDir dir;
    std::wstring ruta;
    double msGrabacion = 0.0;
    double msSimulacion = 0.0;
    double asignacionesPorFrame = 0.0;
    double frames = 0.0;
    double nodosPorFrame = 0.0;

    Partida() {
        {
            cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
            reglas = std::make_unique<Reglas8Ball>("8 Ball", "pool", true);
        }
        catalogos.porras = {&contenido.porra};
        catalogos.flechas = {&contenido.flecha};
        catalogos.escenarios = {&sala};
        catalogos.mesas = {&contenido.mesa};
        catalogos.tapetes = {&contenido.tapete};
        catalogos.juegosBolas = {&contenido.bolas};
        catalogos.reglas = {reglas.get()};

        JugadorReplay ana("Ana", "Ruiz", "Pike", "es"), luis("Luis", "Gil", "Lu", "es");
        for (JugadorReplay* j : {&ana, &luis})
            j->tacos.push_back(std::make_shared<Taco>(&contenido.porra, &contenido.flecha, 0.74, 0.003f));
        replay = std::make_unique<Replay>(std::vector<CompetidorReplay>{CompetidorReplay(ana), CompetidorReplay(luis)},
                                          reglas.get(), &contenido.mesa, &contenido.bolas, &sala, 0);

        // The same match twice, recorded and not: the difference of the match thread's
        // processor time is the recorder's.
        cuevora::test::PartidaGrabada partida(contenido.mesa, contenido.bolas, &contenido.porra, &contenido.flecha);
        partida.contador = &asignacionesDeEsteHilo;
        for (int i = 0; i < kTiros; ++i) replay->agregarTiro(partida.jugar());
        cuevora::test::PartidaGrabada sinGrabar(contenido.mesa, contenido.bolas, &contenido.porra, &contenido.flecha);
        sinGrabar.grabar = false;
        for (int i = 0; i < kTiros; ++i) sinGrabar.jugar();
        msGrabacion = std::chrono::duration<double, std::milli>(partida.tiempoProcesador() - sinGrabar.tiempoProcesador()).count();
        msSimulacion = std::chrono::duration<double, std::milli>(sinGrabar.tiempoProcesador()).count();

        // The ball nodes the frames keep (distinct per ball over each shot).
        double nodos = 0.0;
        for (int i = 0; i < kTiros; ++i) {
            const ReplayTiro& t = *replay->getTiro(i);
            frames += static_cast<double>(t.frames.size());
            for (std::size_t b = 0; b < t.numBolas; ++b) {
                std::set<const void*> distintos;
                for (const auto& f : t.frames) distintos.insert(f.nodosBola[b].get());
                nodos += static_cast<double>(distintos.size());
            }
        }
        asignacionesPorFrame = static_cast<double>(partida.asignacionesGrabacion()) / frames;
        nodosPorFrame = nodos / frames;
        ruta = utf8ToWide((dir.path() / "partida.rpy").string());
        if (!replay->guardar(ruta, 0)) std::abort();
    }

    double bytesArchivo() const { return static_cast<double>(std::filesystem::file_size(dir.path() / "partida.rpy")); }
};

Partida& partida() {
    static Partida p;
    return p;
}

void contadores(benchmark::State& state) {
    Partida& p = partida();
    state.counters["file_MB"] = p.bytesArchivo() / 1e6;
    state.counters["frames"] = p.frames;
    state.counters["ball_nodes_per_frame"] = p.nodosPorFrame;
}

// The recorder's own processor time on the match thread over the 50 shots (the simulation
// itself is not counted, but given beside it), and its heap allocations per frame there.
void BM_GrabarPartida(benchmark::State& state) {
    Partida& p = partida();
    for (auto _ : state) state.SetIterationTime(p.msGrabacion / 1000.0);
    contadores(state);
    state.counters["allocs_per_frame"] = p.asignacionesPorFrame;
    state.counters["simulation_ms"] = p.msSimulacion;
}
BENCHMARK(BM_GrabarPartida)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One recorder call alone: the shipped ball set in its rack, two balls moving, the cue at rest,
// 1 ms steps into 10 ms frames (a new shot every 2000 frames).
void BM_RegistrarPaso(benchmark::State& state) {
    Partida& p = partida();
    RackBolas bolas = p.contenido.bolas;
    Taco taco(&p.contenido.porra, &p.contenido.flecha, 0.74, 0.003f);
    const std::vector<EventoTurno> sinEventos;
    ReplayTiro::DatosGrabacion d;
    d.numBolas = static_cast<std::uint32_t>(bolas.balls.size());
    d.intervaloFrames = 10;
    auto tiro = std::make_unique<ReplayTiro>(d);
    std::int32_t t = 0;
    for (auto _ : state) {
        if (t == 20000) {
            state.PauseTiming();
            tiro = std::make_unique<ReplayTiro>(d);
            t = 0;
            state.ResumeTiming();
        }
        bolas.balls[0].position.x += 0.001;
        bolas.balls[3].position.y += 0.001;
        tiro->registrarFrame(bolas, taco, sinEventos, t++);
    }
}
BENCHMARK(BM_RegistrarPaso);

void BM_EscribirPartida(benchmark::State& state) {
    Partida& p = partida();
    const std::wstring ruta = utf8ToWide((p.dir.path() / "copia.rpy").string());
    for (auto _ : state)
        if (!p.replay->guardar(ruta, 0)) state.SkipWithError("save failed");
    contadores(state);
}
BENCHMARK(BM_EscribirPartida)->Unit(benchmark::kMillisecond);

void BM_LeerPartida(benchmark::State& state) {
    Partida& p = partida();
    for (auto _ : state) {
        Replay leido(p.ruta, p.catalogos, true);
        benchmark::DoNotOptimize(leido.getNumTiros());
    }
    contadores(state);
}
BENCHMARK(BM_LeerPartida)->Unit(benchmark::kMillisecond);

void BM_LeerDetalles(benchmark::State& state) {
    Partida& p = partida();
    for (auto _ : state) {
        Replay leido(p.ruta, p.catalogos, false);
        benchmark::DoNotOptimize(leido.getNumTiros());
    }
}
BENCHMARK(BM_LeerDetalles)->Unit(benchmark::kMillisecond);

}  // namespace
