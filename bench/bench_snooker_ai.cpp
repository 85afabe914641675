// Decision time of the snooker computer opponent on fixed positions of the shipped table, ball
// set, cloth and cue: a straight red near a corner with the colours on their spots, and every
// red hidden (the fallback), each with one refinement worker and with the machine's threads
// (argument 0). Run from the build's bin folder so that "..\data" names the content.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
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

#include "MarcasTiza.h"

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

// A mid-frame layout: `rojas` reds scattered from a seed (no two closer than a ball's width
// apart, clear of the cushions), the colours on their spots, the cue ball between them,
// carrying 19 chalk marks as it does from about the twentieth stroke of a match on.
RackBolas mitadDeFrame(int rojas, std::uint32_t semilla) {
    RackBolas r(contenido().bolas);
    const double L = contenido().mesa.largo();
    const double W = contenido().mesa.ancho();
    const double baulk = -L / 2.0 + 0.737;
    auto& b = r.balls;
    for (Bola& x : b) {
        x.pocketed = true;
        x.position = Vector3d(10.0 + x.number, 10.0, 0.0);
    }
    const std::array<Vector3d, 6> puntos{Vector3d(0.292, baulk, 0.0), Vector3d(-0.292, baulk, 0.0),
                                         Vector3d(0.0, baulk, 0.0),   Vector3d(0.0, 0.0, 0.0),
                                         Vector3d(0.0, L / 4.0, 0.0), Vector3d(0.0, L / 2.0 - 0.324, 0.0)};
    std::vector<Vector3d> ocupadas(puntos.begin(), puntos.end());
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        b.at(16 + i).pocketed = false;
        b.at(16 + i).position = puntos[i];
    }
    std::uint32_t x = semilla;
    const auto azar = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<double>(x >> 8) / 16777216.0;
    };
    const auto colocar = [&](Bola& bola) {
        for (;;) {
            const Vector3d p((azar() - 0.5) * (W - 0.2), (azar() - 0.5) * (L - 0.2), 0.0);
            bool libre = true;
            for (const Vector3d& o : ocupadas) libre = libre && (p - o).length() > 0.07;
            if (!libre) continue;
            ocupadas.push_back(p);
            bola.pocketed = false;
            bola.position = p;
            return;
        }
    };
    for (int i = 1; i <= rojas; ++i) colocar(b.at(static_cast<std::size_t>(i)));
    colocar(b.at(0));
    cuevora::bench::marcarBlanca(b.at(0), 19);
    return r;
}

void decidir(benchmark::State& estado, const RackBolas& bolas, std::int32_t bolaActual = 1, std::int32_t rojas = 1) {
    Contenido& c = contenido();
    AIPlayerSnooker ia("Bot", "", {}, {}, nullptr);
    ia.setTaco(c.taco);
    const auto hilos = static_cast<unsigned>(estado.range(0));
    ia.setHilosRefinado(hilos == 0 ? std::thread::hardware_concurrency() : hilos);
    AIPlayerSnooker::EstadoReglas e;
    e.saque = false;
    e.bolaActual = bolaActual;
    e.rojas = rojas;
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

// Mid-frame: range(1) reds scattered (seeded by range(2)), red on (range(3) 0) or colour on
// (range(3) 1, the black nominated); range(0) threads as above.
void BM_MitadDeFrame(benchmark::State& estado) {
    const auto rojas = static_cast<int>(estado.range(1));
    const RackBolas bolas = mitadDeFrame(rojas, static_cast<std::uint32_t>(estado.range(2)));
    decidir(estado, bolas, estado.range(3) == 0 ? 1 : 21, rojas);
}

}  // namespace

// The CPU column is the whole process's (the refinement workers included).
BENCHMARK(BM_RojaRecta)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RojaOculta)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_MitadDeFrame)
    ->ArgsProduct({{2}, {6, 10, 14}, {3, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
