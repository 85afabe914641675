#include "rules/ReglasOnePocket.h"

#include <gtest/gtest.h>

#include "PartidaPoolPrueba.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"

namespace {

using namespace tiros;

class OnePocket : public PartidaPool<ReglasOnePocket> {
protected:
    void SetUp() override {
        PartidaPool::SetUp();
        empezar(reglas);
    }
    ReglasOnePocket::ReglasEstadoDataOnePocket& e() { return reglas.estadoOnePocket; }
    RegistroJugador& registro(int lado) { return e().resultado.registros[static_cast<std::size_t>(lado)]; }
    // A shot after the break by the side at the table.
    void sinSaque() { e().saque = 0; }

    ReglasOnePocket reglas;
};

TEST_F(OnePocket, ConstructionAndStart) {
    EXPECT_EQ(reglas.numBolas, 16);
    EXPECT_EQ(reglas.getNombre(), "One Pocket");
    EXPECT_EQ(e().tamano, 243);
    EXPECT_EQ(e().resultado.porPuntos, 1);
    EXPECT_TRUE(reglas.usaNominacionTronera());
    EXPECT_FALSE(reglas.usaNominacionBola());
    // The breaker has the cue ball in hand behind the head string, at the head spot.
    const Bola& blanca = bolas.balls[0];
    EXPECT_TRUE(blanca.hasPlacementArea);
    EXPECT_EQ(blanca.placementArea(), &reglas.zonaCocina);
    EXPECT_NEAR(blanca.position.y, -0.24999 * L, 1e-9);
    // Every object ball racked at the foot.
    for (std::size_t b = 1; b < 16; ++b) {
        EXPECT_TRUE(bolas.balls[b].estaEnJuego());
        EXPECT_GT(bolas.balls[b].position.y, L / 4.0 - 1e-6);
    }
    EXPECT_EQ(registro(0).ballsPocketed, 0);
    EXPECT_EQ(registro(0).fouls, 0);
}

TEST_F(OnePocket, PocketChoiceBeforeTheBreak) {
    // Six pockets: the breaker owns 3 and the opponent 4, until the breaker takes the other.
    EXPECT_EQ(e().troneraPropia, (std::array<std::uint8_t, 2>{3, 4}));
    EXPECT_EQ(reglas.getTroneraNominada(), 3);
    EXPECT_FALSE(reglas.nominarTronera(1));
    EXPECT_TRUE(reglas.nominarTronera(4));
    EXPECT_EQ(e().troneraPropia, (std::array<std::uint8_t, 2>{4, 3}));
    EXPECT_EQ(reglas.getTroneraNominada(), 4);
    EXPECT_TRUE(reglas.nominarTronera(3));
    EXPECT_EQ(e().troneraPropia, (std::array<std::uint8_t, 2>{3, 4}));

    // After the break no pocket changes hands.
    tirar(reglas, {choque(0, 1), banda(2)});
    EXPECT_FALSE(reglas.nominarTronera(4));
    EXPECT_EQ(e().troneraPropia, (std::array<std::uint8_t, 2>{3, 4}));
}

TEST_F(OnePocket, PocketPairsFollowTheTable) {
    struct Caso {
        std::int32_t troneras;
        // the breaker's pocket, then the other side's (without a pair, the reset pockets 3 and 4)
        std::array<std::uint8_t, 2> propias;
        std::int32_t otra;
        bool aceptada;
    };
    for (const Caso& c : {Caso{4, {2, 3}, 3, true}, Caso{2, {1, 2}, 2, true}, Caso{8, {4, 3}, 4, false}}) {
        SCOPED_TRACE(c.troneras);
        ReglasOnePocket r;
        empezar(r, c.troneras, 1);  // side 1 breaks
        EXPECT_EQ(r.estadoOnePocket.troneraPropia[1], c.propias[0]);
        EXPECT_EQ(r.estadoOnePocket.troneraPropia[0], c.propias[1]);
        EXPECT_EQ(r.nominarTronera(c.otra), c.aceptada);
    }
}

TEST_F(OnePocket, BallsScoreForThePocketsOwner) {
    // The break pots ball 5 in the breaker's pocket: it counts and the breaker goes on.
    tirar(reglas, {choque(0, 1), embocada(5, 3)});
    EXPECT_EQ(e().resultado.puntos, (std::array<std::int32_t, 2>{1, 0}));
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().bolasEnTronera[0][5], 1);
    EXPECT_EQ(registro(0).ballsOnBreak, 1);
    EXPECT_EQ(registro(0).ballsPocketed, 1);
    EXPECT_EQ(registro(0).serieActual, 1);
    EXPECT_EQ(registro(0).turns, 1);
    EXPECT_EQ(registro(0).breakGame, 1);
    EXPECT_EQ(registro(0).shotsMade, 1);
    EXPECT_EQ(e().saque, 0);

