// The event-driven stepper on a full rack of the shipped pool ball set, on the shipped 9 ft
// pool table and tournament cloth: breaks (the cue ball at the head spot driven into the
// fifteen-ball triangle) and ordinary shots (seeded layouts of sixteen scattered balls, the
// cue ball sent at one of them), each played until every ball rests. The fixed-step shot
// simulator predicts the same breaks and shots beside it (standard step, 0.001 s). Figures:
// breaks and shots per second on one core ("items_per_second").
//
// Run in the optimised tree: scripts/bench.sh bench_stepper.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"
#include "physics/Bola.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "support/ContenidoMesa.h"

namespace {

// The shipped table, cloth, ball set and a pool cue, loaded once.
using cuevora::test::ContenidoMesa;
using cuevora::test::contenidoPool;

// A shot: the ball set before the stroke and the cue ball's initial motion.
struct Tiro {
    RackBolas bolas;
    Vector3d velocidad;
    Vector3d giro;
};

// Breaks: a shuffled triangle, the cue ball on the head spot driven at the apex at 8 m/s with a
// little follow, its line a fraction of a degree off centre so that no two are alike.
std::vector<Tiro> saques(int n) {
    ContenidoMesa& c = contenidoPool();
    utiles_random::RandomGeneratorUInt g;
    g.reseed(17);
    std::vector<Tiro> tiros;
    for (int i = 0; i < n; ++i) {
        Tiro t{c.bolas, {}, {}};
        t.bolas.colocarEnPlantilla({}, c.mesa.largo(), g);
        Bola& blanca = t.bolas.balls.at(t.bolas.cueBallIndex);
        blanca.position = {0.0, -0.25 * c.mesa.largo(), 0.0};
        const double angulo = std::numbers::pi / 2 + (i - n / 2) * 1e-4;
        t.velocidad = Vector3d(8.0 * std::cos(angulo), 8.0 * std::sin(angulo), 0.0);
        t.giro = Vector3d(-t.velocidad.y, t.velocidad.x, 0.0) / blanca.radius * 0.3;
        tiros.push_back(std::move(t));
    }
    return tiros;
}

// Ordinary shots: sixteen balls scattered without overlap, the cue ball sent at 1 to 4 m/s at
// an object ball, with some follow or draw and side.
std::vector<Tiro> tirosNormales(int n) {
    ContenidoMesa& c = contenidoPool();
    utiles_random::RandomGeneratorUInt g;
    g.reseed(23);
    auto u = [&g](double a, double b) { return a + (b - a) * (g.draw() / 4294967296.0); };
    const double W = c.mesa.ancho() / 2 - 0.03, L = c.mesa.largo() / 2 - 0.03;
    std::vector<Tiro> tiros;
    for (int i = 0; i < n; ++i) {
        Tiro t{c.bolas, {}, {}};
        for (std::size_t k = 0; k < t.bolas.balls.size(); ++k) {
            Bola& b = t.bolas.balls[k];
            b.pocketed = false;
            b.offTable = false;
            for (bool libre = false; !libre;) {
                b.position = {u(-W, W), u(-L, L), 0.0};
                libre = true;
                for (std::size_t j = 0; j < k; ++j)
                    libre = libre && (t.bolas.balls[j].position - b.position).length() > 2.2 * b.radius;
            }
        }
        const Bola& blanca = t.bolas.balls.at(t.bolas.cueBallIndex);
        const Bola& objetivo = t.bolas.balls.at(1 + static_cast<std::size_t>(u(0, 15)));
        const Vector3d d = (objetivo.position - blanca.position).normalized();
        const double rapidez = u(1.0, 4.0);
        t.velocidad = d * rapidez;
        t.giro = Vector3d(-d.y, d.x, 0.0) * (rapidez / blanca.radius * u(-0.5, 1.0));
        t.giro.z = u(-20.0, 20.0);
        tiros.push_back(std::move(t));
    }
    return tiros;
}

void jugarConStepper(benchmark::State& estado, const std::vector<Tiro>& tiros) {
    ContenidoMesa& c = contenidoPool();
    RackBolas bolas = tiros.front().bolas;
    SimuladorFisicoBillarAnalitico stepper(&bolas, &c.mesa);
    std::vector<EventoTurno> eventos;
    eventos.reserve(200);
    std::size_t i = 0;
    for (auto _ : estado) {
        const Tiro& t = tiros[i++ % tiros.size()];
        bolas.balls = t.bolas.balls;
        Bola& blanca = bolas.balls[bolas.cueBallIndex];
        blanca.velocity = t.velocidad;
        blanca.spin = t.giro;
        benchmark::DoNotOptimize(stepper.simularHastaReposo(nullptr, &eventos));
    }
    estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}

// The same shots predicted by the fixed-step simulator, each re-seeded with its number.
void jugarConSimulador(benchmark::State& estado, const std::vector<Tiro>& tiros) {
    ContenidoMesa& c = contenidoPool();
    RackBolas bolas = tiros.front().bolas;
    auto generador = std::make_shared<utiles_random::RandomGeneratorPhysics>();
    SimuladorFisicoBillar sim(SimConfig{2, 1, 0.001}, c.mesa, bolas, nullptr, generador);
    Taco taco(&c.porra, &c.flecha, 0.74, 0.003f);
    std::vector<EventoTurno> eventos;
    eventos.reserve(4096);
    std::size_t i = 0;
    for (auto _ : estado) {
        const std::size_t n = i++ % tiros.size();
        const Tiro& t = tiros[n];
        bolas.balls = t.bolas.balls;
        const Bola& blanca = bolas.balls[bolas.cueBallIndex];
        ResultadoGolpe golpe;
        golpe.velocidad = t.velocidad;
        golpe.velocidadAngular = t.giro;
        DatosApunteTiro apunte;
        apunte.velocidad = t.velocidad.length();
        apunte.direccion = std::atan2(t.velocidad.y, t.velocidad.x) * 180.0 / std::numbers::pi;
        apunte.elevacion = 2.0;
        apunte.puntoApunte[0] = blanca.position.x;
        apunte.puntoApunte[1] = blanca.position.y;
        apunte.puntoApunte[2] = blanca.radius;
        taco.strokeVelocity = apunte.velocidad;
        eventos.clear();
        sim.predecir(golpe, apunte, taco, static_cast<std::int32_t>(n), &eventos);
        benchmark::DoNotOptimize(eventos.data());
    }
    estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}

void BM_StepperSaque(benchmark::State& estado) {
    static const std::vector<Tiro> tiros = saques(64);
    jugarConStepper(estado, tiros);
}

void BM_StepperTiroNormal(benchmark::State& estado) {
    static const std::vector<Tiro> tiros = tirosNormales(64);
    jugarConStepper(estado, tiros);
}

void BM_SimuladorSaque(benchmark::State& estado) {
    static const std::vector<Tiro> tiros = saques(64);
    jugarConSimulador(estado, tiros);
}

void BM_SimuladorTiroNormal(benchmark::State& estado) {
    static const std::vector<Tiro> tiros = tirosNormales(64);
    jugarConSimulador(estado, tiros);
}

}  // namespace

BENCHMARK(BM_StepperSaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepperTiroNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimuladorSaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimuladorTiroNormal)->Unit(benchmark::kMillisecond);
