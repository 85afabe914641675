// Decision time of the snooker computer opponent on fixed positions of the shipped table, ball
// set, cloth and cue: a straight red near a corner with the colours on their spots, and every
// red hidden (the fallback), each with one refinement worker and with the machine's threads
// (argument 0). Run from the build's bin folder so that "..\data" names the content.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "physics/Bola.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/AIPlayerSnooker.h"
#include "support/TestSupport.h"

namespace {


struct Contenido {
    Contenido()
        : trabajo(cuevora::test::contentDir() / "bin"),
          pano(L"..\\data\\cloths\\brennick_napped.clt"),
          mesa("..\\data\\tables\\snooker_12ft\\ashcombe_championship_12ft.mes"),
          bolas("..\\data\\ballsets\\snooker_championship\\snooker_championship.bst"),
          porra("..\\data\\cues\\butts\\ash_one_piece.but"),
          flecha("..\\data\\cues\\shafts\\standard_13.fl") {
        pano.cargar();
        pano.aplicarUso();
        mesa.tapete = &pano;
        mesa.cargarFisica(bolas.balls.at(0).radius);
        taco = std::make_shared<Taco>(&porra, &flecha, 0.74, 0.003f);
    }
    cuevora::test::WorkFolderScope trabajo;
    Tapete pano;
    Mesa mesa;
    RackBolas bolas;
    Porra porra;
    Flecha flecha;
    std::shared_ptr<Taco> taco;
};

Contenido& contenido() {
    static Contenido c;
    return c;
}

// Every object ball off the table but the listed ones; the cue ball at `blanca`.
RackBolas posicion(const Vector3d& blanca, std::initializer_list<std::pair<int, Vector3d>> lista) {
    RackBolas r(contenido().bolas);
    for (Bola& b : r.balls) {
        b.pocketed = true;
        b.position = Vector3d(10.0 + b.number, 10.0, 0.0);
    }
    r.balls.at(0).pocketed = false;
    r.balls.at(0).position = blanca;
    for (const auto& [n, p] : lista) {
        r.balls.at(static_cast<std::size_t>(n)).pocketed = false;
        r.balls.at(static_cast<std::size_t>(n)).position = p;
    }
    return r;
}

void decidir(benchmark::State& estado, const RackBolas& bolas) {
    Contenido& c = contenido();
    AIPlayerSnooker ia("Bot", "", {}, {}, nullptr);
    ia.setTaco(c.taco);
    const auto hilos = static_cast<unsigned>(estado.range(0));
    ia.setHilosRefinado(hilos == 0 ? std::thread::hardware_concurrency() : hilos);
    AIPlayerSnooker::EstadoReglas e;
    e.saque = false;
    e.bolaActual = 1;
    e.rojas = 1;
    ia.setEstadoReglas(e);
    for (auto _ : estado) {
        DatosApunteTiro a;
        ia.pensar(a, bolas, c.mesa, 1);
        benchmark::DoNotOptimize(a);
    }
}

void BM_RojaRecta(benchmark::State& estado) {
    decidir(estado, posicion({0.2, 0.6, 0.0}, {{4, {0.45, 1.1, 0.0}},
                                               {16, {0.29, -1.05, 0.0}},
                                               {17, {-0.29, -1.05, 0.0}},
                                               {18, {0.0, -1.05, 0.0}},
                                               {19, {0.0, 0.0, 0.0}},
                                               {20, {0.0, 0.89, 0.0}},
                                               {21, {0.0, 1.46, 0.0}}}));
}

void BM_RojaOculta(benchmark::State& estado) {
    decidir(estado, posicion({0.0, -0.8, 0.0}, {{1, {0.0, 0.8, 0.0}}, {20, {0.0, 0.0, 0.0}}}));
}

}  // namespace

BENCHMARK(BM_RojaRecta)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RojaOculta)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
