// The per-step table contact search on the shipped 9 ft pool table: a ball rolling in the
// middle (cloth plane only), a ball rolling along a cushion (grid search), and the physics load
// with its grid. Run from the build's bin folder so that "..\data" names the content.
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace {

Mesa& mesaCargada() {
    static cuevora::test::WorkFolderScope trabajo(cuevora::test::contentDir() / "bin");
    static Mesa mesa("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
    mesa.cargarFisica(0.028575);
    return mesa;
}

void contacto(benchmark::State& estado, double x, double y) {
    Mesa& mesa = mesaCargada();
    Bola bola;
    bola.position = {x, y, 0.0};
    bola.velocity = {0.3, 1.2, 0.0};
    bola.onSurface = true;
    bola.restingElement = *mesa.elementosTapete().front();
    for (auto _ : estado) {
        double t = 0.0;
        ContactoMesa c;
        benchmark::DoNotOptimize(mesa.detectarContacto(bola, t, c, 0.001));
        bola.onSurface = true;
    }
}

void BM_ContactoCentro(benchmark::State& estado) { contacto(estado, 0.1, 0.2); }
void BM_ContactoBanda(benchmark::State& estado) { contacto(estado, 0.6, 0.3); }

void BM_CargarFisica(benchmark::State& estado) {
    Mesa& mesa = mesaCargada();
    for (auto _ : estado) {
        mesa.liberarRejilla();
        benchmark::DoNotOptimize(mesa.cargarFisica(0.028575));
    }
}

}  // namespace

BENCHMARK(BM_ContactoCentro);
BENCHMARK(BM_ContactoBanda);
BENCHMARK(BM_CargarFisica)->Unit(benchmark::kMillisecond);
