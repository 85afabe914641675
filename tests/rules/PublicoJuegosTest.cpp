/*
 * Checks which reactions the crowds of rotation games, snooker and eight-ball raise for given
 * shots. A producer plays the part of the match and notifies events to the crowd, and the crowd's
 * own reactions go on to a collecting listener, where they are compared as whole lists. Ball
 * positions reach the crowd through a separate ball-state event, which can be resolved only while
 * the object that made it exists. Order counts: the strike opens a shot, the ball state that
 * follows it supplies the starting positions, and the surprise at a foul waits for a ball state
 * after the end of the turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TirosPrueba.h"
#include "OyentePublico.h"
#include "rules/Audience8Ball.h"
#include "rules/AudienceRotationGeneral.h"
#include "rules/AudienceSnooker.h"
#include "rules/EventoDatosBolas.h"
#include "rules/Reglas8Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasSnooker.h"

using namespace tiros;

namespace {

// In these tests kind 0 is applause and kind 1 surprise. Lists of reactions are compared with the
// defaulted equality, so an extra, missing or reordered reaction fails a test just as a wrong
// level does.
struct Reaccion {
    std::int32_t tipo;
    std::int32_t nivel;
    std::uint8_t bandera;
    bool operator==(const Reaccion&) const = default;
};

// Lets a failed comparison print its reactions readably. The flag is turned into an int because a
// uint8_t would be printed as a character.
std::ostream& operator<<(std::ostream& os, const Reaccion& r) {
    return os << "{kind " << r.tipo << ", level " << r.nivel << ", flag " << int(r.bandera) << "}";
}

EventoTurno evento(std::int32_t tipo) { return EventoTurno(tipo, 0); }

// The eight-ball state as a test sets it.
struct Estado8BallPrueba : Audience8Ball::Estado8Ball {
    bool abierta = true;
    // Group 0 is the solids and group 1 the stripes, indexed by side.
    std::int32_t grupos[2] = {0, 1};
    bool mesaAbierta() const override { return abierta; }
    // The mask keeps the index inside the two entries for whatever side number the crowd passes;
    // -1, for example, reads entry 1.
    std::int32_t grupoJugador(std::int32_t lado) const override { return grupos[lado & 1]; }
};

// A crowd fed through a producer, as the match feeds it, with its reactions collected.
class Publico : public EntornoReglas {
protected:
    // The links are plain pointers and `partida` belongs to the fixture, so it outlives a crowd
    // made inside a test. Whoever connects a crowd must remove it from `partida` before the crowd
    // is destroyed.
    void conectar(AudienceBehaviour& publico) {
        partida.addListener(&publico);
        publico.addListener(&oyente);
    }
    std::vector<Reaccion> reacciones() const {
        std::vector<Reaccion> r;
        for (const EventoTurno& e : oyente.recibidos) {
            EXPECT_EQ(e.tipo(), 24);
            // A reaction travels as an event of type 24 with its kind as an int32 at offset 16,
            // its level as an int32 at 20 and its flag as a byte at 24. A change in that layout
            // has to be followed here.
            r.push_back({e.leer<std::int32_t>(16), e.leer<std::int32_t>(20), e.leer<std::uint8_t>(24)});
        }
        return r;
    }
    // Notifies a ball-state event naming `bolas` while it is registered.
    void datosBolas(const RackBolas& bolas) {
        // `datos` lives until this method returns, so the event can be resolved during the
        // notification and no longer. A crowd that needs the positions later in the shot has to
        // copy them.
        EventoDatosBolas datos(0, DatosBolasTurno{&bolas, &bolas, nullptr});
        partida.notifyEvent(datos.evento());
    }

    ProductorEventoBillar partida;
    OyentePublico oyente;
};

// ---- the ball-state notification -------------------------------------------------------------

TEST_F(Publico, BallStateEventNamesItsDataOnlyWhileRegistered) {
    RackBolas bolas = juegoBolas(3);
    EventoTurno copia;
    {
        EventoDatosBolas datos(42, DatosBolasTurno{&bolas, nullptr, nullptr});
        EXPECT_EQ(datos.evento().tipo(), 23);
        EXPECT_EQ(datos.evento().tiempo(), 42);
        auto resuelto = EventoDatosBolas::resolver(datos.evento());
        ASSERT_TRUE(resuelto);
        EXPECT_EQ(resuelto->bolas, &bolas);
        // The copied event outlives the registration. Resolving it after the block must give
        // nothing, rather than a pointer to balls that are no longer registered.
        copia = datos.evento();
    }
    EXPECT_FALSE(EventoDatosBolas::resolver(copia));
    // Type 23 alone is not enough either: this event was never registered. The next one is of
    // another type altogether.
    EXPECT_FALSE(EventoDatosBolas::resolver(EventoTurno(23, 0)));
    EXPECT_FALSE(EventoDatosBolas::resolver(EventoTurno(2, 0)));
}

// ---- rotation games ----------------------------------------------------------------------------

TEST_F(Publico, RotationCrowdRaisesNothing) {
    Reglas9Ball reglas;
    // crearPublico returns a plain pointer that the caller owns, hence the unique_ptr. It is
    // declared after the rules, so the crowd is destroyed before them.
    std::unique_ptr<AudienceBehaviour> publico(reglas.crearPublico());
    ASSERT_NE(dynamic_cast<AudienceRotationGeneral*>(publico.get()), nullptr);
    conectar(*publico);
    RackBolas bolas = juegoBolas(10);
    partida.notifyEvent(evento(20));
    partida.notifyEvent(golpe());
    datosBolas(bolas);
    for (const EventoTurno& e : {choque(0, 8), embocada(0, 2), embocada(9, 1), fuera(8), saltoSobre(0, 3), evento(21)})
        partida.notifyEvent(e);
    datosBolas(bolas);
    EXPECT_TRUE(oyente.recibidos.empty());
    // This also shows that the crowd did receive the events, so the empty list above means a
    // silent crowd and not a missing link.
    EXPECT_EQ(publico->getEstadoTurno().banderas[2], 1);  // the turn ended
    partida.removeListener(publico.get());
}

// ---- snooker -----------------------------------------------------------------------------------

TEST_F(Publico, SnookerKindsAndLevels) {
    // The fifteen reds share category 1, and the colours run on from 2: both ends fit the ball
    // number less 14, as 16 gives 2 and 21 gives 7. Numbers outside 0 to 21 give -1.
    EXPECT_EQ(AudienceSnooker::categoria(0), 0);
    EXPECT_EQ(AudienceSnooker::categoria(1), 1);
    EXPECT_EQ(AudienceSnooker::categoria(15), 1);
    EXPECT_EQ(AudienceSnooker::categoria(16), 2);
    EXPECT_EQ(AudienceSnooker::categoria(21), 7);
    EXPECT_EQ(AudienceSnooker::categoria(-1), -1);
    EXPECT_EQ(AudienceSnooker::categoria(22), -1);
    // The values fit 2.5 levels for each metre beyond the first, with the fraction dropped: 2.25 m
    // gives 1.25 * 2.5 = 3.125, so 3, and 3 m gives 5. Below one metre the level turns negative:
    // 0.2 m gives -2.
    EXPECT_EQ(AudienceSnooker::nivelAplauso(1.5), 1);
    EXPECT_EQ(AudienceSnooker::nivelAplauso(2.25), 3);
    EXPECT_EQ(AudienceSnooker::nivelAplauso(3.0), 5);
    EXPECT_EQ(AudienceSnooker::nivelAplauso(1.0), 0);
    EXPECT_EQ(AudienceSnooker::nivelAplauso(0.2), -2);
}

TEST_F(Publico, SnookerApplaudsAPotOfTheBallOnByItsLength) {
    struct Caso {
        const char* nombre;
        std::int32_t nominada;
        std::int32_t embocada;
        double distancia;
        std::vector<Reaccion> esperadas;
    };
    // A called 1 means that a red is on, so potting red 7 counts although its number differs. With
    // colour 19 called, neither the 16 nor a red earns applause.
    const std::vector<Caso> casos{
        {"a red from 3 m", 1, 7, 3.0, {{0, 5, 1}}},
        {"a red from 1 m: level 0 is still raised", 1, 7, 1.0, {{0, 0, 1}}},
        {"the called colour", 19, 19, 2.25, {{0, 3, 1}}},
        {"another colour", 19, 16, 2.25, {}},
        {"a red when a colour was on", 19, 3, 3.0, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The listener belongs to the fixture and would otherwise carry the reactions of one row
        // into the next.
        oyente.recibidos.clear();
        Reglas9Ball reglas;
        reglas.estado->bolaNominada = static_cast<std::int8_t>(c.nominada);
        AudienceSnooker publico(&reglas);
        conectar(publico);
        RackBolas bolas = juegoBolas(22);
        bolas.balls[0].position = Vector3d(0.1, -0.2, 0.0);
        // Cue ball and object ball share the same x, so the distance between them is just the
        // difference in y: for 3 m the ball stands at y = 2.8 and the cue ball at -0.2.
        bolas.balls[static_cast<std::size_t>(c.embocada)].position = Vector3d(0.1, -0.2 + c.distancia, 0.0);
        partida.notifyEvent(golpe());
        datosBolas(bolas);
        // Later positions do not change the measure: the copy is the shot's start.
        RackBolas despues = bolas;
        despues.balls[static_cast<std::size_t>(c.embocada)].position = Vector3d(0.1, -0.1, 0.0);
        datosBolas(despues);
        partida.notifyEvent(embocada(c.embocada, 3));
        EXPECT_EQ(reacciones(), c.esperadas);
        partida.removeListener(&publico);
    }
}

TEST_F(Publico, SnookerGaspsAtTheCueBallAndApplaudsNothingMoreInThatShot) {
    Reglas9Ball reglas;
    reglas.estado->bolaNominada = 1;
    AudienceSnooker publico(&reglas);
    conectar(publico);
    RackBolas bolas = juegoBolas(22);
    bolas.balls[1].position = Vector3d(0.0, 3.0, 0.0);
    partida.notifyEvent(golpe());
    datosBolas(bolas);
    // The cue ball drops first, so the pot of ball 1 that follows stays without applause although
    // a red is on.
    partida.notifyEvent(embocada(0, 2));
    partida.notifyEvent(embocada(1, 4));
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{1, 1, 1}}));
    // The next shot starts afresh.
    partida.notifyEvent(golpe());
    // A new strike needs its own ball state: the positions of the shot before are not carried
    // over, as the last part of this test shows.
    datosBolas(bolas);
    partida.notifyEvent(embocada(1, 4));
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{1, 1, 1}, {0, 5, 1}}));
    // Without the shot's positions a pot is not measured.
    partida.notifyEvent(golpe());
    partida.notifyEvent(embocada(2, 4));
    // Ball 2 is a red too and a red is on, so the missing ball state alone keeps the count at 2.
    EXPECT_EQ(reacciones().size(), 2u);
    partida.removeListener(&publico);
}

TEST_F(Publico, SnookerRulesMakeTheSnookerCrowd) {
    ReglasSnooker reglas;
    reglas.estado->bolaNominada = 1;  // a red is on
    std::unique_ptr<AudienceBehaviour> publico(reglas.crearPublico());
    ASSERT_NE(dynamic_cast<AudienceSnooker*>(publico.get()), nullptr);
    // The crowd keeps a pointer to the rule set that made it, so the rules have to outlive the
    // crowd.
    EXPECT_EQ(publico->getReglas(), &reglas);
    conectar(*publico);
    RackBolas bolas = juegoBolas(22);
    bolas.balls[0].position = Vector3d(0.0, -1.0, 0.0);
    // From y = -1.0 to y = 1.25 is 2.25 m, which gives level 3.
    bolas.balls[4].position = Vector3d(0.0, 1.25, 0.0);
    partida.notifyEvent(golpe());
    datosBolas(bolas);
    partida.notifyEvent(embocada(4, 1));
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{0, 3, 1}}));
    partida.removeListener(publico.get());
}

// ---- eight-ball ----------------------------------------------------------------------------------

class Publico8Ball : public Publico {
protected:
    void SetUp() override {
        Publico::SetUp();
        reglas = std::make_unique<Reglas9Ball>();
        // No game is started in this fixture, so the table size has to be set by hand.
        reglas->largoMesa = L;
        reglas->anchoMesa = W;
        publico = std::make_unique<Audience8Ball>(reglas.get(), &estado8);
        conectar(*publico);
    }
    // The order matters: the crowd leaves the producer first, then it is destroyed, and only then
    // the rules it was built on.
    void TearDown() override {
        partida.removeListener(publico.get());
        publico.reset();
        reglas.reset();
        Publico::TearDown();
    }
    // Calls on, after the break: ball `bola` called into pocket `tronera`.
    void llamar(std::int32_t bola, std::int32_t tronera) {
        // The option is looked up by its key, so the helper does not depend on its place in the
        // list.
        reglas->valoresOpciones[static_cast<std::size_t>(reglas->buscarOpcion("CALL_SHOT"))] = 1;
        reglas->estado->saque = 0;
        reglas->estado->bolaNominada = static_cast<std::int8_t>(bola);
        reglas->estado->troneraNominada = static_cast<std::int8_t>(tronera);
    }
    // Sends no ball state. Tests of reactions that wait for one send it themselves with datosBolas
    // after this.
    void tiro(const std::vector<EventoTurno>& eventos) {
        partida.notifyEvent(golpe());
        for (const EventoTurno& e : eventos) partida.notifyEvent(e);
    }

    Estado8BallPrueba estado8;
    std::unique_ptr<Reglas9Ball> reglas;
    std::unique_ptr<Audience8Ball> publico;
};

TEST_F(Publico8Ball, WrongFirstBallDrawsSurprise) {
    struct Caso {
        const char* nombre;
        bool abierta;
        std::int32_t grupo;
        std::int32_t primera;
        bool sorpresa;
    };
    // On an open table the 8 is the wrong first ball, while a stripe is fine. Once the groups are
    // settled, a ball of the other group is wrong, but the 8 first draws no surprise even for a
    // side that still has its group.
    for (const Caso& c : {Caso{"open table, the 8 first", true, 0, 8, true}, Caso{"open table, a stripe", true, 0, 12, false},
                          Caso{"solids, a stripe first", false, 0, 12, true}, Caso{"solids, a solid", false, 0, 3, false},
                          Caso{"stripes, a solid first", false, 1, 3, true}, Caso{"stripes, the 8", false, 1, 8, false}}) {
        SCOPED_TRACE(c.nombre);
        oyente.recibidos.clear();
        estado8.abierta = c.abierta;
        estado8.grupos[0] = c.grupo;
        reglas->estado->saque = 0;
        // Only the first contact counts.
        tiro({choque(0, c.primera), choque(c.primera, 8), choque(0, 8)});
        const std::vector<Reaccion> esperadas = c.sorpresa ? std::vector<Reaccion>{{1, 1, 1}} : std::vector<Reaccion>{};
        EXPECT_EQ(reacciones(), esperadas);
    }
}

TEST_F(Publico8Ball, BallsOffTheTableAndTheCueBallInAPocket) {
    reglas->estado->saque = 0;
    tiro({choque(0, 3), fuera(5)});
    tiro({choque(0, 3), fuera(8)});
    tiro({choque(0, 3), embocada(0, 2)});
    // One surprise for each shot: level 1 for an ordinary ball off the table, level 4 for the 8
    // and level 1 for the cue ball in a pocket.
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{1, 1, 1}, {1, 4, 1}, {1, 1, 1}}));
}

TEST_F(Publico8Ball, CalledPotAfterAJumpDrawsApplause) {
    llamar(3, 2);
    tiro({saltoSobre(0, 5), choque(0, 3), embocada(3, 2)});
    tiro({choque(0, 3), saltoSobre(3, 6), embocada(3, 2)});
    tiro({saltoSobre(0, 5), choque(0, 3), embocada(3, 4)});  // the wrong pocket
    tiro({choque(0, 3), embocada(3, 2)});                    // no jump
    // Four shots give two reactions. A jump of the cue ball before the called pot is worth level
    // 2, and a jump of the called ball itself level 3; the wrong pocket and the plain pot stay
    // silent.
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{0, 2, 1}, {0, 3, 1}}));
}

TEST_F(Publico8Ball, BreakApplauseOnceTheBallsRest) {
    struct Caso {
        const char* nombre;
        int potes;
        Vector3d blanca;
        double velocidad;
        std::vector<Reaccion> esperadas;
    };
    // The levels fit one for each pot and one more for a cue ball near the centre, up to 4: two
    // pots near the centre give 3, two with the cue ball far away give 2, and five near the centre
    // would give 6 and are held at 4. Unlike the other reactions here, these carry flag 0.
    const std::vector<Caso> casos{
        {"two pots, the cue ball near the centre", 2, Vector3d(0.1, 0.2, 0.0), 0.0, {{0, 3, 0}}},
        {"five pots, near the centre: at most 4", 5, Vector3d(0.1, 0.2, 0.0), 0.0, {{0, 4, 0}}},
        {"two pots, the cue ball far up the table", 2, Vector3d(0.1, 0.9, 0.0), 0.0, {{0, 2, 0}}},
        {"balls still rolling", 2, Vector3d(0.1, 0.2, 0.0), 0.5, {}},
        {"nothing potted", 0, Vector3d(0.1, 0.2, 0.0), 0.0, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        oyente.recibidos.clear();
        reglas->estado->saque = 1;
        RackBolas bolas = juegoBolas(16);
        bolas.balls[0].position = c.blanca;
        // Ball 4 is the one that rolls because two pots take only balls 2 and 3, so it is still on
        // the table in the row that gives it speed.
        bolas.balls[4].velocity = Vector3d(c.velocidad, 0.0, 0.0);
        std::vector<EventoTurno> eventos{choque(0, 1)};
        for (int i = 0; i < c.potes; ++i) {
            // Pots start at ball 2, since ball 1 is the first contact. Each one is told twice, as
            // an event and in the balls' own state, so that both sources agree.
            eventos.push_back(embocada(2 + i, 1));
            bolas.balls[static_cast<std::size_t>(2 + i)].pocketed = true;
        }
        tiro(eventos);
        datosBolas(bolas);
        datosBolas(bolas);  // once per shot
        EXPECT_EQ(reacciones(), c.esperadas);
    }
}

TEST_F(Publico8Ball, FoulAtTheEndOfTheTurnDrawsSurprise) {
    reglas->estado->saque = 0;
    RackBolas bolas = juegoBolas(16);
    // A plain foul: surprise level 1 once the turn has ended.
    tiro({choque(0, 3)});
    reglas->estado->falta = 1;
    // The foul is already set, but the turn has not ended, so this ball state must not draw the
    // surprise yet.
    datosBolas(bolas);
    EXPECT_TRUE(oyente.recibidos.empty());
    partida.notifyEvent(evento(21));
    // Sent twice on purpose: the surprise may come only once for the turn.
    datosBolas(bolas);
    datosBolas(bolas);
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{1, 1, 1}}));

    // After applause in the same turn the surprise takes the applause's level.
    oyente.recibidos.clear();
    reglas->estado->falta = 0;
    llamar(3, 2);
    // The new strike makes the crowd ready to react to a foul again, with no start-of-turn event
    // in between. The jump of ball 3 draws applause of level 3, and the foul then repeats that 3
    // instead of the plain level 1.
    tiro({saltoSobre(3, 6), choque(0, 3), embocada(3, 2)});
    reglas->estado->falta = 1;
    partida.notifyEvent(evento(21));
    datosBolas(bolas);
    EXPECT_EQ(reacciones(), (std::vector<Reaccion>{{0, 3, 1}, {1, 3, 1}}));
}

// The eight-ball rule set's own crowd reads its open table and the shooter's group.
TEST_F(Publico, EightBallRulesMakeACrowdThatReadsTheirGroups) {
    Reglas8Ball reglas("8 Ball", "pool", true);
    std::unique_ptr<AudienceBehaviour> publico(reglas.crearPublico());
    ASSERT_NE(dynamic_cast<Audience8Ball*>(publico.get()), nullptr);
    conectar(*publico);
    struct Caso {
        bool abierta;
        std::uint8_t grupo;  // of side 1, at the table
        std::int32_t primera;
        bool sorpresa;
    };
    for (const Caso& c : {Caso{true, 0, 8, true}, Caso{true, 0, 12, false}, Caso{false, 1, 3, true},
                          Caso{false, 1, 12, false}, Caso{false, 0, 12, true}}) {
        SCOPED_TRACE(testing::Message() << "open " << c.abierta << " group " << int(c.grupo) << " ball " << c.primera);
        oyente.recibidos.clear();
        reglas.estado8.mesaAbierta = c.abierta ? 1 : 0;
        // Side 1 is at the table and side 0 gets the opposite group, so a crowd that read the
        // wrong side would fail the rows with settled groups.
        reglas.estado8.grupo = {static_cast<std::uint8_t>(1 - c.grupo), c.grupo};
        reglas.estado->jugador = 1;
        partida.notifyEvent(golpe());
        partida.notifyEvent(choque(0, c.primera));
        EXPECT_EQ(reacciones().size(), c.sorpresa ? 1u : 0u);
    }
    partida.removeListener(publico.get());
}

}  // namespace
