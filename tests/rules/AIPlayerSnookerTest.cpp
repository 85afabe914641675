// The snooker computer opponent: plan scores and pocket preference with their exact values,
// the value of a position for the next pot, the break-off, the targets of the ball on, the
// fallback when no ball on can be hit, the safety when nothing can be potted, the guard of the
// refinement's trials against interruptions, and whole searches on the shipped table that pot
// what they plan, whatever the worker count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <set>
#include <thread>

#include "MesaSnookerIA.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"
#include "foundation/Vector3d.h"
#include "physics/GolpeTaco.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "rules/ShotThinkingInterrupted.h"

namespace {

constexpr double kPi = std::numbers::pi;

double grados(double radianes) { return radianes * 180.0 / kPi; }

PlanTiroIA plan(int bola, double distanciaSq, double corte, double boca, double distanciaTronera) {
    auto c = std::make_shared<CandidatoTronera>();
    c->anguloCorte = kPi - corte;
    c->factorBoca = boca;
    c->distanciaTronera = distanciaTronera;
    PlanTiroIA p(c);
    p.bolaObjetivo = bola;
    p.distanciaCuadrado = distanciaSq;
    return p;
}

}  // namespace

// ---- scores -------------------------------------------------------------------------------------

TEST(SnookerPlanScore, ExactValuesOfTheCases) {
    EXPECT_EQ(AIPlayerSnooker::scorePlan(PlanTiroIA{}), 30.0);
    // Beyond 70 degrees of cut, whatever else.
    EXPECT_EQ(AIPlayerSnooker::scorePlan(plan(21, 0.01, 1.2217304763960306 + 1e-9, 2.4, 0.1)), -1.0);
    // Close (100), straight (50), wide open (50), the angle, a red (1).
    EXPECT_NEAR(AIPlayerSnooker::scorePlan(plan(3, 0.16, 0.0, 2.4, 2.0)), 201.0 + kPi, 1e-12);
    // Near the pocket (50), 35 degrees (25), tight (0), the angle, the black (21).
    const double c35 = 35.0 * kPi / 180.0;
    EXPECT_NEAR(AIPlayerSnooker::scorePlan(plan(21, 1.0, c35, 1.8, 0.5)), 96.0 + kPi - c35, 1e-12);
    // Far from both (30), exactly 70 degrees (0), opening beyond 2.4 not clamped.
    const double c70 = 1.2217304763960306;
    EXPECT_NEAR(AIPlayerSnooker::scorePlan(plan(16, 0.3, c70, 3.0, 0.9)), 30.0 + 0.0 + 100.0 + kPi - c70 + 16.0, 1e-9);
}

TEST(SnookerPlanScore, ColoursCountTheirNumberAndARedOne) {
    const auto s = [](int bola) { return AIPlayerSnooker::scorePlan(plan(bola, 0.5, 0.3, 2.0, 1.0)); };
    EXPECT_NEAR(s(21) - s(16), 5.0, 1e-12);
    EXPECT_NEAR(s(16) - s(7), 15.0, 1e-12);
    EXPECT_EQ(s(1), s(15));
}

TEST(SnookerPlanScore, PocketDesirability) {
    CandidatoTronera cerca, recta, cortada;
    cerca.distanciaTronera = 0.04;
    cerca.anguloCorte = kPi - 1.0;
    EXPECT_DOUBLE_EQ(desirabilityValue(cerca), 1.0 - 0.00004);
    cerca.anguloCorte = kPi;
    EXPECT_DOUBLE_EQ(desirabilityValue(cerca), 0.99996);
    recta.distanciaTronera = 0.1;
    recta.anguloCorte = kPi;
    EXPECT_DOUBLE_EQ(desirabilityValue(recta), 0.3 + 0.4);
    cortada = recta;
    cortada.anguloCorte = kPi - 1.57;
    EXPECT_NEAR(desirabilityValue(cortada), 0.03 + 0.4, 1e-12);
    EXPECT_TRUE(pocketDesirability(cerca, recta));
    EXPECT_TRUE(pocketDesirability(recta, cortada));
    EXPECT_FALSE(pocketDesirability(recta, recta));  // strict
}

