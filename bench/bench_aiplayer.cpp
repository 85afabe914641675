// The computer opponent's search blocks on the shipped 9 ft pool table with the classic ball
// set: for seeded layouts of sixteen scattered balls, the pocket candidates of every object
// ball from the cue ball (what a chooser does first on every turn), and the visible range of
// every object ball (1000 rays each). Figures: layouts searched per second on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "rules/AIPlayer.h"
#include "support/ContenidoMesa.h"

namespace {

using cuevora::test::contenidoPool;
using cuevora::test::disposicionesDispersas;


void BM_CandidatosTronera(benchmark::State& state) {
    const std::vector<RackBolas> todas = disposicionesDispersas(contenidoPool().bolas, contenidoPool().mesa, 64, 31);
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
    const std::vector<RackBolas> todas = disposicionesDispersas(contenidoPool().bolas, contenidoPool().mesa, 64, 31);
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
