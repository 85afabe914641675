// Relative mouse reports through the cue controller's accumulation and its filter, one report
// per iteration, while a Graphics thread takes the motion as each frame does (every `periodo`
// microseconds: a 60 Hz frame, and a far busier 1 kHz taker). A 1000 Hz mouse leaves 1 ms per
// report; the input side must stay far below that and never wait long on the frame.
//
// Run in the optimised tree: scripts/bench.sh bench_input.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/Controlador.h"
#include "app/Vista.h"

namespace {

class ControladorMedido : public Controlador {
public:
    using Controlador::Controlador;
    void ruedaRaton(std::int32_t) override {}
    void teclaPulsada(std::int32_t, std::intptr_t) override {}
    void teclaSoltada(std::int32_t, std::intptr_t) override {}
    void caracter(std::int32_t) override {}
};

void BM_MotionReport(benchmark::State& state) {
    Vista vista;
    vista.vistaLista.fijar(true);
    ControladorMedido controlador(&vista, nullptr, nullptr);
    std::atomic<bool> fin{false};
    std::atomic<long> tomas{0};
    const auto periodo = std::chrono::microseconds(state.range(0));
    std::thread grafico([&] {
        double x = 0, y = 0, z = 0;
        while (!fin.load()) {
            if (controlador.tomarMovimiento(x, y, z)) ++tomas;
            std::this_thread::sleep_for(periodo);
        }
    });
    int i = 0;
    for (auto _ : state) {
        controlador.acumularMovimiento((i & 7) - 3, (i % 5) - 2, true);
        ++i;
    }
    fin.store(true);
    grafico.join();
    state.counters["frames_taken"] = static_cast<double>(tomas.load());
}
BENCHMARK(BM_MotionReport)->Arg(16'667)->Arg(1'000)->Unit(benchmark::kNanosecond)->UseRealTime();

}  // namespace