    // Ball 6 in the opponent's pocket scores for the opponent and ends the visit.
    tirar(reglas, {choque(0, 6), embocada(6, 4)});
    EXPECT_EQ(e().resultado.puntos, (std::array<std::int32_t, 2>{1, 1}));
    EXPECT_EQ(e().bolasEnTronera[1][6], 1);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(registro(1).turns, 1);
    EXPECT_EQ(registro(0).serieActual, 0);
    EXPECT_EQ(registro(0).maxRun, 1);
    EXPECT_EQ(e().troneraNominada, 4);
    EXPECT_FALSE(e().falta);
    // Both balls stay down: they count for someone.
    EXPECT_TRUE(bolas.balls[5].pocketed);
    EXPECT_TRUE(bolas.balls[6].pocketed);

    // A ball in a pocket that belongs to no one is spotted at the end of the visit.
    tirar(reglas, {choque(0, 7), embocada(7, 1)});
    EXPECT_EQ(e().resultado.puntos, (std::array<std::int32_t, 2>{1, 1}));
    EXPECT_EQ(e().jugador, 0);
    EXPECT_TRUE(bolas.balls[7].estaEnJuego());
    EXPECT_DOUBLE_EQ(bolas.balls[7].position.x, 0.0);
}

TEST_F(OnePocket, FoulWithAnEmptyPocketOwesABallPaidLater) {
    // The breaker scratches with nothing in its pocket: score -1, one ball owed.
    tirar(reglas, {choque(0, 1), banda(2), embocada(0, 5)});
    EXPECT_TRUE(e().falta);
    EXPECT_EQ(e().textoFalta, ReglasOnePocket::FALTA_BLANCA);
    EXPECT_EQ(reglas.getTextoFalta(), "Foul: cue ball pocketed.");
    EXPECT_EQ(e().resultado.puntos[0], -1);
    EXPECT_EQ(e().bolasDebidas[0], 1);
    EXPECT_EQ(registro(0).fouls, 1);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().blancaEnCocina, 1);
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);
    EXPECT_EQ(bolas.balls[0].placementArea(), &reglas.zonaCocina);
    EXPECT_FALSE(ofrecida(reglas, ReglasOnePocket::OPCION_SUBIR_BOLA));  // balls are at the foot

    // The opponent misses from the head area hitting a ball at the foot: no foul.
    tirar(reglas, {choque(0, 1), banda(1)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().blancaEnCocina, 0);

    // The fouler pots ball 2 in its own pocket: score 0, it goes on, the ball stays down.
    tirar(reglas, {choque(0, 2), embocada(2, 3)});
    EXPECT_EQ(e().resultado.puntos[0], 0);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().bolasDebidas[0], 1);
    EXPECT_TRUE(bolas.balls[2].pocketed);

    // At the end of that visit the owed ball is paid out of its pocket; the score stays.
    tirar(reglas, {choque(0, 3), banda(3)});
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().bolasDebidas[0], 0);
    EXPECT_EQ(e().bolasEnTronera[0][2], 0);
    EXPECT_EQ(e().resultado.puntos[0], 0);
    EXPECT_TRUE(bolas.balls[2].estaEnJuego());
    EXPECT_DOUBLE_EQ(bolas.balls[2].position.x, 0.0);
}

