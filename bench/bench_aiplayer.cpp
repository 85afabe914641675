// The computer opponent's search blocks on the shipped 9 ft pool table with the classic ball
// set: for seeded layouts of sixteen scattered balls, the pocket candidates of every object
// ball from the cue ball (what a chooser does first on every turn), and the visible range of
// every object ball (1000 rays each). Figures: layouts searched per second on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/RandomGeneratorUInt.h"
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "rules/AIPlayer.h"
#include "support/ContenidoMesa.h"

namespace {

using cuevora::test::ContenidoMesa;
using cuevora::test::contenidoPool;

// Sixteen balls scattered over the playing area without overlap.
std::vector<RackBolas> disposiciones(int n) {
    ContenidoMesa& c = contenidoPool();
    utiles_random::RandomGeneratorUInt g;
    g.reseed(31);
    auto u = [&g](double a, double b) { return a + (b - a) * (g.draw() / 4294967296.0); };
    std::vector<RackBolas> todas;
    for (int k = 0; k < n; ++k) {
        RackBolas r = c.bolas;
        const double w = c.mesa.ancho() / 2 - 0.05, l = c.mesa.largo() / 2 - 0.05;
        for (std::size_t i = 0; i < r.balls.size(); ++i) {
            Bola& b = r.balls[i];
            b.present = true;
            b.pocketed = b.offTable = false;
            bool libre = false;
            while (!libre) {
                b.position = {u(-w, w), u(-l, l), 0.0};
                libre = true;
                for (std::size_t j = 0; j < i; ++j)
                    if (b.position.difference(r.balls[j].position).length() < 2.2 * b.radius) libre = false;
            }
        }
        todas.push_back(std::move(r));
    }
    return todas;
}

void BM_CandidatosTronera(benchmark::State& state) {
    const std::vector<RackBolas> todas = disposiciones(64);
    const Mesa& mesa = contenidoPool().mesa;
    std::size_t k = 0;
    for (auto _ : state) {
        const RackBolas& r = todas[k++ % todas.size()];
        const Vector3d blanca = r.balls[0].position;
        AIPlayer::ListaCandidatos lista;
        for (std::size_t i = 1; i < r.balls.size(); ++i)
            AIPlayer::generarCandidatosTronera(lista, r.balls[i], r, mesa, &blanca);
        benchmark::DoNotOptimize(lista.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CandidatosTronera);

void BM_RangoAnguloBola(benchmark::State& state) {
    const std::vector<RackBolas> todas = disposiciones(64);
    std::size_t k = 0;
    for (auto _ : state) {
        const RackBolas& r = todas[k++ % todas.size()];
        float rango[2];
        int visibles = 0;
        for (std::size_t i = 1; i < r.balls.size(); ++i)
            visibles += AIPlayer::rangoAnguloBola(r.balls[0], r.balls[i], r.balls, rango) ? 1 : 0;
        benchmark::DoNotOptimize(visibles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RangoAnguloBola);

}  // namespace
