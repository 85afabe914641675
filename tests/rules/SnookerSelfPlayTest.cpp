// The snooker computer opponent plays whole frames against itself on the shipped table, ball
// set, cloth and cue, every shot simulated with the full physics and judged by the snooker
// rules, from the break-off to the end of the frame, with fixed seeds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CargadorVozFalso.h"
#include "MesaSnookerIA.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "physics/GolpeTaco.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasSnooker.h"
#include "rules/ReglasSnooker6.h"

namespace {

// Fixture that joins the computer opponent, the physics and the rules into one loop, with fixed
// random seeds and a fake voice loader.
class SnookerContraSiMismo : public MesaSnookerIA {
protected:
    void SetUp() override {
        MesaSnookerIA::SetUp();
        LocucionesReglas::instancia().instalarCargador(voz);
        // Two separate random sources are in use, the C library's and the rules' own. Both are
        // seeded so that the racks and the play do not start differently on each run.
        std::srand(7);
        utiles_random::rulesGenerator().reseed(1);
    }
    void TearDown() override {
        // The announcer is a single shared instance, so the fake loader is removed again before
        // later tests can meet it.
        LocucionesReglas::instancia().instalarCargador(nullptr);
        MesaSnookerIA::TearDown();
    }

    /// Plays a frame of `reglas` to its end (at most `maximo` shots); returns the shots played.
    int jugarFrame(ReglasSnooker& reglas, int maximo) {
        reglas.setGeometriaMesa(mesa.get());
        reglas.iniciarPartida(*bolas, 6, false, 0, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, mesa->ancho(),
                              mesa->largo());
        std::unique_ptr<AIPlayer> jugador(reglas.crearJugadorIA("Bot", "", {}, {}));
        // The factory returns the base type. If the cast fails, the failure is recorded and zero
        // shots are returned, so the pointer is never dereferenced.
        auto* snooker = dynamic_cast<AIPlayerSnooker*>(jugador.get());
        if (!snooker) {
            ADD_FAILURE() << "the snooker rules give no snooker opponent";
            return 0;
        }
        AIPlayerSnooker& ia = *snooker;
        ia.setTaco(taco);
        ia.setHilosRefinado(4);
        SimuladorFisicoBillar sim(SimConfig{2, 1, 0.001}, *mesa, *bolas, nullptr,
                                  std::make_shared<utiles_random::RandomGeneratorPhysics>());
        // Before the first shot there is no previous one, so the racked balls stand in for it.
        RackBolas antes(*bolas);
        int tiros = 0;
        // The shot limit ends the loop even if the frame never does; callers must check
        // juegoTerminado to tell the two apart.
        while (!reglas.estado->juegoTerminado && tiros < maximo) {
            ++tiros;
            DatosApunteTiro a;
            ia.pensar(a, *bolas, *mesa, tiros);
            // A fatal ASSERT cannot be used in a function that returns a value, so a bad aim is
            // recorded and the loop goes on.
            EXPECT_TRUE(a.esFinito()) << "shot " << tiros;
            // Each shot works on its own copy, which leaves the shared cue as it was. The cue is
            // placed at the ball before the aim is applied, and the stroke is computed from the
            // result.
            Taco t(*taco);
            Bola& blanca = bolas->balls.at(bolas->cueBallIndex);
            t.colocarEnBola(blanca);
            t.aplicarApunte(a, *mesa, *bolas);
            ResultadoGolpe golpe;
            calcularGolpeTaco(blanca, t, golpe, ia.getOpcionesGolpe());
            // Copied before the simulation because the rules compare the balls at the stroke with
            // those the shot leaves in bolas.
            const RackBolas alGolpe(*bolas);
            std::vector<EventoTurno> eventos;
            sim.predecir(golpe, a, t, tiros, &eventos);
            reglas.procesarTiro(eventos, *bolas, alGolpe, antes);
            // Updated only after judging, since procesarTiro still needs the balls as the previous
            // shot left them.
            antes = *bolas;
        }
        return tiros;
    }

    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
};

}  // namespace

TEST_F(SnookerContraSiMismo, PlaysAWholeFrameFromTheBreakOff) {
    ReglasSnooker reglas;
    const int tiros = jugarFrame(reglas, 600);
    EXPECT_TRUE(reglas.estado->juegoTerminado) << tiros << " shots";
    // Rules out a frame that ends at once, as well as the zero returned when no snooker opponent
    // was created.
    EXPECT_GT(tiros, 1);
    RecordProperty("shots", tiros);
}

TEST_F(SnookerContraSiMismo, OnlyFullSnookerHasTheSnookerOpponent) {
    ReglasSnooker completo;
    ReglasSnooker6 seisRojas;
    // The players are declared after the rule sets and so are destroyed first, which keeps the
    // rules pointer they hold valid throughout.
    std::unique_ptr<AIPlayer> a(completo.crearJugadorIA("A", "", {}, {})), b(seisRojas.crearJugadorIA("B", "", {}, {}));
    EXPECT_NE(dynamic_cast<AIPlayerSnooker*>(a.get()), nullptr);
    EXPECT_EQ(a->getReglas(), &completo);
    EXPECT_EQ(dynamic_cast<AIPlayerSnooker*>(b.get()), nullptr);
}