// ---- positions on the shipped table -------------------------------------------------------------

class SnookerIAMesa : public MesaSnookerIA {
protected:
    /// The top right corner pocket's aim point.
    Vector3d esquina() const {
        for (std::int32_t n = 1; n <= 6; ++n) {
            const Vector3d c = mesa->getTronera(n).centro;
            if (c.x > 0.5 && c.y > 1.0) return {c.x, c.y, 0.0};
        }
        ADD_FAILURE() << "no top right pocket";
        return {};
    }
    /// The ghost ball of a ball at `p` for the top right corner, and the unit line to it.
    Vector3d fantasma(const Vector3d& p, Vector3d& u) const {
        const Vector3d e = esquina();
        u = Vector3d(e.x - p.x, e.y - p.y, 0.0).normalized();
        return p.difference(u.scaled(2.0 * R));
    }
};

TEST_F(SnookerIAMesa, PositionValueForTheNextPot) {
    auto ia = oponente(estado(16, 0));
    const Vector3d bola(0.45, 1.1, 0.0);
    Vector3d u;
    const Vector3d g = fantasma(bola, u);
    AIPlayerSnooker::ContextoEvaluacion ctx;
    ctx.rojasEnJuego = false;
    ctx.blanca = 0;

    struct Caso {
        int bola, rojas;
        double d, esperado;
    };
    for (const Caso& c : {Caso{16, 0, 0.10, kPi + 9.9}, Caso{16, 0, 0.30, kPi + 9.7 + 50.0},
                          Caso{5, 1, 0.10, 50.0 * kPi + 9.9}, Caso{5, 1, 0.30, 50.0 * kPi + 9.7 + 50.0}}) {
        disponer(g.difference(u.scaled(c.d)), {{c.bola, bola}});
        ia->setEstadoReglas(estado(16, c.rojas));
        ia->preparar(*bolas, *mesa);
        EXPECT_NEAR(ia->evaluatePosition(ctx, *bolas), c.esperado, 1e-5) << c.bola << " " << c.d;
    }

    // Only the black left: 1000 whatever the position; nothing to pot: 0.
    ctx.soloNegra = true;
    EXPECT_EQ(ia->evaluatePosition(ctx, *bolas), 1000.0);
    ctx.soloNegra = false;
    disponer({0.0, 0.0, 0.0}, {});
    ia->preparar(*bolas, *mesa);
    EXPECT_EQ(ia->evaluatePosition(ctx, *bolas), 0.0);
    RackBolas vacio;
    vacio.balls.clear();
    EXPECT_EQ(ia->bestNextColour(vacio, 0), 0.0);
}

TEST_F(SnookerIAMesa, TargetsOfTheBallOn) {
    disponer({0.0, -0.8, 0.0}, {{3, {-0.5, 0.6, 0.0}}, {16, {0.5, -1.0, 0.0}}, {18, {0.0, -1.1, 0.0}},
                                {21, {0.2, 1.3, 0.0}}});
    auto numeros = [&](const AIPlayerSnooker::EstadoReglas& e, bool rojas) {
        auto ia = oponente(e);
        std::vector<int> v;
        for (const Bola& b : ia->buscarObjetivos(*bolas, e, rojas)) v.push_back(b.number);
        return v;
    };
    EXPECT_EQ(numeros(estado(1, 1), true), std::vector<int>({3}));
    // Nearest first: brown (0.3 m), yellow, black.
    EXPECT_EQ(numeros(estado(18, 1), false), std::vector<int>({18, 16, 21}));
    EXPECT_EQ(numeros(estado(18, 0, true), false), std::vector<int>({18, 16, 21}));
    EXPECT_EQ(numeros(estado(18, 0), false), std::vector<int>({18}));
    EXPECT_EQ(numeros(estado(21, 0), false), std::vector<int>({21}));
    // A colour hidden behind another is no target.
    disponer({0.0, -0.8, 0.0}, {{17, {0.0, 0.0, 0.0}}, {21, {0.0, 0.8, 0.0}}});
    EXPECT_EQ(numeros(estado(21, 0), false), std::vector<int>({}));
}

