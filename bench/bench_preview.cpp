// Latency of the offline program's shot preview: from a change of the shot speed to new tracking
// lines, on the shipped nine-foot table with a full rack and a break-strength shot (9 m/s) at the
// standard step (0.001 s). One change at a time, and a burst of ten changes, which must leave one
// published pass (each change interrupts the pass under way and replaces the job).
//
// Run in the optimised tree: scripts/bench.sh bench_preview.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/RandomGeneratorUInt.h"
#include "match/PartidaBillar.h"
#include "match/PrevisorTiro.h"
#include "offline/JuegoBillarOffline.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;

// The offline manager in a match, aiming a break, with the tracking lines on and its worker up.
struct Previa {
    Previa() {
        const double L = contenidoPool().mesa.largo();
        utiles_random::RandomGeneratorUInt g;
        g.reseed(20260101);
        mesa.bolas.colocarEnPlantilla({{8, 5}}, L, g);
        mesa.bolas.balls[0].pocketed = false;
        mesa.bolas.balls[0].position = {0.05, -L / 4.0, 0.0};
        mesa.instalarEn(juego);
        mesa.ana->agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.7);
        mesa.ana->preferencias().trackingLines = true;
        const double grados = std::atan2(L / 2.0, -0.05) * 180.0 / M_PI;
        apuntarDesdeBlanca(*mesa.ana->getTacoActual(), contenidoPool().mesa, mesa.bolas, 9.0, grados);
        partida = std::make_shared<PartidaBillar>(mesa.configuracion());
        partida->faseTurno.store(faseTurno::APUNTANDO);
        {
            std::lock_guard<std::recursive_mutex> c(juego.cerrojoPartida);
            juego.partida = partida;
        }
        juego.estado.store(estadoJuego::JUGANDO);
        juego.velocidadGolpe.store(9.0);
        juego.iniciarPrevisor();
    }
    ~Previa() {
        juego.detenerPrevisor();
        std::lock_guard<std::recursive_mutex> c(juego.cerrojoPartida);
        juego.partida.reset();
    }

    // The counters of the worker, read under its lock.
    std::pair<std::uint64_t, std::uint32_t> publicado() {
        JuegoBillar_thrHandler& w = *juego.getPrevisor();
        std::lock_guard<std::mutex> g(w.cerrojo);
        return {w.solicitudPublicada, w.pasadasPublicadas};
    }
    // Waits until request `n` is published.
    void esperar(std::uint64_t n) {
        while (publicado().first < n) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }

    IdiomaActual idioma{"en"};
    MesaDePartida<> mesa;
    JuegoBillarOffline juego;
    std::shared_ptr<PartidaBillar> partida;
    std::uint64_t solicitudes = 0;
    int signo = 1;
};

void BM_PreviewLatency(benchmark::State& state) {
    Previa p;
    JuegoBillarOffline::LineasSeguimiento lineas;
    for (auto _ : state) {
        // A change of a thousandth of a metre per second, up and down: a break every time.
        p.juego.ajustarVelocidadGolpe(0.01 * (p.signo = -p.signo));
        p.esperar(++p.solicitudes);
        if (!p.juego.obtenerLineasSeguimiento(lineas)) state.SkipWithError("no tracking lines");
        benchmark::DoNotOptimize(lineas.puntos.data());
    }
}
BENCHMARK(BM_PreviewLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PreviewBurstOfTen(benchmark::State& state) {
    Previa p;
    std::uint64_t pasadas = 0;
    for (auto _ : state) {
        const std::uint32_t antes = p.publicado().second;
        for (int i = 0; i < 10; ++i) p.juego.ajustarVelocidadGolpe(0.01 * (p.signo = -p.signo));
        p.solicitudes += 10;
        p.esperar(p.solicitudes);
        pasadas += p.publicado().second - antes;
    }
    state.counters["published_passes_per_burst"] =
        benchmark::Counter(static_cast<double>(pasadas) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PreviewBurstOfTen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
