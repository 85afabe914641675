/*
 * Plays scripted carom games and compares what the rules decide with the expected score, turn, cue
 * ball and table layout. A shot is a list of events (cushions, contacts, balls off the table)
 * handed to jugar, sometimes with a callback that sets where the balls end up. Options have to be
 * set before empezar, and empezar has to come before the first shot. State carries over from one
 * jugar to the next, so the shots inside a test depend on their order: the turn, the corner count
 * and the ball positions left by one shot are the starting point of the following one.
 */
#include <gtest/gtest.h>

#include "TirosPrueba.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "rules/ReglasCarambola.h"

using namespace tiros;

namespace {

using Estado = ReglasCarambola::ReglasEstadoDataCarambola;
using PartidaCarambola = Partida<ReglasCarambola>;

// Three cushions of ball k, then both other balls.
std::vector<EventoTurno> carambola3(std::int32_t k, std::int32_t primera, std::int32_t segunda) {
    // Order carries the meaning here: all three cushions precede the first contact, so they count
    // as played before the last ball. For example carambola3(0, 2, 1) gives cushions 1, 2 and 3,
    // then ball 2, then ball 1. The choice of primera matters on the break, which has to start on
    // ball 2.
    return {banda(k, 1), banda(k, 2), banda(k, 3), choque(k, primera), choque(k, segunda)};
}

// The two object balls of cue ball k in the corner zone at (-W/2, -L/2).
void aRincon1(RackBolas& bolas, std::int32_t k) {
    // There are just two slots for the two object balls, so k has to be 0, 1 or 2; with another
    // value no ball would be skipped and the third one would read past the end of the array.
    const Vector3d dentro[2] = {Vector3d(-0.60, -1.20, 0.0), Vector3d(-0.55, -1.15, 0.0)};
    // A separate index from b, advanced when a ball is placed. With k = 1, ball 0 takes slot 0 and
    // ball 2 takes slot 1, while the cue ball keeps its position.
    int i = 0;
    for (std::int32_t b = 0; b < 3; ++b)
        if (b != k) bolas.balls[static_cast<std::size_t>(b)].position = dentro[i++];
}

class Carambola : public EntornoReglas {};

// ---- modes, options and the state record ------------------------------------------------------

TEST_F(Carambola, ModesNamesPlayersAndTarget) {
    struct Caso {
        std::int32_t modo;
        const char* nombre;
        std::int16_t jugadores;
        std::int32_t objetivo;
        std::int32_t minimo;
    };
    // Each row gives the mode number, name, players, default target and lowest target allowed.
    // Training has no target, so its last two numbers are 0 and the option checks below do not use
    // the minimum.
    for (const Caso& c : {Caso{0, "Straight Rail Billiards", 2, 20, 8}, Caso{1, "1 Cushion Billiards", 2, 15, 5},
                          Caso{2, "3 Cushion Billiards", 2, 10, 3}, Caso{3, "Carom Billiards Training", 1, 0, 0}}) {
        SCOPED_TRACE(c.nombre);
        ReglasCarambola reglas(c.modo);
        EXPECT_EQ(reglas.getNombre(), c.nombre);
        EXPECT_EQ(reglas.numJugadores, c.jugadores);
        EXPECT_EQ(reglas.numBolas, 3);
        EXPECT_TRUE(reglas.flagReglasB());
        EXPECT_FALSE(reglas.usaNominacionBola());
        EXPECT_FALSE(reglas.nominarBola(1));
        EXPECT_FALSE(reglas.nominarTronera(1));
        EXPECT_EQ(reglas.getPuntosObjetivo(), static_cast<float>(c.objetivo));
        // Training is the one mode without options: with nothing to reach there is no target to
        // configure, and it counts neither as competitive nor towards the statistics.
        if (c.modo == ReglasCarambola::ENTRENAMIENTO) {
            EXPECT_TRUE(reglas.opciones.empty());
            EXPECT_FALSE(reglas.esPartidaCompetitiva());
            EXPECT_FALSE(reglas.guardaEstadisticas());
        } else {
            // An ASSERT, because the reference taken next would be invalid on an empty list.
            ASSERT_EQ(reglas.opciones.size(), 1u);
            const OpcionReglaBillar& o = reglas.opciones[0];
            EXPECT_EQ(o.name, "TARGET_POINTS");
            EXPECT_EQ(o.texto, "Target points");
            EXPECT_EQ(o.dataType, TipoDataOpcionReglaBillar::INT);
            EXPECT_EQ(o.defaultValue, c.objetivo);
            EXPECT_EQ(o.minValue, c.minimo);
            // The largest std::int32_t, so the upper end of the option is bounded by its type
            // alone.
            EXPECT_EQ(o.maxValue, 2147483647);
            EXPECT_TRUE(reglas.esPartidaCompetitiva());
        }
        // The points flag is read from the state after a reset, which has to set it from the mode:
        // 0 for training, 1 for the three scoring modes.
        reglas.reiniciarEstado();
        EXPECT_EQ(reglas.getEstadoCarambola().resultado.porPuntos, c.modo == 3 ? 0 : 1);
    }
    // Modes run from 0 to 3, and the constructor itself refuses the next number, so no rule set
    // with an unknown mode comes into being.
    EXPECT_THROW(ReglasCarambola(4), std::invalid_argument);
}

TEST_F(Carambola, StateRecordCarriesItsFieldsAfterTheBaseAndRefusesBadBytes) {
    Estado e;
    // This is a stored field, not the number of bytes written: the serial form checked below is
    // the 173 bytes of the base plus 4, that is 177.
    EXPECT_EQ(e.tamano, 207);
    e.repetirTiro = 1;
    e.bolaJugador = {1, 0};
    e.tacadasEnRincon = 2;
    const ByteVector bytes = serie(e);
    ASSERT_EQ(bytes.size(), ReglasBillar::ReglasEstadoData::TAMANO_SERIE + 4);
    // The four added bytes are, in order, the repeat flag, the cue balls of side 0 and side 1, and
    // the corner strokes. Giving the sides {1, 0}, the reverse of the default, shows that they are
    // really written and read back.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{1, 1, 0, 2}));
    const Estado leido = releer<Estado>(bytes);
    EXPECT_EQ(leido.bolaJugador, e.bolaJugador);
    EXPECT_EQ(leido.tacadasEnRincon, 2);
    // A repeat flag of 2, a cue ball 2, three corner strokes, a cut record: refused, the record
    // unchanged (side 0 on ball 0, side 1 on ball 1).
    std::vector<ByteVector> malos;
    // Offsets count from the first of the four added bytes, so 0, 2 and 3 land on bytes 173, 175
    // and 176 of the record. Each copy has one bad byte, which ties a refusal to that field.
    for (auto [offset, valor] : {std::pair<std::size_t, std::uint8_t>{0, 2}, {2, 2}, {3, 3}}) {
        malos.push_back(bytes);
        malos.back()[bytes.size() - 4 + offset] = valor;
    }
    malos.emplace_back(bytes.begin(), bytes.end() - 1);
    rechazados<Estado>(malos);
    EXPECT_EQ(Estado().bolaJugador, (std::array<std::uint8_t, 2>{0, 1}));
}

// ---- the starting position ----------------------------------------------------------------------

TEST_F(Carambola, TheBreakerPlaysCueBallZeroFromBesideTheHeadSpot) {
    for (std::int32_t saca : {0, 1}) {
        SCOPED_TRACE(saca);
        PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
        p.empezar(saca);
        EXPECT_EQ(p.jugador(), saca);
        // Cue balls follow the break and not the side number: when side 1 breaks, bolaJugador
        // becomes {1, 0}. The table layout below is therefore the same for both values of saca.
        EXPECT_EQ(p.reglas.getEstadoCarambola().bolaJugador[static_cast<std::size_t>(saca)], 0);
        EXPECT_EQ(p.reglas.getEstadoCarambola().bolaJugador[static_cast<std::size_t>(1 - saca)], 1);
        EXPECT_EQ(p.bolas.cueBallIndex, 0u);
        EXPECT_EQ(p.bola(0).position, Vector3d(W / 8.0, -L / 4.0, 0.0));
        EXPECT_EQ(p.bola(1).position, Vector3d(0.0, -L / 4.0, 0.0));
        EXPECT_EQ(p.bola(2).position, Vector3d(0.0, L / 4.0, 0.0));
        EXPECT_EQ(p.reglas.textoEstado, "Score by making your cue ball touch both other balls, with three cushions "
                                        "before the last one");
    }
}

// ---- points ---------------------------------------------------------------------------------------

TEST_F(Carambola, PointsByMode) {
    // One break and at most one further shot. When puntoSaque is false the turn has passed to the
    // other player, so tiro is left empty and is not played.
    struct Caso {
        const char* nombre;
        std::int32_t modo;
        std::vector<EventoTurno> saque;   // the break (ball 0)
        std::vector<EventoTurno> tiro;    // the next shot when the break scored (ball 0 again)
        bool puntoSaque;
        bool puntoTiro;
    };
    // The breaks that are meant to score touch ball 2 first, since the break has that extra
    // condition. The first two rows show it: carambola3(0, 1, 2) counts as a second shot but
    // scores nothing as a break. The other rows keep a valid break and vary the second shot, so a
    // missing point comes from the cushion or contact being tested.
    const std::vector<Caso> casos{
        {"3C: the break starts on the red", 2, carambola3(0, 2, 1), carambola3(0, 1, 2), true, true},
        {"3C: a break that starts on the other cue ball scores nothing", 2, carambola3(0, 1, 2), {}, false, false},
        {"3C: two cushions are not enough", 2, carambola3(0, 2, 1),
         {banda(0), banda(0), choque(0, 1), choque(0, 2)}, true, false},
        {"3C: a cushion after the second ball does not count", 2, carambola3(0, 2, 1),
         {choque(0, 1), banda(0), banda(0), choque(0, 2), banda(0)}, true, false},
        {"3C: cushions between the two balls count", 2, carambola3(0, 2, 1),
         {choque(0, 1), banda(0), banda(0), banda(0), choque(0, 2)}, true, true},
        {"3C: object-ball cushions do not count", 2, carambola3(0, 2, 1),
         {choque(0, 1), banda(1), banda(1), banda(1), choque(0, 2)}, true, false},
        {"1C: one cushion first", 1, {banda(0), choque(0, 2), choque(0, 1)},
         {choque(0, 1), banda(0), choque(0, 2)}, true, true},
        {"1C: the cushion after the second ball", 1, {banda(0), choque(0, 2), choque(0, 1)},
         {choque(0, 1), choque(0, 2), banda(0)}, true, false},
        {"straight rail: both balls", 0, {choque(0, 2), choque(0, 1)}, {choque(0, 1), choque(0, 2)}, true, true},
        {"straight rail: one ball", 0, {choque(0, 2), choque(0, 1)}, {choque(0, 2), choque(2, 1)}, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        PartidaCarambola p(3, c.modo);
        p.empezar();
        p.jugar(c.saque);
        // A count keeps the breaker at the table, and a miss hands the turn to player 1.
        EXPECT_EQ(p.estado().resultado.puntos[0], c.puntoSaque ? 1 : 0);
        EXPECT_EQ(p.jugador(), c.puntoSaque ? 0 : 1);
        // The break is recorded as such whether or not it scored.
        EXPECT_EQ(p.registro(0).breakGame, 1);
        if (!c.puntoSaque) {
            // The other player comes to the table with his own cue ball.
            EXPECT_EQ(p.bolas.cueBallIndex, 1u);
            // The turn is counted on arrival at the table, before player 1 has played anything.
            EXPECT_EQ(p.registro(1).turns, 1);
            continue;
        }
        p.jugar(c.tiro);
        EXPECT_EQ(p.estado().resultado.puntos[0], c.puntoTiro ? 2 : 1);
        EXPECT_EQ(p.jugador(), c.puntoTiro ? 0 : 1);
        EXPECT_EQ(p.bolas.cueBallIndex, c.puntoTiro ? 0u : 1u);
        // A miss ends the current run but leaves the longest one. After a count and a miss maxRun
        // stays at 1 while serieActual falls to 0; after two counts both are 2.
        EXPECT_EQ(p.registro(0).maxRun, c.puntoTiro ? 2 : 1);
        EXPECT_EQ(p.registro(0).serieActual, c.puntoTiro ? 2 : 0);
        // Shots played are counted, not points: a break and one more shot make 2 even when the
        // second one misses.
        EXPECT_EQ(p.registro(0).shotsMade, 2);
        EXPECT_EQ(p.reglas.getPuntuacion(0), static_cast<float>(p.registro(0).maxRun));
    }
}

TEST_F(Carambola, TheSecondPlayerScoresWithHisOwnCueBall) {
    PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
    p.empezar();
    p.jugar({});  // the breaker misses
    ASSERT_EQ(p.jugador(), 1);
    // The same list scores for the breaker, because its events belong to ball 0. In player 1's
    // turn the cue ball is ball 1, so these contacts and cushions earn nothing and the turn
    // passes.
    p.jugar(carambola3(0, 1, 2));  // ball 0 is not his
    EXPECT_EQ(p.estado().resultado.puntos[1], 0);
    EXPECT_EQ(p.jugador(), 0);
    // An empty shot is a miss, used here to bring player 1 back to the table.
    p.jugar({});
    p.jugar(carambola3(1, 2, 0));
    EXPECT_EQ(p.estado().resultado.puntos[1], 1);
    EXPECT_EQ(p.jugador(), 1);
}

// ---- straight rail: the crotch ------------------------------------------------------------------------

TEST_F(Carambola, StraightRailAllowsTwoCountsInACornerThenFouls) {
    // The running count in the corner is traced as 1, 2, 1, 2 and then the foul, while the score
    // goes 1, 2, 3, 4 and stays at 4.
    PartidaCarambola p(3, ReglasCarambola::LIBRE);
    p.empezar();
    const auto enRincon = [](RackBolas& b) { aRincon1(b, 0); };
    // The break leaves both object balls in the corner: the first count there.
    p.jugar({choque(0, 2), choque(0, 1)}, enRincon);
    EXPECT_EQ(p.reglas.zonaRincon(p.bolas, 0), 1);
    EXPECT_EQ(p.reglas.getEstadoCarambola().tacadasEnRincon, 1);
    // A second count with both balls staying there.
    p.jugar({choque(0, 1), choque(0, 2)});
    EXPECT_EQ(p.estado().resultado.puntos[0], 2);
    EXPECT_EQ(p.reglas.getEstadoCarambola().tacadasEnRincon, 2);
    // Driving an object ball onto a cushion of the corner starts the count again.
    p.jugar({choque(0, 1), banda(1, 2), choque(0, 2)});
    EXPECT_EQ(p.estado().resultado.puntos[0], 3);
    EXPECT_EQ(p.reglas.getEstadoCarambola().tacadasEnRincon, 1);
    p.jugar({choque(0, 1), choque(0, 2)});
    EXPECT_EQ(p.reglas.getEstadoCarambola().tacadasEnRincon, 2);
    // The next count in the corner is a foul, scored or not.
    p.jugar({choque(0, 1), choque(0, 2)});
    EXPECT_EQ(p.estado().resultado.puntos[0], 4);
    EXPECT_TRUE(p.estado().falta);
    EXPECT_EQ(p.estado().textoFalta, 2);
    EXPECT_EQ(p.registro(0).fouls, 1);
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.bolas.cueBallIndex, 1u);
    // For ball 1 the object balls are 0 and 2, which do not share a corner.
    EXPECT_EQ(p.reglas.getEstadoCarambola().tacadasEnRincon, 0);
}

TEST_F(Carambola, CornerZonesAndTheirCushions) {
    PartidaCarambola p(3, ReglasCarambola::LIBRE);
    p.empezar();
    const double x = 0.58, y = 1.18;  // near each corner
    // Signs of x and y for zones 1 to 4, in order. Multiplying them by the same two distances puts
    // the pair in each corner in turn: zone 2, for instance, gets (-0.58, 1.18) and (-0.55, 1.15).
    const std::pair<double, double> esquinas[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (std::int32_t zona = 1; zona <= 4; ++zona) {
        const auto [sx, sy] = esquinas[zona - 1];
        p.bola(1).position = Vector3d(sx * x, sy * y, 0.0);
        p.bola(2).position = Vector3d(sx * (x - 0.03), sy * (y - 0.03), 0.0);
        EXPECT_EQ(p.reglas.zonaRincon(p.bolas, 0), zona);
        // A zone needs both object balls of the given cue ball. For cue ball 1 these are 0 and 2,
        // and ball 0 has not left its starting position, so the answer is 0 although ball 2 is in
        // the corner.
        EXPECT_EQ(p.reglas.zonaRincon(p.bolas, 1), 0);  // ball 0 is elsewhere
    }
    // Zone z has cushions z + 1 and z + 2, going back to 1 after 4: zone 3 gives 4 and 1, zone 4
    // gives 1 and 2. Neighbouring zones share a cushion.
    EXPECT_EQ(ReglasCarambola::bandasDeZona(1), (std::array<std::int32_t, 2>{2, 3}));
    EXPECT_EQ(ReglasCarambola::bandasDeZona(2), (std::array<std::int32_t, 2>{3, 4}));
    EXPECT_EQ(ReglasCarambola::bandasDeZona(3), (std::array<std::int32_t, 2>{4, 1}));
    EXPECT_EQ(ReglasCarambola::bandasDeZona(4), (std::array<std::int32_t, 2>{1, 2}));
    PartidaCarambola tres(3, ReglasCarambola::TRES_BANDAS);
    tres.empezar();
    // The same layout counts as zone 1 in straight rail, so the 0 expected next comes from the
    // mode and not from the positions.
    aRincon1(tres.bolas, 0);
    EXPECT_EQ(tres.reglas.zonaRincon(tres.bolas, 0), 0);  // only straight rail has corners
}

TEST_F(Carambola, OnlyStraightRailMarksTheCorners) {
    for (std::int32_t modo : {0, 1, 2, 3}) {
        PartidaCarambola p(3, modo);
        p.empezar();
        // Created before the drawing call, which does not receive it as an argument, and read
        // afterwards. A fresh one per mode keeps the lines of one mode out of the count of the
        // next.
        DibujanteGrabador dibujo;
        p.reglas.dibujarMarcasMesa();
        ASSERT_EQ(dibujo.lineas().size(), modo == 0 ? 4u : 0u) << modo;
        if (modo == 0) {
            // The first corner's line from (-W/2, -L/4) to (-W/4, -L/2).
            EXPECT_NEAR(dibujo.lineas()[0][0].x, -W / 2.0, 0.001);
            EXPECT_NEAR(dibujo.lineas()[0][0].y, -L / 4.0, 0.001);
            EXPECT_NEAR(dibujo.lineas()[0][2].x, -W / 4.0, 0.001);
            EXPECT_NEAR(dibujo.lineas()[0][2].y, -L / 2.0, 0.001);
        }
    }
}

// ---- balls off the table ------------------------------------------------------------------------

TEST_F(Carambola, BallOffTheTableInStraightRailResetsTheStartForTheIncomingPlayer) {
    PartidaCarambola p(3, ReglasCarambola::LIBRE);
    p.empezar();
    p.jugar({choque(0, 2), choque(0, 1)});
    // Both object balls are touched, which would make it 2 points; the ball leaving the table
    // cancels the count and ends the turn.
    p.jugar({choque(0, 1), choque(0, 2), fuera(2)});
    EXPECT_EQ(p.estado().resultado.puntos[0], 1);  // no count
    EXPECT_TRUE(p.estado().falta);
    EXPECT_EQ(p.estado().textoFalta, 2);
    EXPECT_EQ(p.registro(0).fouls, 0);  // not counted as a foul
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.bolas.cueBallIndex, 1u);
    // This is the opening layout with the cue balls exchanged: ball 1 takes the place beside the
    // head spot because the incoming player owns it, and ball 0 goes on the spot. All three balls
    // are reset, not just the one that left.
    EXPECT_EQ(p.bola(1).position, Vector3d(W / 8.0, -L / 4.0, 0.0));
    EXPECT_EQ(p.bola(0).position, Vector3d(0.0, -L / 4.0, 0.0));
    EXPECT_EQ(p.bola(2).position, Vector3d(0.0, L / 4.0, 0.0));
    EXPECT_TRUE(p.bola(2).estaEnJuego());
}

TEST_F(Carambola, BallOffTheTableInThreeCushionIsSpottedAlone) {
    PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
    p.empezar();
    p.jugar(carambola3(0, 2, 1));
    // Moves balls 0 and 1 away from their opening positions. Finding them unchanged after the shot
    // proves that spotting the red did not reset the whole table, as it does in straight rail.
    const auto mover = [](RackBolas& b) {
        b.balls[0].position = Vector3d(0.3, 0.9, 0.0);
        b.balls[1].position = Vector3d(-0.2, -0.5, 0.0);
    };
    p.jugar({choque(0, 1), fuera(2)}, mover);
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.bola(2).position, Vector3d(0.0, L / 4.0, 0.0));
    EXPECT_TRUE(p.bola(2).estaEnJuego());
    EXPECT_EQ(p.bola(0).position, Vector3d(0.3, 0.9, 0.0));
    EXPECT_EQ(p.bola(1).position, Vector3d(-0.2, -0.5, 0.0));

