/*
 * Puts shots through the common shot processing of a rule set and checks what each one leaves
 * behind: the order of the steps taken, the foul record, the queued speech, the status text and
 * the ball to aim at. The rule set under test logs its steps as strings in `registro`, and a test
 * can act in the middle of the judgement through the `alEvaluar` hook. A test first arranges state
 * on `reglas` and `bolas`, then sends an event list through tiro(), then reads the log and the
 * state. An installed hook stays in place for later shots until the test replaces it.
 */
#include <gtest/gtest.h>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "physics/AreaY.h"

namespace {

using tiros::L;
using tiros::W;

class ProcesarTiro : public InstalacionReglas {
protected:
    void SetUp() override {
        InstalacionReglas::SetUp();
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, W, L);
        // Starting the game may write to the log as well; emptying it here lets a test compare the
        // whole log with what its own shot wrote.
        reglas.registro.clear();
    }
    // The events are not applied to the balls here, so a test that needs a pocketed or moved ball
    // sets it itself, before the shot or inside the hook. One snapshot serves as both of the
    // earlier ball sets that procesarTiro takes.
    void tiro(const std::vector<EventoTurno>& eventos) {
        antes = bolas;
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }

    ReglasPrueba reglas;
    RackBolas bolas = tiros::juegoBolas(16);
    RackBolas antes;
};

TEST_F(ProcesarTiro, ChosenOptionsAreReadBeforeTheJudgementAndOffersLastOneShot) {
    reglas.activarOpcionTurno(ReglasPrueba::OPCION_SEGURIDAD);
    reglas.opcionesTurnoActivas[0].elegida = 1;
    AreaY zona(0.0, 1.0);
    bolas.balls[0].hasPlacementArea = true;
    bolas.balls[0].setPlacementArea(&zona);
    // Leftovers of an earlier shot: a foul and a pending message that the new shot has to clear,
    // as the zeros checked below show.
    reglas.estadoPrueba.falta = 1;
    reglas.estadoPrueba.mensajePendiente = 1;
    tiro({EventoTurno(EV_GOLPE_TACO, 1), EventoTurno(EV_CHOQUE_BOLAS, 2)});
    // The log shows "seguridad=1" although the list of options is empty afterwards, so the choice
    // is read before the offers are dropped.
    EXPECT_EQ(reglas.registro,
              (std::vector<std::string>{"reiniciarDatosTiro", "registrarEventos 2", "evaluarTiro seguridad=1"}));
    EXPECT_TRUE(reglas.opcionesTurnoActivas.empty());
    EXPECT_FALSE(bolas.balls[0].hasPlacementArea);
    EXPECT_EQ(bolas.balls[0].placementArea(), nullptr);
    EXPECT_EQ(reglas.estadoPrueba.falta, 0);
    EXPECT_EQ(reglas.estadoPrueba.mensajePendiente, 0);
    EXPECT_EQ(reglas.textoEstado, "status 0");
}

TEST_F(ProcesarTiro, PassingTheTurnSkipsTheJudgementAndRacksForTheOtherSide) {
    reglas.activarOpcionTurno(0xF0);
    reglas.opcionesTurnoActivas[0].elegida = 1;
    // A marker text: if it is still there after the shot, a passed turn did not rebuild the
    // status.
    reglas.textoEstado = "before";
    tiro({});
    EXPECT_EQ(reglas.registro, (std::vector<std::string>{"reiniciarDatosTiro", "colocarBolas"}));
    EXPECT_EQ(reglas.estadoPrueba.jugador, 1);
    EXPECT_EQ(reglas.estadoPrueba.jugadorAnterior, 1);
    EXPECT_EQ(reglas.turnoPasado, 1);
    EXPECT_EQ(reglas.textoEstado, "before");
    EXPECT_TRUE(reglas.opcionesTurnoActivas.empty());

    // Offered but not chosen: the shot is judged.
    reglas.activarOpcionTurno(0xF0);
    // The new offer keeps `elegida` unset, so this shot goes through the normal judgement and
    // `turnoPasado` falls back to 0.
    tiro({});
    EXPECT_EQ(reglas.registro.back(), "evaluarTiro seguridad=0");
    EXPECT_EQ(reglas.turnoPasado, 0);
}

TEST_F(ProcesarTiro, AnExpiredShotClockIsAFoulCountedOnce) {
    struct Caso {
        std::uint8_t saque;
        bool faltaEnEvaluacion;
    };
    for (const Caso& caso : {Caso{1, false}, Caso{0, false}, Caso{0, true}}) {
        reglas.estadoPrueba.saque = caso.saque;
        // One rule set serves all three rows, so the foul count restarts here; otherwise the
        // second row would find 2 instead of 1.
        reglas.estadoPrueba.resultado.registros[0].fouls = 0;
        // The hook holds `caso` by reference and is therefore installed anew for each row. In the
        // third row the clock foul is already recorded when the judgement runs, so a second foul
        // with text 7 is refused and text 500 stays.
        reglas.alEvaluar = [&](const std::vector<EventoTurno>&, RackBolas&) {
            if (caso.faltaEnEvaluacion) {
                EXPECT_FALSE(reglas.registrarFalta(true, 7));
            }
        };
        tiro({EventoTurno(ReglasBillar::EV_TIEMPO_AGOTADO, 0), EventoTurno(EV_GOLPE_TACO, 1)});
        const auto& e = reglas.estadoPrueba;
        EXPECT_EQ(e.tiempoAgotado, 1);
        EXPECT_EQ(e.falta, 1);
        EXPECT_EQ(e.textoFalta, 500);
        // A clock foul on the break leaves the flag at 1, and one on a later shot leaves it at 0.
        EXPECT_EQ(e.bolaEnManoCocina, caso.saque);
        EXPECT_EQ(e.resultado.registros[0].fouls, 1);
        EXPECT_EQ(reglas.getTextoFalta(), "Foul: shot clock");
        // The referee calls the foul.
        ASSERT_EQ(reglas.locuciones.items.size(), 1u);
        EXPECT_EQ(voz->ruta(reglas.locuciones.items[0].sonido), L"..\\data\\sound\\speech/foul.ogg");
        EXPECT_EQ(reglas.locuciones.items[0].prioridad, 2);
    }
}