TEST_F(SnookerIAMesa, BreakOffBesideBallFifteen) {
    disponer({-0.15, -1.2, 0.0}, {{15, {0.1, 1.0, 0.0}}, {1, {0.0, 0.9, 0.0}}});
    AIPlayerSnooker::EstadoReglas e;
    e.saque = true;
    auto ia = oponente(e);
    utiles_random::RandomGeneratorUInt g;
    g.reseed(5);
    const double esperada = (g.draw() % 5 + 10) * 0.44704;
    utiles_random::aiGenerator().reseed(5);
    DatosApunteTiro a;
    ia->pensar(a, *bolas, *mesa, 1);
    const Vector3d destino(0.1 + R, 1.0 + R, 0.0);
    EXPECT_DOUBLE_EQ(a.direccion, AIPlayer::anguloHacia({-0.15, -1.2, 0.0}, destino));
    EXPECT_DOUBLE_EQ(a.velocidad, esperada);
    EXPECT_EQ(a.elevacion, 0.5);
    EXPECT_EQ(a.desvioX, 0.0);
    EXPECT_EQ(a.desvioY, 0.0);
    EXPECT_EQ(a.puntoApunte[0], -0.15);
    EXPECT_EQ(a.puntoApunte[2], R);
    const std::set<double> velocidades{4.4704, 4.91744, 5.36448, 5.81152, 6.25856};
    EXPECT_TRUE(velocidades.count(std::round(a.velocidad * 1e5) / 1e5)) << a.velocidad;
}

TEST_F(SnookerIAMesa, EveryBallOnHiddenTurnsOffTheLineToIt) {
    // The pink stands between the cue ball and the only ball on: the first red, or the black
    // once the reds are gone (the first red's place then means nothing).
    struct Caso {
        int bola;
        AIPlayerSnooker::EstadoReglas estado;
    };
    for (const Caso& c : {Caso{1, estado(1, 1)}, Caso{21, estado(21, 0)}}) {
        disponer({0.0, -0.8, 0.0}, {{c.bola, {0.0, 0.8, 0.0}}, {20, {0.0, 0.0, 0.0}}});
        auto ia = oponente(c.estado);
        DatosApunteTiro a;
        ia->pensar(a, *bolas, *mesa, 1);
        EXPECT_NEAR(a.direccion, std::fmod(90.0 + grados(100.0), 360.0), 1e-9) << c.bola;
        EXPECT_NEAR(a.direccion, 59.5780, 1e-4) << c.bola;
        EXPECT_EQ(a.velocidad, 1.78816);
        EXPECT_EQ(a.elevacion, 0.5);
        EXPECT_EQ(a.desvioX, 0.0);
        EXPECT_EQ(a.desvioY, 0.0);
        // The balls it thought about are all back in play.
        EXPECT_TRUE(ia->privadas().balls[c.bola].estaEnJuego());
        EXPECT_TRUE(ia->privadas().balls[20].estaEnJuego());
    }
}

// ---- the refinement's guard ---------------------------------------------------------------------