    // The red's spot is covered by ball 1: the red takes ball 1's spot, the centre spot (for
    // the incoming player, cue ball 0, ball 1 is the other cue ball).
    const auto tapar = [](RackBolas& b) { b.balls[1].position = Vector3d(0.0, L / 4.0 + 0.01, 0.0); };
    p.jugar({choque(1, 0), fuera(2)}, tapar);
    EXPECT_EQ(p.jugador(), 0);
    EXPECT_EQ(p.bola(2).position, Vector3d(0.0, 0.0, 0.0));
    // Ball 0 off the table, ball 1 coming in: ball 0's spot is the centre (the red's there),
    // the red's is the foot spot (ball 1's there), ball 1's is the head spot, which is free.
    p.jugar({fuera(0)});
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.bola(0).position, Vector3d(0.0, -L / 4.0, 0.0));
    EXPECT_TRUE(p.bola(0).estaEnJuego());
}

// ---- the end of a game ----------------------------------------------------------------------------

TEST_F(Carambola, EqualInningsWhenTheBreakerReachesTheTargetFirst) {
    // The opponent misses his last inning: the breaker wins.
    {
        PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
        // Two points make the game short: the break and one more count reach the target.
        p.opcion("TARGET_POINTS", 2);
        p.empezar();
        p.jugar(carambola3(0, 2, 1));
        p.jugar(carambola3(0, 1, 2));
        // Reaching 2 does not end the game yet, because player 1 has not had an inning. The turn
        // passes even though the last shot scored.
        EXPECT_FALSE(p.estado().juegoTerminado);
        EXPECT_EQ(p.jugador(), 1);
        EXPECT_EQ(p.bolas.cueBallIndex, 1u);
        // The balls back at the start with the opponent's cue ball breaking.
        EXPECT_EQ(p.bola(1).position, Vector3d(W / 8.0, -L / 4.0, 0.0));
        EXPECT_EQ(p.bola(0).position, Vector3d(0.0, -L / 4.0, 0.0));
        EXPECT_EQ(p.registro(1).turns, 1);
        // The opponent gets one point and misses, so innings are equal at 2 - 1 and the game is
        // decided.
        p.jugar(carambola3(1, 2, 0));
        p.jugar({});
        EXPECT_TRUE(p.estado().juegoTerminado);
        EXPECT_EQ(p.estado().resultado.ganador, 0);
        EXPECT_EQ(p.registro(0).isRunout, 0);
    }
    // The opponent equals: another inning each from the start, until one leads after equal
    // innings.
    {
        PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
        p.opcion("TARGET_POINTS", 2);
        p.empezar();
        p.jugar(carambola3(0, 2, 1));
        p.jugar(carambola3(0, 1, 2));
        // Player 1 starts from a fresh opening layout, so his first count begins on the red; the
        // second one may begin on the other cue ball.
        p.jugar(carambola3(1, 2, 0));
        p.jugar(carambola3(1, 0, 2));  // 2 - 2 after one inning each
        EXPECT_FALSE(p.estado().juegoTerminado);
        EXPECT_EQ(p.jugador(), 0);
        EXPECT_EQ(p.bola(0).position, Vector3d(W / 8.0, -L / 4.0, 0.0));
        // Still 2 - 2, but the breaker has played one inning more, so the game has to wait for
        // player 1.
        p.jugar({});  // the breaker misses his next inning
        EXPECT_FALSE(p.estado().juegoTerminado);
        EXPECT_EQ(p.jugador(), 1);
        // The breaker's inning is already over, so a single point decides the game at once,
        // without waiting for player 1 to miss.
        p.jugar(carambola3(1, 2, 0));  // 3 - 2 after equal innings
        EXPECT_TRUE(p.estado().juegoTerminado);
        EXPECT_EQ(p.estado().resultado.ganador, 1);
        EXPECT_EQ(p.estado().resultado.puntos, (std::array<std::int32_t, 2>{2, 3}));
    }
}