TEST_F(ProcesarTiro, FoulsAreRecordedOncePerShotWithTheirText) {
    reglas.alEvaluar = [&](const std::vector<EventoTurno>&, RackBolas&) {
        // A false condition records nothing and does not use up the shot's one foul: text 7 is
        // still accepted next, and only then is text 9 refused.
        EXPECT_FALSE(reglas.registrarFalta(false, 8));
        reglas.estadoPrueba.bolaEnManoCocina = 1;
        EXPECT_TRUE(reglas.registrarFalta(true, 7));
        EXPECT_FALSE(reglas.registrarFalta(true, 9));
        // The rule set's own speech comes first: no foul call over it.
        reglas.locuciones.encolarPausa(5, 3);
    };
    tiro({EventoTurno(EV_GOLPE_TACO, 1)});
    const auto& e = reglas.estadoPrueba;
    EXPECT_EQ(e.falta, 1);
    EXPECT_EQ(e.textoFalta, 7);
    EXPECT_EQ(e.bolaEnManoCocina, 0);
    EXPECT_EQ(e.resultado.registros[0].fouls, 1);
    EXPECT_EQ(reglas.getTextoFalta(), "Own foul");
    ASSERT_EQ(reglas.locuciones.items.size(), 1u);
    // The 5 ms delay identifies the one queued item as the hook's own pause.
    EXPECT_EQ(reglas.locuciones.items[0].retardoMs, 5);

    // A text the rule set lacks comes from the common texts.
    reglas.estadoPrueba.textoFalta = 9;
    EXPECT_EQ(reglas.getTextoFalta(), "Common nine");
    reglas.estadoPrueba.textoFalta = 12345;
    EXPECT_EQ(reglas.getTextoFalta(), "__NO_STRING_DEFINED__");
}

TEST_F(ProcesarTiro, TheNextTurnAimsAtTheBallNearestTheCueBall) {
    reglas.alEvaluar = [&](const std::vector<EventoTurno>&, RackBolas& b) {
        b.balls[0].position = Vector3d(0.0, 1.05, 0.0);  // next to ball 10 at y = 1.0
        b.balls[11].pocketed = true;                     // ball 11 at y = 1.1 would be as near
        reglas.estadoPrueba.jugador = 1;
    };
    tiro({EventoTurno(EV_GOLPE_TACO, 1)});
    // The hook moves the cue ball and changes the side during the judgement, so target and status
    // must both be worked out after it. Ball 10 is 0.05 away.
    EXPECT_EQ(reglas.getBolaObjetivo(), 10);
    EXPECT_EQ(reglas.textoEstado, "status 1");

    // With nothing else on the table the target is 1.
    reglas.alEvaluar = [&](const std::vector<EventoTurno>&, RackBolas& b) {
        for (std::size_t i = 1; i < b.balls.size(); ++i) b.balls[i].offTable = true;
    };
    tiro({});
    EXPECT_EQ(reglas.getBolaObjetivo(), 1);
}

TEST_F(ProcesarTiro, UnknownEventsAndForeignBallNumbersPassThroughHarmlessly) {
    std::vector<EventoTurno> eventos;
    for (std::int32_t tipo : {99, 1000, -5, 23, 24, 32}) eventos.emplace_back(tipo, 1);
    EventoTurno raro(EV_BOLA_EMBOCADA, 2);
    // Neither number fits a ball or a pocket, so using one as an index without a range check would
    // read far outside the arrays.
    raro.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, 1 << 30);
    raro.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, -7);
    eventos.push_back(raro);
    EXPECT_NO_THROW(tiro(eventos));
    EXPECT_EQ(reglas.registro.back(), "evaluarTiro seguridad=0");
    EXPECT_EQ(reglas.estadoPrueba.falta, 0);
}

TEST_F(ProcesarTiro, CallsFollowTheRuleSetsUseOfThem) {
    EXPECT_FALSE(reglas.nominarBola(3));
    EXPECT_EQ(reglas.getBolaNominada(), -1);
    // With calls off, the pocket setter still answers true, unlike the ball setter, but the getter
    // goes on reporting -1.
    EXPECT_TRUE(reglas.nominarTronera(2));
    EXPECT_EQ(reglas.getTroneraNominada(), -1);
    reglas.llamadas = true;
    EXPECT_FALSE(reglas.nominarBola(0));
    EXPECT_TRUE(reglas.nominarBola(3));
    EXPECT_EQ(reglas.getBolaNominada(), 3);
    EXPECT_TRUE(reglas.nominarTronera(2));
    EXPECT_EQ(reglas.getTroneraNominada(), 2);

    bolas.balls[4].pocketed = true;
    bolas.balls[5].present = false;
    const auto nominables = reglas.getBolasNominables(bolas);
    // 16 balls less the pocketed 4 and the absent 5 leave 14. The cue ball is in this list,
    // although nominarBola refuses it.
    EXPECT_EQ(nominables.size(), 14u);
    EXPECT_EQ(nominables.front(), 0);
    EXPECT_EQ(std::count(nominables.begin(), nominables.end(), 4), 0);
}

}  // namespace