TEST(SnookerTrialGuard, StopInterruptionAndInterruptionInsideATrial) {
    DatosApunteTiro base{};
    base.velocidad = 1.5;
    base.direccion = 42.0;
    ShotTrial t;
    t.variation.velocidad = 3.0;
    const auto cuerpo = [](ShotTrial x) {
        x.score = 77.0;
        x.aim.velocidad = x.variation.velocidad;
        return x;
    };
    const auto lanza = [](ShotTrial) -> ShotTrial { throw ShotThinkingInterrupted(); };
    const auto nunca = [] { return false; };
    const auto siempre = [] { return true; };

    struct Caso {
        const char* nombre;
        std::uint8_t pararAntes;
        bool interrumpido, lanzaDentro;
        double puntuacion;
        std::uint8_t pararDespues;
    };
    const Caso casos[] = {
        {"runs", 0, false, false, 77.0, 0},
        {"stop flag already set", 1, false, false, ShotTrial::PUNTUACION_OMITIDO, 1},
        {"interruption at the start", 0, true, false, ShotTrial::PUNTUACION_OMITIDO, 1},
        {"interruption inside the trial", 0, false, true, ShotTrial::PUNTUACION_OMITIDO, 0},
    };
    for (const Caso& c : casos) {
        std::atomic<std::uint8_t> parar{c.pararAntes};
        const ShotTrial r = AIPlayerSnooker::vigilarTrial(t, parar, c.interrumpido ? siempre : nunca, base,
                                                          c.lanzaDentro ? lanza : cuerpo);
        EXPECT_EQ(r.score, c.puntuacion) << c.nombre;
        EXPECT_EQ(parar.load(), c.pararDespues) << c.nombre;
        if (c.puntuacion < 0) {
            EXPECT_EQ(r.aim, base) << c.nombre;
        }
    }
}

TEST_F(SnookerIAMesa, InterruptedRefinementSkipsTheTrialsStartedAfterIt) {
    const Vector3d bola(0.45, 1.1, 0.0);
    Vector3d u;
    const Vector3d g = fantasma(bola, u);
    disponer(g.difference(u.scaled(0.6)), {{2, bola}});
    for (unsigned hilos : {1u, 3u}) {
        auto ia = oponente(estado(1, 1), hilos);
        ia->preparar(*bolas, *mesa);
        std::atomic<std::uint8_t> parar{0};
        AIPlayerSnooker::ContextoTrial ctx;
        ctx.parar = &parar;
        ctx.blanca = 0;
        ctx.objetivo = 2;
        ctx.base.velocidad = AIPlayerSnooker::VELOCIDAD_BASE;
        ctx.base.direccion = AIPlayer::anguloHacia(bolas->balls[0].position, g);
        ctx.evaluacion.blanca = 0;
        ia->interrumpir();
        const auto trials = ia->refinar(ctx, false, R);
        ASSERT_EQ(trials.size(), 77u);
        // Only trials that other workers took before the interruption was seen may have run.
        const auto omitidos = std::count_if(trials.begin(), trials.end(), [](const ShotTrial& t) {
            return t.score == ShotTrial::PUNTUACION_OMITIDO;
        });
        EXPECT_GE(omitidos, 77 - static_cast<long>(hilos - 1)) << hilos;
        EXPECT_EQ(parar.load(), 1);
        EXPECT_FALSE(ia->comprobarInterrupcion());  // consumed by one trial
    }
}

// ---- whole searches -----------------------------------------------------------------------------

TEST_F(SnookerIAMesa, StraightRedIsPottedAndTheWorkerCountChangesNothing) {
    const Vector3d roja(0.45, 1.1, 0.0);
    Vector3d u;
    const Vector3d g = fantasma(roja, u);
    disponer(g.difference(u.scaled(0.7)), {{4, roja}, {21, {0.0, 1.4, 0.0}}, {19, {0.0, 0.0, 0.0}}});

    DatosApunteTiro uno, cuatro;
    oponente(estado(1, 1), 1)->pensar(uno, *bolas, *mesa, 1);
    oponente(estado(1, 1), 4)->pensar(cuatro, *bolas, *mesa, 1);
    EXPECT_EQ(uno, cuatro);
    EXPECT_NE(uno.velocidad, 0.0);

    // Played on the table, the stroke pots the red and keeps the cue ball.
    RackBolas juego(*bolas);
    Taco t(*taco);
    t.colocarEnBola(juego.balls[0]);
    t.aplicarApunte(uno, *mesa, juego);
    ResultadoGolpe golpe;
    calcularGolpeTaco(juego.balls[0], t, golpe, OpcionesGolpe{1, 1, 0, 1, 1, 0});
    SimuladorFisicoBillar sim(SimConfig{2, 1, 0.001}, *mesa, juego, nullptr,
                              std::make_shared<utiles_random::RandomGeneratorPhysics>());
    sim.predecir(golpe, uno, t, 1);
    EXPECT_TRUE(juego.balls[4].pocketed);
    EXPECT_TRUE(juego.balls[0].estaEnJuego());
}