TEST_F(Carambola, TheSecondPlayerReachingTheTargetFirstWinsAtOnce) {
    PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
    p.opcion("TARGET_POINTS", 2);
    p.empezar();
    // The breaker's miss completes his inning. When player 1 then reaches 2, nobody is owed a
    // reply and the game ends on that shot.
    p.jugar({});
    p.jugar(carambola3(1, 2, 0));
    p.jugar(carambola3(1, 0, 2));
    EXPECT_TRUE(p.estado().juegoTerminado);
    EXPECT_EQ(p.estado().resultado.ganador, 1);
}

TEST_F(Carambola, SetsOfSeveralGamesEndAtTheTarget) {
    PartidaCarambola p(3, ReglasCarambola::TRES_BANDAS);
    p.opcion("TARGET_POINTS", 2);
    // The second argument differs from the single games above. With it the breaker wins on
    // reaching 2 points, and player 1 gets no equalising inning.
    p.empezar(0, 3);
    p.jugar(carambola3(0, 2, 1));
    p.jugar(carambola3(0, 1, 2));
    EXPECT_TRUE(p.estado().juegoTerminado);
    EXPECT_EQ(p.estado().resultado.ganador, 0);
}

// ---- training --------------------------------------------------------------------------------------

TEST_F(Carambola, TrainingNeverScoresAndRepeatsTheLastShot) {
    PartidaCarambola p(3, ReglasCarambola::ENTRENAMIENTO);
    p.empezar();
    // A copy, not a reference: the shots below move the balls of the game, and the repeat is
    // compared with this starting layout.
    const RackBolas inicio = p.bolas;
    EventoTurno taco(EV_DATOS_TACO, 0);
    DatosTacoEvento* datos = taco.datosTaco();
    ASSERT_NE(datos, nullptr);
    // The stroke data is filled in before the event is copied to the front of the list, so the
    // copy carries it. The saved stroke is later checked against these four values.
    datos->direccion = 87.5;
    datos->velocidad = 3.0;
    datos->desvio[0] = 0.004;
    datos->elevaciones[0] = 5.0;
    const auto mover = [](RackBolas& b) { b.balls[2].position = Vector3d(0.1, 0.2, 0.0); };
    std::vector<EventoTurno> eventos = carambola3(0, 2, 1);
    eventos.insert(eventos.begin(), taco);
    p.jugar(eventos, mover);
    // The same list scores as a break in three-cushion; here it gives no point, and the turn stays
    // with the single player.
    EXPECT_EQ(p.estado().resultado.puntos[0], 0);
    EXPECT_EQ(p.jugador(), 0);
    EXPECT_EQ(p.bola(2).position, Vector3d(0.1, 0.2, 0.0));
    EXPECT_TRUE(p.ofrecida(ReglasCarambola::OPCION_REPETIR));
    // Compares addresses: after the shot each ball has the rule set's own table zone as the area
    // where it may be placed.
    for (const Bola& b : p.bolas.balls) EXPECT_EQ(b.placementArea(), &p.reglas.zonaMesa);
    ASSERT_NE(p.reglas.getTiroGuardadoCarambola(), nullptr);
    EXPECT_EQ(p.reglas.getTiroGuardadoCarambola()->apunte.direccion, 87.5);
    EXPECT_NEAR(p.reglas.getTiroGuardadoCarambola()->apunte.desvioX, 0.004, 1e-15);

    // Repeat: the balls go back to where the last shot started and the cue is handed over.
    p.elegir(ReglasCarambola::OPCION_REPETIR);
    // Ball 2 was moved by the first shot's callback and ball 1 by this one. Both are back at the
    // starting layout afterwards, since the repeated shot began there too.
    p.jugar({choque(0, 1)}, [](RackBolas& b) { b.balls[1].position = Vector3d(-0.3, 0.0, 0.0); });
    EXPECT_EQ(p.bola(2).position, inicio.balls[2].position);
    EXPECT_EQ(p.bola(1).position, inicio.balls[1].position);
    const ReglasBillar& base = p.reglas;
    // The second shot had no stroke event, so the saved stroke is still the first one, with speed
    // 3.0 and elevation 5.0.
    ASSERT_NE(base.tiroGuardado, nullptr);
    EXPECT_EQ(base.tiroGuardado->apunte.velocidad, 3.0);
    EXPECT_EQ(base.tiroGuardado->apunte.elevacion, 5.0);
    EXPECT_FALSE(p.estado().juegoTerminado);
}

}  // namespace