TEST_F(OnePocket, FoulCodes) {
    sinSaque();
    // The cue ball touches nothing: foul 6.
    tirar(reglas, {});
    EXPECT_EQ(e().textoFalta, ReglasOnePocket::FALTA_SIN_BANDA);
    EXPECT_EQ(e().blancaEnCocina, 0);  // the cue ball stays where it lies

    // A scratch that also drives a ball off the table: code 8, one foul counted, and the ball
    // that left comes back on the long string.
    const int lado = e().jugador;
    const auto faltas = registro(lado).fouls;
    tirar(reglas, {choque(0, 4), embocada(0, 2), fuera(4)});
    EXPECT_EQ(e().textoFalta, ReglasOnePocket::FALTA_FUERA_MESA);
    EXPECT_EQ(registro(lado).fouls, faltas + 1);
    EXPECT_TRUE(bolas.balls[4].estaEnJuego());
    EXPECT_EQ(e().blancaEnCocina, 1);
}

TEST_F(OnePocket, FirstHitBehindTheHeadStringFromTheHeadArea) {
    struct Caso {
        bool cruzaAntes;
        bool falta;
    };
    for (const Caso& c : {Caso{false, true}, Caso{true, false}}) {
        SCOPED_TRACE(c.cruzaAntes);
        sinSaque();
        e().blancaEnCocina = 1;
        e().falta = 0;
        poner(0, 0.0, -0.7);
        poner(9, 0.3, -0.9);  // behind the head string
        std::vector<EventoTurno> eventos;
        if (c.cruzaAntes) eventos.push_back(cambioZona(0, 3, 4));
        eventos.push_back(choque(0, 9));
        eventos.push_back(banda(9));
        tirar(reglas, eventos);
        EXPECT_EQ(e().falta != 0, c.falta);
        if (c.falta) {
            EXPECT_EQ(e().textoFalta, ReglasOnePocket::FALTA_DESDE_COCINA);
        }
    }
}

TEST_F(OnePocket, TargetReachedByEitherSide) {
    struct Caso {
        std::array<std::int32_t, 2> puntos;
        std::vector<EventoTurno> eventos;
        std::int32_t ganador;
        std::int32_t puntosGanador;
    };
    const std::vector<Caso> casos = {
        // The shooter pots two in its own pocket from 7: it wins, shown as 8.
        {{7, 0}, {choque(0, 1), embocada(1, 3), embocada(2, 3)}, 0, 8},
        // The shooter pots the opponent's eighth ball: the turn passes and the opponent wins.
        {{0, 7}, {choque(0, 1), embocada(1, 4)}, 1, 8},
        // Both reach the target on one shot: the shooter wins.
        {{7, 7}, {choque(0, 1), embocada(1, 3), embocada(2, 4)}, 0, 8},
    };
    for (const Caso& c : casos) {
        ReglasOnePocket r;
        empezar(r);
        r.estadoOnePocket.saque = 0;
        r.estadoOnePocket.resultado.puntos = c.puntos;
        tirar(r, c.eventos);
        EXPECT_TRUE(r.estadoOnePocket.juegoTerminado);
        EXPECT_FALSE(r.juegoEnCurso);
        EXPECT_EQ(r.estadoOnePocket.resultado.ganador, c.ganador);
        EXPECT_EQ(r.estadoOnePocket.jugador, c.ganador);
        EXPECT_EQ(r.estadoOnePocket.resultado.puntos[static_cast<std::size_t>(c.ganador)], c.puntosGanador);
    }
}