TEST_F(SnookerIAMesa, InterruptionsWhilePlanningGiveAStrokeNeverAnError) {
    const Vector3d roja(0.45, 1.1, 0.0);
    Vector3d u;
    const Vector3d g = fantasma(roja, u);
    disponer(g.difference(u.scaled(0.7)), {{4, roja}, {5, {-0.3, 0.9, 0.0}}, {21, {0.0, 1.4, 0.0}}});
    auto ia = oponente(estado(1, 2), 2);
    std::atomic<bool> fin{false};
    std::thread molesto([&] {
        while (!fin.load()) {
            ia->interrumpir();
            std::this_thread::yield();
        }
    });
    DatosApunteTiro a;
    EXPECT_NO_THROW(ia->pensar(a, *bolas, *mesa, 1));
    fin = true;
    molesto.join();
    EXPECT_TRUE(a.esFinito());
    EXPECT_GT(a.velocidad, 0.0);
    for (int n : {0, 4, 5, 21}) EXPECT_TRUE(ia->privadas().balls[n].estaEnJuego()) << n;
}

TEST_F(SnookerIAMesa, SafetyOffABallOnThatCannotBePotted) {
    // The ball on frozen on the top cushion: every pocket needs a cut beyond 88 degrees. A red
    // with the reds on, or the blue as the last colour on, which must still be hit.
    struct Caso {
        int bola;
        AIPlayerSnooker::EstadoReglas estado;
    };
    for (const Caso& c : {Caso{6, estado(1, 1)}, Caso{19, estado(19, 0)}}) {
        const Vector3d objeto(0.3, mesa->largo() / 2.0 - R - 0.0005, 0.0);
        const Vector3d blanca(0.0, 0.6, 0.0);
        disponer(blanca, {{c.bola, objeto}});
        auto ia = oponente(c.estado);
        DatosApunteTiro a;
        ia->pensar(a, *bolas, *mesa, 1);
        // The ball lies up and to the right: the left side of the ball, side on the right.
        EXPECT_DOUBLE_EQ(a.direccion, AIPlayer::anguloParaFraccion(bolas->balls[0], bolas->balls[c.bola], -0.5))
            << c.bola;
        EXPECT_DOUBLE_EQ(a.desvioX, 0.2 * R);
        EXPECT_EQ(a.desvioY, 0.0);
        EXPECT_EQ(a.elevacion, 0.0);
        EXPECT_GE(a.velocidad, 0.2);
        EXPECT_LT(a.velocidad, 8.0);
        // Struck so, the cue ball comes back within 0.15 m of the baulk cushion.
        RackBolas juego(*bolas);
        Taco t(*taco);
        t.colocarEnBola(juego.balls[0]);
        t.aplicarApunte(a, *mesa, juego);
        ResultadoGolpe golpe;
        calcularGolpeTaco(juego.balls[0], t, golpe, OpcionesGolpe{1, 1, 0, 1, 1, 0});
        juego.balls[0].velocity = {golpe.velocidad.x, golpe.velocidad.y, 0.0};
        juego.balls[0].spin = golpe.velocidadAngular;
        juego.balls[0].atRest = false;
        SimuladorFisicoBillarAnalitico paso(&juego, mesa.get());
        paso.avanzar(20.0, nullptr);
        EXPECT_LE(juego.balls[0].position.y, R - mesa->largo() / 2.0 + 0.15) << c.bola << " " << a.velocidad;
    }
}
