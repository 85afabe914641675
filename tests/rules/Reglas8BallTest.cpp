/*
 * Plays eight-ball shots without any physics: a test hands jugar a list of shot events and then
 * reads the state record, the two sides' records, the rack and the offered options. Since no shot
 * leads up to them, later phases of a game are reached by writing straight into estado8 through
 * the helpers. Balls and pockets are called before jugar, because the call is judged together with
 * that shot and then cleared. Table-driven tests restart the game for every case, so no count or
 * call carries over. The last tests check the strip of ball icons and the saved form of the state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TirosPool.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "physics/AreaY.h"
#include "rules/DibujanteReglas.h"
#include "rules/Reglas8Ball.h"

namespace {

using namespace tiros;


// Starts a new game before the test body, with the base SetUp run first so that the rack is there
// when empezar uses it. GoogleTest builds a new fixture object per test, so `reglas` does not
// outlive one test; restarts inside a test reuse the same object, which keeps pointers to its
// zones valid.
class OchoBola : public InstalacionPool {
protected:
    void SetUp() override {
        InstalacionPool::SetUp();
        empezar(reglas);
    }

    /// After the break: open table, side `lado` to shoot.
    void trasSaque(std::int8_t lado = 0) {
        // The phase changes here without a shot, so options offered earlier are dropped by hand. A
        // test that needs an option afterwards has to put it on offer itself.
        reglas.estado8.saque = 0;
        reglas.estado8.jugador = lado;
        reglas.opcionesTurnoActivas.clear();
    }
    /// Groups assigned: side 0 has `g0`, side `lado` to shoot, `quedan` balls left in each
    /// group.
    void conGrupos(std::uint8_t g0, std::int8_t lado, std::array<std::uint8_t, 2> quedan = {7, 7}) {
        // This goes first because it reopens the phase fields that the next lines close again.
        // `quedan` is indexed by group, not by side: with g0 = 1 side 0 plays stripes and its
        // count is quedan[1]. Only the counters change, so balls counted as gone still lie on the
        // table.
        trasSaque(lado);
        reglas.estado8.mesaAbierta = 0;
        reglas.estado8.grupo = {g0, static_cast<std::uint8_t>(1 - g0)};
        reglas.estado8.bolasRestantes = quedan;
    }
    /// Calls ball `b` into pocket `t` as the match engine does.
    void cantar(std::int32_t b, std::int32_t t) {
        // A failed ASSERT leaves only this helper, not the test that called it: the pocket is then
        // not called and the test body runs on.
        ASSERT_TRUE(reglas.nominarBola(b));
        reglas.nominarTronera(t);
    }
    const RegistroJugador& registro(int lado) { return reglas.estado8.resultado.registros[lado]; }
    const Bola& blanca() { return bolas.balls[0]; }

    Reglas8Ball reglas{"8 Ball", "pool", true};
};

// SetUp bypasses OchoBola::SetUp on purpose and calls the pool base directly, so that only `china`
// is started on the rack. The inherited `reglas` exists but has no game, so helpers that write to
// it, such as trasSaque and conGrupos, have no effect on these tests.
class OchoBolaChina : public OchoBola {
protected:
    void SetUp() override {
        InstalacionPool::SetUp();
        empezar(china);
    }
    // The last argument is what differs from `reglas`: with false the set asks for neither a ball
    // nor a pocket to be called.
    Reglas8Ball china{"Chinese 8 Ball", "poolchinese", false};
};

TEST_F(OchoBola, RacksTheEightInTheMiddleAndAStripeAndASolidInTheBackCorners) {
    const double r = bolas.balls[1].radius;
    // Rows of touching balls lie 2r times the sine of 60 degrees apart, about 1.732 r. The 8
    // belongs in the third row, hence two rows behind the apex at L / 4.
    const double fila = 2.0 * r * kSeno60;
    const Bola& ocho = bolas.balls[8];
    EXPECT_NEAR(ocho.position.x, 0.0, 1e-9);
    EXPECT_NEAR(ocho.position.y, L / 4.0 + 2.0 * fila, 1e-9);

    // The two back corners: one stripe and one solid.
    int rayadas = 0, lisas = 0;
    // The fifth row has its centres at x = -4r, -2r, 0, 2r and 4r, so asking for |x| = 4r picks
    // just its two ends. The conditional below yields the counter itself, which is why it can be
    // incremented directly.
    for (std::size_t i = 1; i < 16; ++i) {
        const Vector3d& p = bolas.balls[i].position;
        if (std::abs(p.y - (L / 4.0 + 4.0 * fila)) < 1e-9 && std::abs(std::abs(p.x) - 4.0 * r) < 1e-6)
            (i > 8 ? rayadas : lisas)++;
    }
    EXPECT_EQ(rayadas, 1);
    EXPECT_EQ(lisas, 1);

    EXPECT_EQ(blanca().position, Vector3d(0.0, -L / 4.0, 0.0));
    EXPECT_TRUE(blanca().hasPlacementArea);
    // Compared by address: the ball has to point at the rule set's own zone, not at an equal copy.
    EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
    for (std::size_t i = 1; i < 16; ++i) {
        const Vector3d f = bolas.balls[i].factors;
        if (i == 8) {
            EXPECT_EQ(f, Vector3d(1.0, 1.0, 1.0));
            continue;
        }
        // Besides the exact 1.0 of the 8, the factors of the other fourteen numbered balls must
        // lie from 0.75 up to, but not including, about 1.3333.
        for (double c : {f.x, f.y, f.z}) {
            EXPECT_GE(c, 0.75);
            EXPECT_LT(c, 0.75 + 0.5833333333333333);
        }
    }
    EXPECT_EQ(reglas.estado8.bolasRestantes, (std::array<std::uint8_t, 2>{7, 7}));
    EXPECT_EQ(reglas.estado8.tamano, 211);
    EXPECT_EQ(reglas.estado8.saque, 1);
    EXPECT_EQ(reglas.getBolaObjetivo(), 10);
    EXPECT_EQ(reglas.textoEstado, "Break");
    EXPECT_EQ(reglas.getNombre(), "8 Ball");
    EXPECT_EQ(registro(0), reglas.registroJugadorVacio());
    EXPECT_EQ(registro(0).ballsPocketed, 0);
    EXPECT_EQ(registro(0).madeSpecialBall, 0);
}

TEST_F(OchoBola, TheBreak) {
    struct Caso {
        const char* nombre;
        std::vector<EventoTurno> eventos;
        std::int8_t siguiente;     // side to shoot next
        std::int32_t textoFalta;   // 0 when no foul
        std::int32_t mensaje;      // 0 when none
        std::vector<std::uint8_t> opciones;
        bool blancaEnCabecera;     // the cue ball was put back on the head spot
        // A null pointer here means that the cue ball has no placement area at all, which differs
        // from having the whole table.
        Area* zonaBlanca;          // the cue ball's placement area afterwards
    };
    // The rows pin down what makes a break legal: one potted ball, or four balls to a cushion.
    // With three the break is no foul, yet message 6 appears and options 0, 1 and 2 are offered. A
    // scratch on an illegal break raises the foul and message 6 together, and the cue ball gets no
    // area while the choice is open.
    const std::vector<Caso> casos = {
        {"pots a solid", unir({{golpe(), choque(0, 1)}, bandas(2, 4), {embocada(3, 1)}}), 0, 0, 0, {0}, false, nullptr},
        {"pots nothing, four to a cushion", unir({{golpe(), choque(0, 1)}, bandas(2, 4)}), 1, 0, 0, {0}, false, nullptr},
        {"pots nothing, three to a cushion", unir({{golpe(), choque(0, 1)}, bandas(2, 3)}), 1, 0, 6, {0, 1, 2}, false,
         nullptr},
        {"scratches", unir({{golpe(), choque(0, 1)}, bandas(2, 4), {embocada(0, 2)}}), 1, 7, 0, {0}, true,
         &reglas.zonaCocina},
        {"scratches and is illegal", unir({{golpe(), choque(0, 1)}, {embocada(0, 2)}}), 1, 7, 6, {0, 1, 2}, true,
         nullptr},
        {"drives a ball off the table", unir({{golpe(), choque(0, 1)}, bandas(2, 4), {embocada(4, 3), fuera(5)}}), 1, 8,
         0, {0}, true, &reglas.zonaCocina},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Restarting must also clear the players' records, since the checks below expect exactly
        // one turn for side 0 in every case.
        empezar(reglas);
        jugar(reglas, caso.eventos);
        const auto& e = reglas.estado8;
        EXPECT_EQ(e.jugador, caso.siguiente);
        EXPECT_EQ(e.saque, 0);
        EXPECT_EQ(e.mesaAbierta, 1);
        EXPECT_EQ(e.falta, caso.textoFalta != 0);
        if (caso.textoFalta) { EXPECT_EQ(e.textoFalta, caso.textoFalta); }
        EXPECT_EQ(e.mensajePendiente, caso.mensaje != 0);
        if (caso.mensaje) {
            EXPECT_EQ(e.mensajeId, caso.mensaje);
            EXPECT_EQ(e.mensajeMs, 6000);
        }
        // All three keys are tested both ways, so an option offered by mistake fails just like a
        // missing one.
        for (std::uint8_t clave : {0, 1, 2}) {
            const bool esperada = std::find(caso.opciones.begin(), caso.opciones.end(), clave) != caso.opciones.end();
            EXPECT_EQ(ofrecida(reglas, clave), esperada) << "option " << int(clave);
        }
        EXPECT_EQ(registro(0).turns, 1);
        EXPECT_EQ(registro(0).breakGame, 1);
        EXPECT_EQ(registro(0).fouls, caso.textoFalta != 0 ? 1 : 0);
        // A turn is counted when a side comes to the table, so side 1 already has one before it
        // has played a shot.
        EXPECT_EQ(registro(1).turns, caso.siguiente == 1 ? 1 : 0);
        if (caso.blancaEnCabecera) {
            EXPECT_TRUE(blanca().estaEnJuego());
            EXPECT_NEAR(blanca().position.y, -L / 4.0, 1e-9);
        }
        EXPECT_EQ(blanca().placementArea(), caso.zonaBlanca);
        // A foul on the break sets the flag for ball in hand behind the head string even in the
        // illegal case, where no area has been handed out yet.
        EXPECT_EQ(e.bolaEnManoCocina, caso.textoFalta != 0 ? 1 : 0);
        // The 8 leaves the rack with factors of 1.0 and has 0.2 after the break, whatever the
        // outcome.
        EXPECT_EQ(bolas.balls[8].factors, Vector3d(0.2, 0.2, 0.2));
    }
    // The legal break that pots a ball counts it for the breaker.
    empezar(reglas);
    // Balls 3 and 12 come from different groups, so both counts fall from 7 to 6 and both balls
    // score for the breaker. Two groups at once on the break still leave the table open.
    jugar(reglas, unir({{golpe(), choque(0, 1)}, bandas(2, 4), {embocada(3, 1), embocada(12, 4)}}));
    EXPECT_EQ(registro(0).ballsOnBreak, 2);
    EXPECT_EQ(registro(0).ballsPocketed, 2);
    EXPECT_EQ(registro(0).serieActual, 2);
    EXPECT_EQ(registro(0).maxRun, 2);
    EXPECT_EQ(reglas.estado8.bolasRestantes, (std::array<std::uint8_t, 2>{6, 6}));
    EXPECT_EQ(reglas.textoEstado, "Open table");
}

TEST_F(OchoBola, TheEightOnTheBreakReturnsToTheFootSpot) {
    // Potted: the breaker continues on an open table and may have the balls racked again.
    jugar(reglas, {golpe(), choque(0, 1), embocada(8, 5)});
    // No ball reached a cushion, yet this is no foul: the potted 8 is enough for a legal break,
    // and on this shot it does not end the game.
    EXPECT_EQ(reglas.estado8.jugador, 0);
    EXPECT_EQ(reglas.estado8.falta, 0);
    EXPECT_EQ(reglas.estado8.juegoTerminado, 0);
    EXPECT_EQ(reglas.estado8.mesaAbierta, 1);
    EXPECT_TRUE(ofrecida(reglas, Reglas8Ball::OPCION_RECOLOCAR_MISMO));
    EXPECT_FALSE(ofrecida(reglas, Reglas8Ball::OPCION_RECOLOCAR_OTRO));
    const Bola& ocho = bolas.balls[8];
    EXPECT_TRUE(ocho.estaEnJuego());
    // The untouched rack still covers the foot spot: the 8 goes to a free place beside it.
    EXPECT_GT(holgura(8), -1e-9);
    EXPECT_LT((ocho.position - Vector3d(0.0, L / 4.0, 0.0)).length(), 0.3);
    // With the foot spot free it goes exactly there.
    empezar(reglas);
    // The apex ball is found by its position rather than its number, so the test does not depend
    // on which ball the rack puts there.
    for (std::int32_t b = 1; b < 16; ++b)
        if ((bolas.balls[static_cast<std::size_t>(b)].position - Vector3d(0.0, L / 4.0, 0.0)).length() < 1e-9)
            poner(b, 0.3, 0.3);  // the apex ball out of the way
    jugar(reglas, {golpe(), choque(0, 1), embocada(8, 5)});
    EXPECT_EQ(bolas.balls[8].position, Vector3d(0.0, L / 4.0, 0.0));

    // Driven off the table: spotted as well (a game without the 8 could never end), and a foul.
    empezar(reglas);
    // Four balls reach a cushion so that the break itself is legal, and the passed turn can come
    // only from the foul.
    jugar(reglas, unir({{golpe(), choque(0, 1)}, bandas(2, 4), {fuera(8)}}));
    EXPECT_TRUE(bolas.balls[8].estaEnJuego());
    EXPECT_GT(holgura(8), -1e-9);
    EXPECT_EQ(reglas.estado8.textoFalta, Reglas8Ball::FALTA_BOLA_FUERA);
    EXPECT_EQ(reglas.estado8.juegoTerminado, 0);
    EXPECT_EQ(reglas.estado8.jugador, 1);
}

TEST_F(OchoBola, ChosenReRacksBreakAgain) {
    for (std::uint8_t clave : {Reglas8Ball::OPCION_RECOLOCAR_MISMO, Reglas8Ball::OPCION_RECOLOCAR_OTRO}) {
        SCOPED_TRACE(int(clave));
        empezar(reglas);
        jugar(reglas, unir({{golpe(), choque(0, 1)}, bandas(2, 2)}));  // illegal: side 1 comes to the table
        ASSERT_EQ(reglas.estado8.jugador, 1);
        elegir(reglas, clave);
        // The choice shows its effect after one more jugar, whose own events are thrown away: the
        // 5 it pots is back on the table and both counts are 7 again.
        jugar(reglas, {golpe(), choque(0, 5), embocada(5, 1)});
        // Side 1 made the choice, so "the same" means that side 1 breaks and "the other" hands the
        // break back to side 0.
        const std::int8_t rompe = clave == Reglas8Ball::OPCION_RECOLOCAR_OTRO ? 0 : 1;
        EXPECT_EQ(reglas.estado8.jugador, rompe);
        EXPECT_EQ(reglas.estado8.saque, 1);
        EXPECT_TRUE(bolas.balls[5].estaEnJuego());  // re-racked: the shot did not count
        EXPECT_EQ(reglas.estado8.bolasRestantes, (std::array<std::uint8_t, 2>{7, 7}));
        EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
        EXPECT_EQ(reglas.textoEstado, "Break");
    }
}

TEST_F(OchoBola, ACalledPotClosesTheTable) {
    trasSaque(1);
    cantar(11, 3);
    // Two balls fall but only the 11 was called, so it alone decides the groups: stripes for side
    // 1, solids for side 0. The 2 lowers the solids' count to 6 without scoring for the shooter.
    jugar(reglas, {golpe(), choque(0, 11), banda(11), embocada(11, 3), embocada(2, 6)});
    const auto& e = reglas.estado8;
    EXPECT_EQ(e.mesaAbierta, 0);
    EXPECT_EQ(e.grupo[1], Reglas8Ball::GRUPO_RAYADAS);
    EXPECT_EQ(e.grupo[0], Reglas8Ball::GRUPO_LISAS);
    EXPECT_EQ(e.jugador, 1);
    EXPECT_EQ(registro(1).ballsPocketed, 1);  // only the balls of the new group
    EXPECT_EQ(registro(1).serieActual, 1);
    EXPECT_EQ(e.bolasRestantes, (std::array<std::uint8_t, 2>{6, 6}));
    // The call is used up by the shot. If it stayed, the next shot could be judged against an old
    // ball and pocket.
    EXPECT_EQ(e.bolaNominada, -1);
    EXPECT_EQ(e.troneraNominada, -1);
    EXPECT_EQ(reglas.textoEstado, "You are on the stripes (9 to 15)");
    EXPECT_GE(reglas.getBolaObjetivo(), 9);

    // The wrong pocket leaves the table open, shows message 15 and passes the turn.
    empezar(reglas);
    trasSaque(0);
    cantar(3, 1);
    // The called 3 drops into pocket 2 instead of 1. That is not a foul, because a ball was potted
    // after a good contact; the shooter merely loses the turn.
    jugar(reglas, {golpe(), choque(0, 3), embocada(3, 2)});
    EXPECT_EQ(reglas.estado8.mesaAbierta, 1);
    EXPECT_EQ(reglas.estado8.jugador, 1);
    EXPECT_EQ(reglas.estado8.mensajeId, Reglas8Ball::MENSAJE_SIN_CANTAR);
    EXPECT_EQ(reglas.estado8.mensajePendiente, 1);
    EXPECT_EQ(reglas.estado8.falta, 0);
    EXPECT_EQ(registro(1).turns, 1);
}

TEST_F(OchoBola, ADeclaredSafetyScoresTheCalledPotButPassesTheTurn) {
    conGrupos(Reglas8Ball::GRUPO_LISAS, 0);
    ASSERT_FALSE(ofrecida(reglas, Reglas8Ball::OPCION_SEGURIDAD));
    // conGrupos emptied the option list, so the safety has to be put on offer before it can be
    // chosen.
    reglas.activarOpcionTurno(Reglas8Ball::OPCION_SEGURIDAD);
    elegir(reglas, Reglas8Ball::OPCION_SEGURIDAD);
    cantar(4, 2);
    jugar(reglas, {golpe(), choque(0, 4), embocada(4, 2)});
    EXPECT_EQ(registro(0).ballsPocketed, 1);
    // The pot first raises the run to 1, which maxRun keeps, and then the end of the turn sets the
    // current run back to 0.
    EXPECT_EQ(registro(0).serieActual, 0);  // the turn passed
    EXPECT_EQ(registro(0).maxRun, 1);
    EXPECT_EQ(reglas.estado8.jugador, 1);
    EXPECT_EQ(reglas.estado8.mensajePendiente, 0);
    EXPECT_TRUE(ofrecida(reglas, Reglas8Ball::OPCION_SEGURIDAD));  // offered before every called shot

    // On an open table a declared safety does not close it.
    empezar(reglas);
    trasSaque(0);
    reglas.activarOpcionTurno(Reglas8Ball::OPCION_SEGURIDAD);
    elegir(reglas, Reglas8Ball::OPCION_SEGURIDAD);
    cantar(4, 2);
    jugar(reglas, {golpe(), choque(0, 4), embocada(4, 2)});
    // Without the safety this same shot, a called 4 in pocket 2, would give solids to side 0.
    EXPECT_EQ(reglas.estado8.mesaAbierta, 1);
    EXPECT_EQ(reglas.estado8.jugador, 1);
}

TEST_F(OchoBola, EveryFoulHasItsTextAndGivesBallInHand) {
    struct Caso {
        const char* texto;
        std::int32_t id;
        bool mesaAbierta;
        // Runs after the phase helper, so it can overwrite fields that trasSaque or conGrupos has
        // just set.
        std::function<void()> preparar;
        std::vector<EventoTurno> eventos;
    };
    // Each event list is built to break one rule only, so the expected text is unambiguous. The
    // scratch, for instance, still has a good first contact and a cushion. In the case for text 10
    // a cushion is touched, but before the contact, so it does not count.
    const std::vector<Caso> casos = {
        {"Foul: cue ball pocketed.", 7, true, [] {}, {golpe(), choque(0, 3), banda(3), embocada(0, 1)}},
        {"Foul: a ball left the table.", 8, true, [] {}, {golpe(), choque(0, 3), fuera(3)}},
        {"Foul: no ball hit.", 9, true, [] {}, {golpe(), banda(0)}},
        {"Foul: no ball pocketed and no ball reached a cushion after the contact.", 10, true, [] {},
         {golpe(), banda(0), choque(0, 3)}},
        {"Foul: the 8 ball was hit first before your group was cleared.", 11, true, [] {},
         {golpe(), choque(0, 8), banda(8)}},
        {"Foul: with ball in hand behind the head string, the first ball hit lay behind the head string.", 12, true,
         [&] {
             // The flag is set by hand, and ball 6 goes to the head side of the table, where y is
             // negative. Hitting it first is then a foul, although it reaches a cushion
             // afterwards.
             reglas.estado8.bolaEnManoCocina = 1;
             poner(6, 0.3, -0.9);
         },
         {golpe(), choque(0, 6), banda(6)}},
        {"Foul: the 8 ball was hit first before your group was cleared.", 11, false, [] {},
         {golpe(), choque(0, 8), banda(8)}},
        {"Foul: wrong ball hit first.", 14, false, [] {}, {golpe(), choque(0, 12), banda(12)}},
        {"Foul: wrong ball hit first.", 14, false, [] {}, {golpe(), choque(0, 12), embocada(12, 4)}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        empezar(reglas);
        if (caso.mesaAbierta) trasSaque(0);
        else conGrupos(Reglas8Ball::GRUPO_LISAS, 0);
        caso.preparar();
        jugar(reglas, caso.eventos);
        const auto& e = reglas.estado8;
        EXPECT_EQ(e.falta, 1);
        EXPECT_EQ(e.textoFalta, caso.id);
        EXPECT_EQ(reglas.getTextoFalta(), caso.texto);
        EXPECT_EQ(registro(0).fouls, 1);
        EXPECT_EQ(e.jugador, 1);
        EXPECT_EQ(registro(1).turns, 1);
        EXPECT_TRUE(blanca().hasPlacementArea);
        // After the break a foul gives the whole table, while a foul on the break gives only the
        // zone behind the head string.
        EXPECT_EQ(blanca().placementArea(), &reglas.zonaMesa);
        // Holds for the scratch too: a potted cue ball must be back in play before side 1 can
        // place it.
        EXPECT_TRUE(blanca().estaEnJuego());
        EXPECT_EQ(e.juegoTerminado, 0);
        EXPECT_EQ(e.mensajePendiente, 0);
        // A foul does not settle the groups, and the stripe potted in the last row does not alter
        // them either.
        EXPECT_EQ(e.mesaAbierta, caso.mesaAbierta ? 1 : 0);
        EXPECT_TRUE(reglas.bolaEnManoEnTodaLaMesa());
    }
}

TEST_F(OchoBola, OnlyOneFoulIsCountedPerShot) {
    trasSaque(0);
    // The shot meets three foul conditions: the 8 is hit first, the cue ball is potted and a ball
    // leaves the table. The record still goes up by one, and a single text is kept.
    jugar(reglas, {golpe(), choque(0, 8), embocada(0, 2), fuera(3)});
    EXPECT_EQ(registro(0).fouls, 1);
    EXPECT_EQ(reglas.estado8.textoFalta, Reglas8Ball::FALTA_BLANCA_EMBOCADA);  // the last of 8 and 7
    EXPECT_EQ(reglas.estado8.jugador, 1);
}

TEST_F(OchoBola, PottingTheEightLosesUnlessItIsTheLastLegalCalledBall) {
    struct Caso {
        const char* nombre;
        bool abierta;
        std::array<std::uint8_t, 2> quedan;
        // A value of -1 means that nothing is called; the loop below skips cantar for it, because
        // -1 is not a callable ball.
        std::int32_t cantada, tronera;
        std::vector<EventoTurno> eventos;
        bool gana;
    };
    // Side 0 plays solids, so quedan[0] tells whether it is on the 8. That is judged as the shot
    // begins: in the second case the 2 brings the count from 1 to 0, but the 8 falling in the same
    // shot still loses.
    const std::vector<Caso> casos = {
        {"open table", true, {7, 7}, -1, -1, {golpe(), choque(0, 3), choque(3, 8), embocada(8, 1)}, false},
        {"last ball and the 8 together", false, {1, 5}, 2, 3,
         {golpe(), choque(0, 2), embocada(2, 3), choque(2, 8), embocada(8, 1)}, false},
        {"on the 8, called pocket, after a scratch", false, {0, 5}, 8, 1,
         {golpe(), choque(0, 8), embocada(8, 1), embocada(0, 4)}, false},
        {"on the 8, wrong pocket", false, {0, 5}, 8, 1, {golpe(), choque(0, 8), embocada(8, 2)}, false},
        {"on the 8, another ball first", false, {0, 5}, 8, 1,
         {golpe(), choque(0, 12), choque(12, 8), embocada(8, 1)}, false},
        {"on the 8, called pocket", false, {0, 5}, 8, 1, {golpe(), choque(0, 8), embocada(8, 1)}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        empezar(reglas);
        if (caso.abierta) trasSaque(0);
        else conGrupos(Reglas8Ball::GRUPO_LISAS, 0, caso.quedan);
        if (caso.cantada > 0) cantar(caso.cantada, caso.tronera);
        jugar(reglas, caso.eventos);
        const auto& e = reglas.estado8;
        EXPECT_EQ(e.juegoTerminado, 1);
        EXPECT_EQ(reglas.juegoEnCurso, 0);
        EXPECT_EQ(e.resultado.ganador, caso.gana ? 0 : 1);
        // The turn ends up with the winner, so `jugador` and `ganador` agree once the game is
        // over.
        EXPECT_EQ(e.jugador, caso.gana ? 0 : 1);
        if (caso.gana) {
            EXPECT_EQ(registro(0).madeSpecialBall, 1);
            // The winning 8 counts as a potted ball, not just as the special one.
            EXPECT_EQ(registro(0).ballsPocketed, 1);
            EXPECT_EQ(e.falta, 0);
        } else {
            // Losing on the 8 takes precedence over other fouls: the case that also scratches
            // reports this text, and still only one foul.
            EXPECT_EQ(e.textoFalta, Reglas8Ball::FALTA_OCHO_EMBOCADO);
            EXPECT_EQ(e.falta, 1);
            EXPECT_EQ(registro(0).fouls, 1);
            EXPECT_EQ(registro(0).madeSpecialBall, 0);
        }
        // Counts attempts made while on the 8, won or lost: the four rows that call the 8 give 1,
        // and the row that calls the 2 gives 0.
        if (!caso.abierta) { EXPECT_EQ(registro(0).shotsSpecialBall, caso.cantada == 8 ? 1 : 0); }
    }

    // The 8 off the table loses as well.
    empezar(reglas);
    conGrupos(Reglas8Ball::GRUPO_RAYADAS, 0);
    // Side 0 plays stripes and hits the 10 first, so the contact is legal and the loss comes from
    // the 8 leaving the table alone.
    jugar(reglas, {golpe(), choque(0, 10), choque(10, 8), fuera(8)});
    EXPECT_EQ(reglas.estado8.juegoTerminado, 1);
    EXPECT_EQ(reglas.estado8.resultado.ganador, 1);
}

TEST_F(OchoBola, BreakAndRunIsTheWinInTheBreakersOnlyVisit) {
    // The breaker pots on the break and then clears the table in the same visit.
    jugar(reglas, unir({{golpe(), choque(0, 1)}, bandas(2, 4), {embocada(9, 1)}}));
    ASSERT_EQ(reglas.estado8.jugador, 0);
    cantar(10, 2);
    jugar(reglas, {golpe(), choque(0, 10), embocada(10, 2)});
    ASSERT_EQ(reglas.estado8.grupo[0], Reglas8Ball::GRUPO_RAYADAS);
    for (std::int32_t b = 11; b <= 15; ++b) {
        cantar(b, 3);
        jugar(reglas, {golpe(), choque(0, b), embocada(b, 3)});
        // Checked after every pot, because a turn lost on the way would spoil the single visit
        // that the run-out depends on.
        ASSERT_EQ(reglas.estado8.jugador, 0) << b;
    }
    EXPECT_EQ(reglas.textoEstado, "You are on the 8 ball");
    EXPECT_EQ(reglas.getBolaObjetivo(), 8);
    EXPECT_EQ(reglas.getBolasNominables(bolas), (std::vector<std::int32_t>{8}));
    cantar(8, 6);
    jugar(reglas, {golpe(), choque(0, 8), embocada(8, 6)});
    EXPECT_EQ(reglas.estado8.resultado.ganador, 0);
    EXPECT_EQ(registro(0).isRunout, 1);
    EXPECT_EQ(registro(0).turns, 1);
    // The 9 on the break, the 10, the five balls from 11 to 15 and the 8 make eight balls in eight
    // shots, all within one turn.
    EXPECT_EQ(registro(0).ballsPocketed, 8);
    EXPECT_EQ(registro(0).maxRun, 8);
    EXPECT_EQ(registro(0).shotsMade, 8);
}

TEST_F(OchoBola, CallsFollowTheShootersGroup) {
    // The break: nothing on the 8 or beyond the set; solids listed.
    EXPECT_FALSE(reglas.nominarBola(3));
    // The list offers the solids even though calling one of them is refused during the break.
    std::vector<std::int32_t> lisas{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(reglas.getBolasNominables(bolas), lisas);

    trasSaque(0);
    // Refused on an open table: negative numbers, the cue ball 0, the 8, and numbers past 15.
    for (std::int32_t n : {-1, 0, 8, 16, 200}) EXPECT_FALSE(reglas.nominarBola(n)) << n;
    EXPECT_TRUE(reglas.nominarBola(12));
    EXPECT_EQ(reglas.getBolaNominada(), 12);
    // A ball that is off the table drops out of the list, which leaves 13 of the 15: the 5 is gone
    // and the 8 is not callable yet.
    quitar(5);
    std::vector<std::int32_t> abiertas{1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(reglas.getBolasNominables(bolas), abiertas);

    conGrupos(Reglas8Ball::GRUPO_RAYADAS, 0, {7, 2});
    EXPECT_FALSE(reglas.nominarBola(3));
    EXPECT_FALSE(reglas.nominarBola(8));
    EXPECT_TRUE(reglas.nominarBola(15));
    // The counter decides, not the rack: the 15 is still on the table, but with no stripes left to
    // play only the 8 can be called.
    reglas.estado8.bolasRestantes = {7, 0};
    EXPECT_FALSE(reglas.nominarBola(15));
    EXPECT_TRUE(reglas.nominarBola(8));
    reglas.estado8.jugador = 1;  // solids with balls left
    EXPECT_TRUE(reglas.nominarBola(7));
    EXPECT_FALSE(reglas.nominarBola(9));
}

TEST_F(OchoBolaChina, TheFirstLegalPotCountsAsCalled) {
    EXPECT_FALSE(china.usaNominacionBola());
    EXPECT_FALSE(china.usaNominacionTronera());
    EXPECT_EQ(china.getNombre(), "Chinese 8 Ball");
    EXPECT_EQ(china.getBolaNominada(), -1);

    // A solid potted after hitting a solid first assigns solids; no safety is ever offered.
    china.estado8.saque = 0;
    jugar(china, {golpe(), choque(0, 2), embocada(2, 5)});
    EXPECT_EQ(china.estado8.mesaAbierta, 0);
    EXPECT_EQ(china.estado8.grupo[0], Reglas8Ball::GRUPO_LISAS);
    EXPECT_EQ(china.estado8.jugador, 0);
    EXPECT_FALSE(ofrecida(china, Reglas8Ball::OPCION_SEGURIDAD));

    // A stripe potted after hitting a solid first does not.
    empezar(china);
    china.estado8.saque = 0;
    // First contact and pot must belong to the same group. The solid 2 is hit but the stripe 13
    // falls, so no group is assigned and the turn passes with message 15.
    jugar(china, {golpe(), choque(0, 2), choque(2, 13), embocada(13, 5)});
    EXPECT_EQ(china.estado8.mesaAbierta, 1);
    EXPECT_EQ(china.estado8.jugador, 1);
    EXPECT_EQ(china.estado8.mensajeId, Reglas8Ball::MENSAJE_SIN_CANTAR);

    // With groups: the own ball counts, the opponent's does not.
    empezar(china);
    china.estado8.saque = 0;
    china.estado8.mesaAbierta = 0;
    china.estado8.grupo = {1, 0};
    // Side 0 plays stripes. The 9 keeps it at the table, while the opponent's 3 falls in the same
    // shot and adds nothing to its record.
    jugar(china, {golpe(), choque(0, 9), embocada(3, 1), embocada(9, 2)});
    EXPECT_EQ(china.estado8.jugador, 0);
    EXPECT_EQ(china.estado8.resultado.registros[0].ballsPocketed, 1);
}

TEST_F(OchoBola, BallNumbersOutsideTheGameAreSkipped) {
    trasSaque(0);
    // A copy taken before the shot. No ball was called, so the pot of the 3 must leave the groups
    // as they were.
    const auto antesEstado = reglas.estado8;
    std::vector<EventoTurno> eventos{golpe()};
    // These go in before the valid events, so a bad number taken as the first contact would show.
    // The extreme 32-bit values would reach far outside a table of balls if used as an index.
    for (std::int32_t n : {-1, 16, 22, 1000, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()}) {
        eventos.push_back(choque(n, n));
        eventos.push_back(banda(n));
        eventos.push_back(embocada(n, 1));
        eventos.push_back(fuera(n));
    }
    eventos.push_back(choque(0, 3));
    eventos.push_back(embocada(3, std::numeric_limits<std::int32_t>::max()));  // a pocket that does not exist
    eventos.push_back(embocada(3, 2));                                        // the same ball again
    jugar(reglas, eventos);
    EXPECT_EQ(reglas.datosTiro.primeraBolaTocada, 3);
    EXPECT_EQ(reglas.datosTiro.numEmbocadas, 1);
    EXPECT_EQ(reglas.datosTiro.numFueraMesa, 0);
    // The 3 counts as potted although its pocket does not exist, and the pocket is stored as 0.
    // The repeated event is dropped: a 2 here would mean that it had overwritten the first.
    EXPECT_EQ(reglas.datosTiro.tronera[3], 0);
    EXPECT_EQ(reglas.estado8.bolasRestantes, (std::array<std::uint8_t, 2>{6, 7}));
    EXPECT_EQ(reglas.estado8.falta, 0);
    EXPECT_EQ(antesEstado.grupo, reglas.estado8.grupo);
}

// Records what the rules strip draws on a 1024 x 768 screen.
class PantallaFalsa : public DibujanteReglas {
public:
    // A null colour is recorded as four times -1, a value no real colour has, so the two can be
    // told apart.
    void estadoMarcas(const Color* color) override { colores.push_back(color ? *color : Color{-1, -1, -1, -1}); }
    void triangulos(const std::vector<Vector3d>& v) override { vertices.insert(vertices.end(), v.begin(), v.end()); }
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {
        ++iconos;
    }
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    float altoPantalla() const override { return 768.0f; }
    float anchoPantalla() const override { return 1024.0f; }

    std::vector<Color> colores;
    std::vector<Vector3d> vertices;
    int iconos = 0;
};

TEST_F(OchoBola, TheRulesStripShowsTheBallsAndTheShootersGroup) {
    reglas.hudMargen = 10.0f;
    // Lengths double with the scale: an icon has a half side of 28, and the gap between icon and
    // band edge is 12 on both sides.
    reglas.escalaHUD = 2.0f;  // icons 28 px, 66 px apart
    reglas.hudX = 5.0f;
    reglas.hudAncho = 300.0f;
    ReglasBillar::MapaColoresBolas colores;
    for (int b = 1; b < 16; ++b) colores[b] = {{0.1f * static_cast<float>(b % 10), 0.5f, 0.25f, 1.0f}};
    reglas.setMapaReglas(colores);

    // Without the renderer's snapshot only the band is laid out.
    Reglas8Ball::TiraHUD t = reglas.tiraHUD(1024.0f, 768.0f);
    // The y axis points up, so this is the lower edge: 768 - 10 = 758 for the top, less an icon of
    // 56 and two gaps of 12, gives 678. `fondo` holds left, top, right and bottom, with 5 + 300 =
    // 305 on the right.
    EXPECT_FLOAT_EQ(t.limiteHUD, 768.0f - 10.0f - 56.0f - 24.0f);
    EXPECT_EQ(t.fondo, (std::array<float, 4>{5.0f, 758.0f, 305.0f, 678.0f}));
    EXPECT_TRUE(t.iconos.empty());
    EXPECT_FALSE(t.hayMarca);

    quitar(3);
    reglas.setContextoGrafico(&bolas);
    conGrupos(Reglas8Ball::GRUPO_RAYADAS, 0);
    t = reglas.tiraHUD(1024.0f, 768.0f);
    // Ball n sits at n times 66 from here, so sixteen steps centre the row: x0 is -16, ball 1 lies
    // at 50 and ball 15 at 974, whose middle is 512.
    const float x0 = (1024.0f - 16.0f * 66.0f) / 2.0f;
    const float y = 768.0f - (12.0f + 10.0f + 28.0f);
    ASSERT_EQ(t.iconos.size(), 15u);
    for (const auto& icono : t.iconos) {
        SCOPED_TRACE(icono.bola);
        EXPECT_FLOAT_EQ(icono.x, x0 + static_cast<float>(icono.bola) * 66.0f);
        EXPECT_FLOAT_EQ(icono.y, y);
        EXPECT_FLOAT_EQ(icono.mitad, 28.0f);
        EXPECT_FLOAT_EQ(icono.color[0], colores[icono.bola][0][0]);
        // The alpha does not come from the colour map, which holds 1.0: a ball on the table gets
        // 0.85 and the removed 3 gets 0.1.
        EXPECT_FLOAT_EQ(icono.color[3], icono.bola == 3 ? 0.1f : 0.85f);
    }
    // Stripes: the triangle points left along the row from beyond its right end.
    ASSERT_TRUE(t.hayMarca);
    // Vertex 2 is the tip; vertices 0 and 1 form the base, 16 further out and 28 apart.
    EXPECT_FLOAT_EQ(t.marca[2][0], x0 + 16.0f * 66.0f);
    EXPECT_FLOAT_EQ(t.marca[0][0], x0 + 16.0f * 66.0f + 16.0f);
    EXPECT_FLOAT_EQ(t.marca[0][1] - t.marca[1][1], 28.0f);
    reglas.estado8.jugador = 1;  // solids: at the left end
    t = reglas.tiraHUD(1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(t.marca[2][0], x0);
    EXPECT_FLOAT_EQ(t.marca[0][0], x0 - 16.0f);

    // Drawn: the band, fifteen icons, the triangle; the lower edge is kept.
    PantallaFalsa pantalla;
    ReglasBillar::setDibujante(&pantalla);
    reglas.dibujarOverlayReglas();
    // The drawer is shared by all rule sets through a static setter, so it has to be taken out
    // before the local object it points to is destroyed.
    ReglasBillar::setDibujante(nullptr);
    EXPECT_FLOAT_EQ(reglas.getLimiteHUD(), 678.0f);
    EXPECT_EQ(pantalla.iconos, 15);
    // Six vertices come from the band, drawn as two triangles, and three from the marker. The
    // icons go through quadTexturizado and add none.
    EXPECT_EQ(pantalla.vertices.size(), 9u);
    EXPECT_EQ(pantalla.colores.front(), (DibujanteReglas::Color{0.0f, 0.0f, 0.0f, 0.8f}));
    EXPECT_EQ(pantalla.colores.back(), (DibujanteReglas::Color{1.0f, 1.0f, 1.0f, 0.9f}));
    reglas.setContextoGrafico(nullptr);
}

TEST_F(OchoBola, StateRecordTravelsAndRefusesBadBytes) {
    conGrupos(Reglas8Ball::GRUPO_RAYADAS, 1, {3, 5});
    // Set to something other than its starting value, so that a field left out of the saved bytes
    // would show after reading.
    reglas.estado8.recolocarOtroLado = 1;
    const ByteVector bytes = serie(reglas.estado8);
    ASSERT_EQ(bytes.size(), Reglas8Ball::ReglasEstadoData8ball::TAMANO_SERIE);
    const auto leido = releer<Reglas8Ball::ReglasEstadoData8ball>(bytes);
    EXPECT_EQ(leido.mesaAbierta, 0);
    EXPECT_EQ(leido.grupo, (std::array<std::uint8_t, 2>{1, 0}));
    EXPECT_EQ(leido.bolasRestantes, (std::array<std::uint8_t, 2>{3, 5}));
    EXPECT_EQ(leido.recolocarOtroLado, 1);
    EXPECT_EQ(leido.jugador, 1);

    // A group of 2, a side with 8 balls left, a cut record: refused, the record left as it was
    // (an open table, no groups).
    const std::size_t base = ReglasBillar::ReglasEstadoData::TAMANO_SERIE;
    // The fields of this record follow those of the base record: one byte for the open table, two
    // for the groups, then two for the remaining balls. Hence base + 1 hits the first group and
    // base + 3 the first count, where 7 is the highest valid value.
    std::vector<ByteVector> malos(3, bytes);
    malos[0][base + 1] = 2;
    malos[1][base + 3] = 8;
    malos[2].pop_back();
    rechazados<Reglas8Ball::ReglasEstadoData8ball>(malos);
    const Reglas8Ball::ReglasEstadoData8ball nuevo;
    EXPECT_EQ(nuevo.mesaAbierta, 1);
    EXPECT_EQ(nuevo.grupo, (std::array<std::uint8_t, 2>{0, 0}));

    // The rule set travels with its offered options and chosen safety.
    reglas.activarOpcionTurno(Reglas8Ball::OPCION_SEGURIDAD);
    elegir(reglas, Reglas8Ball::OPCION_SEGURIDAD);
    ByteVector todo;
    reglas.serialize(todo);
    Reglas8Ball otraReglas("8 Ball", "pool", true);
    // The receiver has a running game of its own, so the checks show that reading replaces its
    // groups and its options rather than adding to them.
    empezar(otraReglas);
    ByteCursor ct(todo);
    otraReglas.deserialize(ct);
    EXPECT_EQ(otraReglas.estado8.grupo, (std::array<std::uint8_t, 2>{1, 0}));
    ASSERT_EQ(otraReglas.opcionesTurnoActivas.size(), 1u);
    EXPECT_EQ(otraReglas.opcionesTurnoActivas[0].elegida, 1);
    EXPECT_EQ(otraReglas.opcionesTurnoActivas[0].texto, "Declare a safety");
}

}  // namespace