TEST_F(OnePocket, SpotTheBallNearestTheHeadStringOnRequest) {
    sinSaque();
    // Only balls 1 and 2 are left, both behind the head string; the rest score for side 1.
    for (std::size_t b = 3; b < 16; ++b) {
        quitar(b);
        e().bolasEnTronera[1][b] = 1;
    }
    e().resultado.puntos[1] = 7;
    poner(1, 0.3, -0.9);
    poner(2, -0.3, -1.0);
    // Side 0 scratches: the cue ball in hand behind the head string, and side 1 is offered
    // to have a ball spotted.
    tirar(reglas, {choque(0, 1), banda(1), embocada(0, 2)});
    ASSERT_EQ(e().jugador, 1);
    ASSERT_TRUE(ofrecida(reglas, ReglasOnePocket::OPCION_SUBIR_BOLA));

    const auto puntos = e().resultado.puntos;
    const auto turnos = registro(1).turns;
    elegirOpcion(reglas, ReglasOnePocket::OPCION_SUBIR_BOLA);
    // Ball 1 (nearer the head string) goes to the foot spot; nothing else changes, and the
    // shot is still taken with the cue ball in hand from the head area.
    EXPECT_NEAR(bolas.balls[1].position.y, L / 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(bolas.balls[2].position.y, -1.0);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().resultado.puntos, puntos);
    EXPECT_EQ(registro(1).turns, turnos);
    EXPECT_EQ(e().blancaEnCocina, 1);
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);
    EXPECT_FALSE(e().falta);
}

TEST_F(OnePocket, ConcededGameGivesTheWinnerTheTarget) {
    e().resultado.puntos = {3, 5};
    reglas.concederJuego(1);
    EXPECT_EQ(e().resultado.ganador, 0);
    EXPECT_EQ(e().resultado.puntos, (std::array<std::int32_t, 2>{8, 0}));
}

TEST_F(OnePocket, StateRecordRoundTripsAndRefusesMalformedBytes) {
    e().troneraPropia = {4, 3};
    e().bolasDebidas = {2, 1};
    e().bolasEnTronera[0][5] = 1;
    e().bolasEnTronera[1][15] = 1;
    e().blancaEnCocina = 1;
    e().opcionSubirBola = 1;
    e().reservaOnePocket = {0, 7};
    const ByteVector bytes = serie(e());
    ASSERT_EQ(bytes.size(), ReglasOnePocket::ReglasEstadoDataOnePocket::TAMANO_SERIE);

    const auto leido = releer<ReglasOnePocket::ReglasEstadoDataOnePocket>(bytes);
    EXPECT_EQ(leido.troneraPropia, e().troneraPropia);
    EXPECT_EQ(leido.bolasEnTronera, e().bolasEnTronera);

    // Truncated, a foreign size constant, a pocket no table has, a scored cue ball.
    const std::size_t base = ReglasBillar::ReglasEstadoData::TAMANO_SERIE;
    const std::size_t offsetTamano = base - 18;  // tamano precedes textoFalta, mensajeId, mensajeMs, falta, pendiente
    std::vector<ByteVector> malos(4, bytes);
    malos[0].pop_back();
    malos[1][offsetTamano] = 211;
    malos[2][base + 2] = 0;
    malos[3][base + 6] = 1;  // ball 0 of side 0
    rechazados<ReglasOnePocket::ReglasEstadoDataOnePocket>(malos);
}

TEST_F(OnePocket, RuleSetRoundTripsWithItsOfferedOption) {
    reglas.activarOpcionTurno(ReglasOnePocket::OPCION_SUBIR_BOLA);
    reglas.opcionesTurnoActivas[0].elegida = 1;
    e().bolasDebidas = {1, 0};
    ByteVector bytes;
    reglas.serialize(bytes);

    ReglasOnePocket otra;
    empezar(otra);
    ByteCursor cursor(bytes);
    otra.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    ASSERT_EQ(otra.opcionesTurnoActivas.size(), 1u);
    EXPECT_EQ(otra.opcionesTurnoActivas[0].elegida, 1);
    EXPECT_EQ(otra.estadoOnePocket.bolasDebidas[0], 1);
    ByteVector otraVez;
    otra.serialize(otraVez);
    EXPECT_EQ(otraVez, bytes);
}

}  // namespace
