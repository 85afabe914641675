/*
 * Checks the 14.1 straight pool rules by feeding them scripted shots, without simulating any ball
 * motion. A test typically puts the table and the state record into a given position, names a ball
 * and a pocket if the shot needs a call, and hands a list of events to jugar; it then reads the
 * score, the turn, the offered options and the ball positions. The fixture keeps one rules object
 * and the set of balls it works on, so every step changes the same state and the order matters:
 * empezar resets the game, trasSaque then skips the break, and calls come before the shot. Other
 * tests look at the serial record, conceding, and the geometry of rack and kitchen directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TirosPool.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "rules/ReglasStraight.h"

namespace {

using namespace tiros;

// Googletest builds a new fixture for each test, so no state passes from one test to another.
// Within a test the state does carry over from shot to shot, which is why the table-driven tests
// call empezar again for every case.
class Straight : public InstalacionPool {
protected:
    void SetUp() override {
        // The base set-up has to come first, because empezar starts the game on what the base
        // class provides.
        InstalacionPool::SetUp();
        empezar(reglas);
    }

    double radio() const { return bolas.balls[1].radius; }
    /// Centre of rack place p (1 at the apex, rows along +y, left to right).
    Vector3d lugarRack(int p) const {
        // fila is the row counted from 0 and inicio the first place in it, so the rows start at 1,
        // 2, 4, 7 and 11. For p = 5 the loop stops at fila 2, inicio 4.
        int fila = 0, inicio = 1;
        while (p >= inicio + fila + 1) inicio += ++fila;
        // Place within the row, from 0. With p = 5 this gives j = 1 and x = 2d - 2d = 0, the
        // middle of the third row.
        const int j = p - inicio;
        const double d = radio();
        // Neighbours in a row are one diameter apart; each row starts one radius further left and
        // lies 2d times the sine of 60 degrees further along y, so that all neighbouring balls
        // touch.
        return {j * 2.0 * d - fila * d, L / 4.0 + fila * 2.0 * d * kSeno60, 0.0};
    }
    /// The ball on rack place p, or -1.
    int bolaEnLugar(int p) const {
        // Starts at 1 to leave out the cue ball. The tolerance only absorbs rounding, so a ball
        // merely near the place does not count.
        for (std::size_t i = 1; i < bolas.balls.size(); ++i)
            if (bolas.balls[i].estaEnJuego() && (bolas.balls[i].position - lugarRack(p)).length() < 1e-9)
                return static_cast<int>(i);
        return -1;
    }
    /// After the break, side `lado` to shoot.
    void trasSaque(std::int8_t lado = 0) {
        // Sets the state by hand instead of playing a break, so no points, fouls or turns are
        // recorded for it.
        reglas.estado141.saque = 0;
        reglas.estado141.jugador = lado;
        // Drops the options offered at the start, so that a later check with ofrecida sees what
        // the shot itself offered.
        reglas.opcionesTurnoActivas.clear();
    }
    // Names ball b and pocket t for the next shot. A failed ASSERT_TRUE leaves only this helper,
    // and the calling test goes on.
    void cantar(std::int32_t b, std::int32_t t) {
        ASSERT_TRUE(reglas.nominarBola(b));
        ASSERT_TRUE(reglas.nominarTronera(t));
    }
    /// Only the listed object balls left on the table (at their places in the rack).
    void dejarSolo(std::initializer_list<std::int32_t> quedan) {
        for (std::int32_t i = 1; i < 16; ++i)
            if (std::find(quedan.begin(), quedan.end(), i) == quedan.end()) quitar(i);
    }
    void objetivo(std::int32_t puntos) {
        // Looks the option up by name, so the tests do not depend on its position in the list.
        reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion("TARGET_POINTS"))] = puntos;
    }
    std::int32_t puntos(int lado) const { return reglas.estado141.resultado.puntos[lado]; }
    const RegistroJugador& registro(int lado) const { return reglas.estado141.resultado.registros[lado]; }
    const Bola& blanca() const { return bolas.balls[0]; }

    ReglasStraight reglas;
};

TEST_F(Straight, StartsWithAFullRackAndTheCueBallInHand) {
    EXPECT_EQ(reglas.getNombre(), "14.1 Straight Pool");
    EXPECT_EQ(reglas.estado141.tamano, 210);
    EXPECT_EQ(reglas.estado141.resultado.porPuntos, 1);
    EXPECT_EQ(reglas.getPuntosObjetivo(), 50.0f);
    ASSERT_EQ(reglas.opciones.size(), 1u);
    EXPECT_EQ(reglas.opciones[0].name, "TARGET_POINTS");
    EXPECT_EQ(reglas.opciones[0].maxValue, 2147483647);
    EXPECT_EQ(reglas.textoEstado, "Break: call a ball and a pocket");
    EXPECT_TRUE(reglas.usaNominacionBola());
    EXPECT_TRUE(reglas.usaNominacionTronera());

    EXPECT_EQ(blanca().position, Vector3d(0.0, -L / 4.0, 0.0));
    // Compares addresses: the cue ball must refer to the kitchen zone held by this rules object,
    // not to an equal copy.
    EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
    // Expected half-open ranges of the x and y factors for the balls on the listed places. Equal
    // bounds mean that the factors are exactly 1 and not drawn.
    struct Rango {
        std::vector<int> lugares;
        double xd, xh, yd, yh;
    };
    // The four rows together cover the 15 places once each, so no ball of the rack goes unchecked.
    const std::vector<Rango> rangos = {{{11, 15}, 1.3, 1.85, 0.95, 1.05},
                                       {{10, 7}, 0.4, 0.75, 0.4, 0.75},
                                       {{4, 5, 6}, 0.3, 0.8, 0.3, 0.8},
                                       {{1, 2, 3, 8, 9, 12, 13, 14}, 1.0, 1.0, 1.0, 1.0}};
    for (const Rango& rango : rangos) {
        for (int p : rango.lugares) {
            const int b = bolaEnLugar(p);
            // Must be an ASSERT: bolaEnLugar gives -1 for an empty place, which would turn into a
            // huge index in the next line.
            ASSERT_GE(b, 1) << "rack place " << p;
            const Vector3d f = bolas.balls[static_cast<std::size_t>(b)].factors;
            EXPECT_EQ(bolas.balls[static_cast<std::size_t>(b)].clusterMark, 15);
            EXPECT_EQ(f.z, 1.0);
            if (rango.xd == rango.xh) {
                EXPECT_EQ(f, Vector3d(1.0, 1.0, 1.0));
            } else {
                EXPECT_GE(f.x, rango.xd);
                EXPECT_LT(f.x, rango.xh);
                EXPECT_GE(f.y, rango.yd);
                EXPECT_LT(f.y, rango.yh);
            }
        }
    }
}

TEST_F(Straight, TheBreak) {
    struct Caso {
        const char* nombre;
        std::int32_t cantada;      // -1: no call
        std::vector<EventoTurno> eventos;
        std::int8_t siguiente;
        std::int32_t textoFalta;   // 0: no foul
        std::int32_t puntos0;
        std::vector<std::uint8_t> opciones;
        bool blancaEnCocina;
    };
    // A legal break here needs a called pot, or two object balls and the cue ball driven to a
    // cushion. Falling short costs two points and offers options 0, 1 and 2. A scratch after a
    // legal break costs one point, but a scratch on an illegal break still costs two, not three.
    const std::vector<Caso> casos = {
        {"a called pot", 5, unir({{golpe(), choque(0, 1), embocada(5, 2)}}), 0, 0, 1, {0}, false},
        {"two balls and the cue ball to a cushion", -1, unir({{golpe(), choque(0, 1)}, bandas(2, 2), {banda(0)}}), 1, 0,
         0, {0}, false},
        {"one ball to a cushion", -1, unir({{golpe(), choque(0, 1)}, bandas(2, 1), {banda(0)}}), 1, 6, -2, {0, 1, 2},
         false},
        {"the cue ball short of a cushion", -1, unir({{golpe(), choque(0, 1)}, bandas(2, 4)}), 1, 6, -2, {0, 1, 2},
         false},
        {"a scratch after a legal break", -1,
         unir({{golpe(), choque(0, 1)}, bandas(2, 2), {banda(0), embocada(0, 3)}}), 1, 7, -1, {0}, true},
        {"a scratch and an illegal break", -1, unir({{golpe(), choque(0, 1), embocada(0, 3)}}), 1, 7, -2, {0, 1, 2},
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        empezar(reglas);
        // Pocket 2 is the one in which ball 5 falls in the first case, so that pot counts as
        // called.
        if (caso.cantada > 0) cantar(caso.cantada, 2);
        jugar(reglas, caso.eventos);
        const auto& e = reglas.estado141;
        EXPECT_EQ(e.saque, 0);
        EXPECT_EQ(e.jugador, caso.siguiente);
        EXPECT_EQ(e.falta, caso.textoFalta != 0);
        // The text number is compared only after a foul; its value after a clean shot is left
        // open.
        if (caso.textoFalta) { EXPECT_EQ(e.textoFalta, caso.textoFalta); }
        EXPECT_EQ(puntos(0), caso.puntos0);
        EXPECT_EQ(registro(0).breakGame, 1);
        EXPECT_EQ(registro(0).turns, 1);
        // A turn is counted when a side comes to the table, so side 1 has one only if the break
        // passed to it.
        EXPECT_EQ(registro(1).turns, caso.siguiente == 1 ? 1 : 0);
        // Goes through absent options as well as expected ones, so an option offered by mistake
        // also fails the case.
        for (std::uint8_t clave : {0, 1, 2, 3}) {
            const bool esperada = std::find(caso.opciones.begin(), caso.opciones.end(), clave) != caso.opciones.end();
            EXPECT_EQ(ofrecida(reglas, clave), esperada) << "option " << int(clave);
        }
        // An illegal break does not count as a successive foul.
        EXPECT_EQ(e.faltasSeguidas[0], caso.puntos0 == -1 ? 1 : 0);
        EXPECT_EQ(e.blancaEnCocina, caso.blancaEnCocina ? 1 : 0);
        if (caso.blancaEnCocina) {
            EXPECT_EQ(blanca().position, Vector3d(0.0, -0.4 * L, 0.0));
            EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
        }
        // The call lasts for one shot. Even after the called pot, where the same side shoots on, a
        // new one is needed.
        EXPECT_EQ(e.bolaNominada, -1);
        EXPECT_EQ(reglas.textoEstado, "Call a ball and a pocket");
    }

    // Balls pocketed on a legal break without a call are spotted, with announcement 14.
    empezar(reglas);
    // The cushions make the break legal, so the uncalled ball 7 is the only thing left to handle:
    // no point, no foul, and the turn passes.
    jugar(reglas, unir({{golpe(), choque(0, 1)}, bandas(2, 2), {banda(0), embocada(7, 1)}}));
    EXPECT_EQ(reglas.estado141.mensajeId, ReglasStraight::MENSAJE_SIN_CANTAR);
    EXPECT_EQ(reglas.estado141.mensajeMs, 6000);
    EXPECT_EQ(reglas.estado141.jugador, 1);
    EXPECT_TRUE(bolas.balls[7].estaEnJuego());
    // Only x is checked. It shows that the ball is on the long string, while its place along the
    // string is left open.
    EXPECT_EQ(bolas.balls[7].position.x, 0.0);
    EXPECT_EQ(puntos(0), 0);
}

TEST_F(Straight, EveryFoulCostsAPointAndPassesTheTurn) {
    const EventoTurno reloj(ReglasBillar::EV_TIEMPO_AGOTADO, 0);
    struct Caso {
        const char* nombre;
        std::vector<EventoTurno> eventos;
        std::int32_t textoFalta;
        bool blancaEnCocina;  // the cue ball in hand behind the head string at (0, -0.4 L)
    };
    // The order of events matters: in the last case the cue ball meets a cushion before ball 3,
    // which does not satisfy the need for a cushion after the contact. The cue ball comes in hand
    // only when it was pocketed or left the table.
    const std::vector<Caso> casos = {
        {"the shot clock ran out", {reloj}, ReglasBillar::TEXTO_FALTA_TIEMPO, false},
        {"cue ball pocketed", {golpe(), choque(0, 3), banda(3), embocada(0, 2)}, 7, true},
        {"an object ball off the table", {golpe(), choque(0, 3), fuera(3)}, 8, false},
        {"the cue ball off the table", {golpe(), choque(0, 3), banda(3), fuera(0)}, 8, true},
        {"no ball hit", {golpe(), banda(0)}, 9, false},
        {"no cushion after the contact", {golpe(), banda(0), choque(0, 3)}, 10, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        empezar(reglas);
        trasSaque(0);
        // A score above zero shows that the point is taken from what the side already has: 3
        // becomes 2.
        reglas.estado141.resultado.puntos = {3, 0};
        jugar(reglas, caso.eventos);
        const auto& e = reglas.estado141;
        EXPECT_EQ(e.falta, 1);
        EXPECT_EQ(e.textoFalta, caso.textoFalta);
        EXPECT_FALSE(reglas.getTextoFalta().empty());
        EXPECT_EQ(registro(0).fouls, 1);
        EXPECT_EQ(puntos(0), 2);
        EXPECT_EQ(e.faltasSeguidas[0], 1);
        EXPECT_EQ(e.jugador, 1);
        EXPECT_EQ(registro(1).turns, 1);
        EXPECT_TRUE(ofrecida(reglas, ReglasStraight::OPCION_SEGURIDAD));
        // Unlike an illegal break, a foul in later play gives the opponent no such choice.
        EXPECT_FALSE(ofrecida(reglas, ReglasStraight::OPCION_RECOLOCAR_YO));
        EXPECT_EQ(e.blancaEnCocina, caso.blancaEnCocina ? 1 : 0);
        if (caso.blancaEnCocina) {
            EXPECT_EQ(blanca().position, Vector3d(0.0, -0.4 * L, 0.0));
            EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
        }
        // An object ball off the table comes back on the long string.
        EXPECT_TRUE(bolas.balls[3].estaEnJuego());
    }

    // The shot clock on the break costs the two points of an illegal break.
    empezar(reglas);
    jugar(reglas, {reloj});
    EXPECT_EQ(puntos(0), -2);
    // The foul shows in the side's record below, yet as a foul on the break it does not start a
    // run of successive fouls.
    EXPECT_EQ(reglas.estado141.faltasSeguidas[0], 0);
    EXPECT_EQ(registro(0).breakGame, 1);
    EXPECT_EQ(registro(0).fouls, 1);
    EXPECT_EQ(reglas.estado141.saque, 0);
    EXPECT_EQ(reglas.estado141.jugador, 1);
    for (std::uint8_t clave : {0, 1, 2}) EXPECT_TRUE(ofrecida(reglas, clave)) << int(clave);
}

TEST_F(Straight, ThreeSuccessiveFoulsCostSixteenPointsAndANewRack) {
    const std::vector<EventoTurno> falta{golpe(), banda(0)};                          // no ball hit
    const std::vector<EventoTurno> seguridad{golpe(), choque(0, 3), banda(3)};        // legal, nothing potted
    trasSaque(0);
    jugar(reglas, falta);
    // The score may go below zero; nothing stops it at 0.
    EXPECT_EQ(puntos(0), -1);
    EXPECT_EQ(reglas.estado141.faltasSeguidas[0], 1);
    EXPECT_TRUE(ofrecida(reglas, ReglasStraight::OPCION_SEGURIDAD));
    jugar(reglas, seguridad);  // side 1
    jugar(reglas, seguridad);  // side 0: a shot without a foul clears the count
    EXPECT_EQ(reglas.estado141.faltasSeguidas[0], 0);
    // Brings side 0 back to the table with its count at 0, so the three fouls in the loop form a
    // run of their own.
    jugar(reglas, seguridad);  // side 1
    for (int i = 0; i < 3; ++i) {
        // The count belongs to a side, so a wrong turn order would make the later checks
        // meaningless; the test stops here instead.
        ASSERT_EQ(reglas.estado141.jugador, 0);
        quitar(4);  // a ball pocketed earlier stays down until the new rack
        jugar(reglas, falta);
        if (i < 2) {
            EXPECT_EQ(reglas.estado141.faltasSeguidas[0], i + 1);
            ASSERT_EQ(reglas.estado141.jugador, 1);
            // The opponent's legal shot in between does not break the run: only the offender's own
            // shots matter.
            jugar(reglas, seguridad);
        }
    }
    // The first foul leaves -1 and the next two -2 and -3; the third in a row takes 16 at once,
    // its own point and 15 more, which gives -19.
    EXPECT_EQ(puntos(0), -1 - 1 - 1 - 16);
    EXPECT_EQ(registro(0).fouls, 4);
    // The penalty uses up the run, so counting starts again from 0.
    EXPECT_EQ(reglas.estado141.faltasSeguidas[0], 0);
    EXPECT_EQ(reglas.estado141.jugador, 0);  // the offender breaks
    EXPECT_EQ(reglas.estado141.saque, 1);
    // Ball 4 was taken off before each foul, so its return proves that all the balls were racked
    // anew and not only left in place.
    EXPECT_TRUE(bolas.balls[4].estaEnJuego());
    EXPECT_EQ(blanca().position, Vector3d(0.0, -L / 4.0, 0.0));
    EXPECT_EQ(blanca().placementArea(), &reglas.zonaCocina);
    EXPECT_EQ(reglas.textoEstado, "Break: call a ball and a pocket");
}

TEST_F(Straight, TheFourteenthBallRacksTheOthersAroundTheLastOne) {
    trasSaque(0);
    // With two object balls left, potting ball 2 leaves one, which is what triggers the new rack
    // of fourteen.
    dejarSolo({2, 9});
    // The three positions lie clear of the rack, so neither ball 9 nor the cue ball has to give
    // way.
    poner(9, 0.3, 0.0);
    poner(2, -0.3, 0.3);
    poner(0, 0.0, -0.3);
    cantar(2, 4);
    jugar(reglas, {golpe(), choque(0, 2), embocada(2, 4)});
    EXPECT_EQ(puntos(0), 1);
    EXPECT_EQ(reglas.estado141.jugador, 0);
    EXPECT_TRUE(ofrecida(reglas, ReglasStraight::OPCION_SEGURIDAD));
    EXPECT_EQ(bolas.balls[9].position, Vector3d(0.3, 0.0, 0.0));
    // Ball 9 is not part of the new rack and so carries no cluster mark.
    EXPECT_EQ(bolas.balls[9].clusterMark, 0);
    EXPECT_EQ(bolaEnLugar(1), -1);  // the apex stays free
    int racked = 0;
    for (int p = 2; p <= 15; ++p) {
        const int b = bolaEnLugar(p);
        ASSERT_GE(b, 1) << p;
        ++racked;
        const Vector3d f = bolas.balls[static_cast<std::size_t>(b)].factors;
        // On places 8, 9 and 13 the factors stay exactly 1; the other racked balls have theirs
        // drawn from 0.1 up to, but not including, 2.2.
        const bool sorteado = p != 8 && p != 9 && p != 13;
        if (sorteado) {
            EXPECT_GE(f.x, 0.1);
            EXPECT_LT(f.x, 2.2);
            EXPECT_GE(f.y, 0.1);
            EXPECT_LT(f.y, 2.2);
        } else {
            EXPECT_EQ(f, Vector3d(1.0, 1.0, 1.0));
        }
    }
    EXPECT_EQ(racked, 14);
    // The shooter plays on from where the cue ball stopped, without ball in hand.
    EXPECT_EQ(blanca().position, Vector3d(0.0, -0.3, 0.0));
    EXPECT_FALSE(blanca().hasPlacementArea);
    EXPECT_EQ(blanca().placementArea(), nullptr);
}

TEST_F(Straight, TheCueBallAndTheLastBallLeaveTheRack) {
    const double R = radio();
    // Place 5 of the rack, so the cue ball lies well inside the zone and not on its edge.
    const Vector3d enRack(0.0, L / 4.0 + 2.0 * 2.0 * R * kSeno60, 0.0);  // the middle of the third row
    // Place 14, in the last row, far enough from the cue ball on place 5 that the two do not
    // overlap.
    const Vector3d otroEnRack(2.0 * R, L / 4.0 + 4.0 * 2.0 * R * kSeno60, 0.0);
    const Vector3d cabecera(0.0, -L / 4.0, 0.0), centro(0.0, 0.0, 0.0), pie(0.0, L / 4.0, 0.0);
    const Vector3d cocina(0.0, -0.4 * L, 0.0);
    struct Caso {
        const char* nombre;
        Vector3d blanca;
        // Position of the one object ball left, or nothing when the last two fall in the same
        // shot.
        std::optional<Vector3d> resto;
        Vector3d blancaDespues;
        std::optional<Vector3d> restoDespues;
        // True exactly where the cue ball ends in the kitchen; on the head spot or the centre it
        // is played from the spot.
        bool enMano;
    };
    // A cue ball in the rack goes to the kitchen, unless the last ball lies behind the head string
    // or on the head spot: then it goes to the head spot or, if that is covered, to the centre. A
    // last ball in the rack goes to the foot spot if the cue ball was in the rack too, otherwise
    // to the head spot, or to the centre if the cue ball holds the head spot.
    const std::vector<Caso> casos = {
        {"cue in the rack, no ball left", enRack, std::nullopt, cocina, std::nullopt, true},
        {"both in the rack", enRack, otroEnRack, cocina, pie, true},
        {"cue in the rack, ball behind the head string", enRack, Vector3d(0.3, -0.9, 0.0), cabecera,
         Vector3d(0.3, -0.9, 0.0), false},
        {"cue in the rack, ball on the head spot", enRack, Vector3d(0.01, -L / 4.0, 0.0), centro,
         Vector3d(0.01, -L / 4.0, 0.0), false},
        {"cue in the rack, ball elsewhere", enRack, Vector3d(0.4, 0.2, 0.0), cocina, Vector3d(0.4, 0.2, 0.0), true},
        {"cue on the head spot, ball in the rack", cabecera, otroEnRack, cabecera, centro, false},
        {"cue elsewhere, ball in the rack", Vector3d(0.2, 0.1, 0.0), otroEnRack, Vector3d(0.2, 0.1, 0.0), cabecera,
         false},
        {"neither in the rack", Vector3d(0.2, 0.1, 0.0), Vector3d(0.4, 0.2, 0.0), Vector3d(0.2, 0.1, 0.0),
         Vector3d(0.4, 0.2, 0.0), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        empezar(reglas);
        trasSaque(0);
        // Balls 2 and 3 fall in this shot; ball 9, when given, stays.
        if (caso.resto) dejarSolo({2, 9});
        else dejarSolo({2, 3});
        // Moves the called ball out of its rack place, on the far side of the table from the rack.
        poner(2, -0.4, -0.2);
        if (caso.resto) poner(9, caso.resto->x, caso.resto->y);
        else poner(3, 0.4, -0.2);
        poner(0, caso.blanca.x, caso.blanca.y);
        cantar(2, 1);
        std::vector<EventoTurno> eventos{golpe(), choque(0, 2), embocada(2, 1)};
        if (!caso.resto) eventos.push_back(embocada(3, 2));
        jugar(reglas, eventos);
        // Ball 3 was not called, but it scores along with the called ball 2, hence two points when
        // both fall.
        ASSERT_EQ(puntos(0), caso.resto ? 1 : 2);
        EXPECT_EQ(reglas.estado141.jugador, 0);
        EXPECT_LT((blanca().position - caso.blancaDespues).length(), 1e-9);
        EXPECT_EQ(blanca().hasPlacementArea, caso.enMano);
        EXPECT_EQ(blanca().placementArea(), caso.enMano ? &reglas.zonaCocina : nullptr);
        if (caso.restoDespues) { EXPECT_LT((bolas.balls[9].position - *caso.restoDespues).length(), 1e-9); }
        for (std::int32_t i : {0, 9}) {
            if (!bolas.balls[static_cast<std::size_t>(i)].estaEnJuego()) continue;
            // Balls may touch, and rounding can then put the gap a little below zero, so a strict
            // comparison with 0 would fail at random.
            EXPECT_GT(holgura(i), -1e-9) << "ball " << i << " overlaps the rack";
        }
    }
}

TEST_F(Straight, ADeclaredSafetyScoresNothingAndSpotsTheBall) {
    trasSaque(0);
    // trasSaque has cleared the options, so the safety must be made available again before it can
    // be chosen.
    reglas.activarOpcionTurno(ReglasStraight::OPCION_SEGURIDAD);
    elegir(reglas, ReglasStraight::OPCION_SEGURIDAD);
    // The called ball does fall in the called pocket, so only the declared safety explains why
    // there is no point and the turn passes.
    cantar(5, 1);
    jugar(reglas, {golpe(), choque(0, 5), embocada(5, 1)});
    EXPECT_EQ(puntos(0), 0);
    EXPECT_EQ(reglas.estado141.jugador, 1);
    // The ball comes back because of the safety, so no announcement is due, unlike for an uncalled
    // ball on the break.
    EXPECT_EQ(reglas.estado141.mensajePendiente, 0);
    EXPECT_TRUE(bolas.balls[5].estaEnJuego());
    EXPECT_EQ(bolas.balls[5].position.x, 0.0);
    EXPECT_EQ(registro(1).turns, 1);
}

TEST_F(Straight, WithTheCueBallInTheKitchenABallBehindTheHeadStringMayNotBeHitFirst) {
    trasSaque(0);
    // Set directly, as if the other side had just scratched.
    reglas.estado141.blancaEnCocina = 1;
    poner(6, 0.2, -0.9);
    // The cushion after the contact rules out the no-cushion foul, leaving the kitchen rule as the
    // only cause.
    jugar(reglas, {golpe(), choque(0, 6), banda(6)});
    EXPECT_EQ(reglas.estado141.textoFalta, ReglasStraight::FALTA_COCINA);
    EXPECT_EQ(reglas.getTextoFalta(),
              "Foul: with ball in hand behind the head string, the first ball hit lay behind the head string.");
    EXPECT_EQ(puntos(0), -1);
    // The restriction holds for one shot and is lifted even when that shot is a foul.
    EXPECT_EQ(reglas.estado141.blancaEnCocina, 0);
}

TEST_F(Straight, AScratchWithEveryBallBehindTheHeadStringOffersToSpotOne) {
    trasSaque(0);
    dejarSolo({4, 6});
    // Both balls lie behind the head string, so the incoming side could not legally hit either of
    // them first from the kitchen.
    poner(4, 0.1, -0.8);
    poner(6, -0.2, -1.0);
    jugar(reglas, {golpe(), choque(0, 4), banda(4), embocada(0, 1)});
    EXPECT_EQ(reglas.estado141.textoFalta, ReglasStraight::FALTA_BLANCA_EMBOCADA);
    EXPECT_TRUE(ofrecida(reglas, ReglasStraight::OPCION_SUBIR_BOLA));
    EXPECT_EQ(reglas.estado141.jugador, 1);
    elegir(reglas, ReglasStraight::OPCION_SUBIR_BOLA);
    // An empty event list carries out the choice without a stroke: the ball is moved and side 1 is
    // still to shoot.
    jugar(reglas, {});
    EXPECT_EQ(bolas.balls[4].position, Vector3d(0.0, L / 4.0, 0.0));  // the one nearest the head string
    EXPECT_EQ(bolas.balls[6].position, Vector3d(-0.2, -1.0, 0.0));
    EXPECT_EQ(reglas.estado141.jugador, 1);
    EXPECT_TRUE(ofrecida(reglas, ReglasStraight::OPCION_SEGURIDAD));
}

TEST_F(Straight, ReachingTheTargetEndsTheGameAtTheTarget) {
    objetivo(3);
    EXPECT_EQ(reglas.getPuntosObjetivo(), 3.0f);
    trasSaque(1);
    reglas.estado141.resultado.puntos[1] = 2;
    cantar(5, 1);
    // Both balls count, so 2 points would become 4; the score is held at the target of 3.
    jugar(reglas, {golpe(), choque(0, 5), embocada(5, 1), embocada(6, 2)});
    EXPECT_EQ(reglas.estado141.juegoTerminado, 1);
    EXPECT_EQ(reglas.estado141.resultado.ganador, 1);
    EXPECT_EQ(puntos(1), 3);
    // The run keeps both balls of the shot, although only one of the two points was added to the
    // score.
    EXPECT_EQ(reglas.getPuntuacion(1), 2.0f);  // the highest run
    // Index 2 is neither side, and the answer is -1 instead of a read past the end.
    EXPECT_EQ(reglas.getPuntuacion(2), -1.0f);
}

TEST_F(Straight, ConcedingGivesTheWinnerTheTarget) {
    objetivo(7);
    // The winner is behind, even below zero, which shows that conceding decides the game whatever
    // the score: -4 becomes 7 and the loser's 3 becomes 0.
    reglas.estado141.resultado.puntos = {-4, 3};
    reglas.concederJuego(1);
    EXPECT_EQ(reglas.estado141.resultado.ganador, 0);
    EXPECT_EQ(puntos(0), 7);
    EXPECT_EQ(puntos(1), 0);
    EXPECT_EQ(reglas.estado141.resultado.abandono[1], 1);
}

TEST_F(Straight, BallNumbersOutsideTheGameAreSkipped) {
    trasSaque(0);
    std::vector<EventoTurno> eventos{golpe()};
    // The values just outside 0 to 15 on both sides, one far above and the lowest possible one,
    // each tried in every kind of event that carries a ball number.
    for (std::int32_t n : {-1, 16, 1000, std::numeric_limits<std::int32_t>::min()}) {
        eventos.push_back(choque(n, n));
        eventos.push_back(banda(n));
        eventos.push_back(embocada(n, 1));
        eventos.push_back(fuera(n));
    }
    // A legal contact and cushion at the end: ball 3 must still count as the first ball hit, which
    // fails if one of the earlier contacts was recorded.
    eventos.push_back(choque(0, 3));
    eventos.push_back(banda(3));
    jugar(reglas, eventos);
    EXPECT_EQ(reglas.datosTiro.primeraBolaTocada, 3);
    EXPECT_EQ(reglas.datosTiro.numEmbocadas, 0);
    EXPECT_EQ(reglas.datosTiro.numFueraMesa, 0);
    EXPECT_EQ(reglas.estado141.falta, 0);
    EXPECT_EQ(reglas.estado141.jugador, 1);
}

TEST_F(Straight, StateRecordTravelsAndRefusesBadBytes) {
    // Nonzero values that differ between the sides, so swapped or dropped fields would show after
    // reading back.
    reglas.estado141.faltasSeguidas = {2, 1};
    reglas.estado141.blancaEnCocina = 1;
    reglas.estado141.opcionSubirBola = 1;
    const ByteVector bytes = serie(reglas.estado141);
    ASSERT_EQ(bytes.size(), ReglasStraight::ReglasEstadoData141::TAMANO_SERIE);
    const auto leido = releer<ReglasStraight::ReglasEstadoData141>(bytes);
    EXPECT_EQ(leido.faltasSeguidas, (std::array<std::uint8_t, 2>{2, 1}));
    EXPECT_EQ(leido.blancaEnCocina, 1);
    EXPECT_EQ(leido.opcionSubirBola, 1);

    // A fourth consecutive foul, a cut record: refused, the record left as it was (no fouls).
    std::vector<ByteVector> malos(2, bytes);
    // The first byte after the part shared by all rule sets, hence a field added by this one. The
    // count never rests at 3, because the third foul in a row sets it back to 0.
    malos[0][ReglasBillar::ReglasEstadoData::TAMANO_SERIE] = 3;
    malos[1].pop_back();
    rechazados<ReglasStraight::ReglasEstadoData141>(malos);
    // Spells out what a new record holds, since rechazados only compares the record with its own
    // earlier bytes.
    EXPECT_EQ(ReglasStraight::ReglasEstadoData141().faltasSeguidas, (std::array<std::uint8_t, 2>{0, 0}));
}

TEST_F(Straight, RackPlacesAndTheKitchen) {
    const double R = radio();
    EXPECT_TRUE(reglas.enZonaRack(lugarRack(1)));
    // The zone reaches one ball diameter beyond the centre of the corner ball, the distance at
    // which another ball just touches it. The offsets of 1e-9 test both sides of that limit.
    EXPECT_TRUE(reglas.enZonaRack(lugarRack(15) + Vector3d(2.0 * R - 1e-9, 0.0, 0.0)));
    EXPECT_FALSE(reglas.enZonaRack(lugarRack(15) + Vector3d(2.0 * R + 1e-9, 0.0, 0.0)));
    EXPECT_FALSE(reglas.enZonaRack(Vector3d(0.0, 0.0, 0.0)));

    EXPECT_FALSE(reglas.todasEnCocina(bolas));
    // One ball left, but still on its rack place beyond the head string, so the answer stays false
    // until it is moved.
    dejarSolo({3});
    EXPECT_FALSE(reglas.todasEnCocina(bolas));
    poner(3, 0.0, -0.7);
    EXPECT_TRUE(reglas.todasEnCocina(bolas));
    dejarSolo({});
    EXPECT_FALSE(reglas.todasEnCocina(bolas));  // at least one ball must be left
}

}  // namespace
