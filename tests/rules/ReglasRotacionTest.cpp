/*
 * Plays scripted shots through the nine-ball and ten-ball rule sets and checks the verdict, the
 * state record, the statistics and the ball positions. A test builds a Partida, sets options,
 * calls empezar to rack, then passes jugar the list of events for one shot; no physics produces
 * those events. The first shot after empezar is judged as the break, so tests of later play begin
 * with a break that leaves side 0 at the table, often through saqueLegal. Choices such as a
 * push-out or a called pocket are made between shots, before the jugar they apply to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "TirosPrueba.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "rules/AudienceBehaviour.h"
#include "rules/Reglas10Ball.h"
#include "rules/Reglas9Ball.h"

using namespace tiros;

namespace {

using Estado = ReglasRotationGeneral::ReglasEstadoDataRotationGeneral;
constexpr std::uint8_t kPushOut = ReglasRotationGeneral::OPCION_PUSH_OUT;
constexpr std::uint8_t kDevolver = ReglasRotationGeneral::OPCION_DEVOLVER_TIRO;

// Four object balls to a cushion after the contact, none across the head string, none potted.
std::vector<EventoTurno> saqueSinEmbocar(int bolasABanda, int cruzan = 0) {
    std::vector<EventoTurno> e{choque(0, 1)};
    // Numbering starts at ball 2, so bolasABanda = 4 sends balls 2 to 5 to a cushion. The loop
    // below starts at ball 2 as well, so the same balls both touch a cushion and change zone.
    for (int b = 1; b <= bolasABanda; ++b) e.push_back(banda(b + 1));
    for (int b = 1; b <= cruzan; ++b) e.push_back(cambioZona(b + 1, 8, 3));
    return e;
}

class Rotacion : public EntornoReglas {
protected:
    // A legal break by side 0 that pots ball 3.
    template <class R>
    void saqueLegal(Partida<R>& p) {
        // One pot and two balls across make three, which meets nine-ball's default three-ball
        // rule; with fewer the turn would pass. Ball 3 is gone afterwards, so the lowest balls in
        // later shots run 1, 2, 4.
        p.jugar({choque(0, 1), banda(2), embocada(3, 2), cambioZona(4, 8, 2), cambioZona(5, 8, 3)});
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_FALSE(p.estado().falta);
        ASSERT_EQ(p.jugador(), 0);
    }
    // A safe miss: hits the lowest ball, which goes to a cushion, nothing potted.
    static std::vector<EventoTurno> fallo(int objetivo) { return {choque(0, objetivo), banda(objetivo)}; }
    // A miss that touches nothing: foul 8.
    static std::vector<EventoTurno> pifia() { return {}; }
};

// ---- construction, options and the state record ---------------------------------------------

TEST_F(Rotacion, OptionsInOrderWithEachGamesDefaults) {
    Reglas9Ball nueve;
    Reglas10Ball diez;
    struct Esperada {
        const char* clave;
        std::int32_t valor;
        bool ofrecida;
    };
    // Compared by index, so the order of the rows is part of the check, as are the default value
    // and whether the player may change the option.
    const std::vector<Esperada> de9{{"1_SPOT", 0, true},          {"9_SPOT", 1, true},
                                    {"BREAK_BOX", 0, true},       {"CALL_SHOT", 0, true},
                                    {"MONEY_BREAK_WIN", 1, true}, {"BREAK_3_POINTS_RULE", 1, true},
                                    {"RACKING_WITH_TRIANGLE", 0, true}, {"RACKING_WITH_TEMPLATE", 0, true}};
    // Ten-ball still registers the two racking options but doesn't offer them, so they count
    // towards the size of seven.
    const std::vector<Esperada> de10{{"MONEY_BALL_COMBINATION", 0, true}, {"BREAK_BOX", 0, true},
                                     {"CALL_SHOT", 1, true},              {"MONEY_BREAK_WIN", 0, true},
                                     {"BREAK_3_POINTS_RULE", 0, true},    {"RACKING_WITH_TRIANGLE", 0, false},
                                     {"RACKING_WITH_TEMPLATE", 0, false}};
    // Base pointers let one loop check both games, although their classes differ.
    for (auto [reglas, esperadas] : {std::pair<ReglasBillar*, const std::vector<Esperada>*>{&nueve, &de9},
                                     std::pair<ReglasBillar*, const std::vector<Esperada>*>{&diez, &de10}}) {
        // Stops here on a different count, before the loop indexes past the end of the shorter
        // list.
        ASSERT_EQ(reglas->opciones.size(), esperadas->size());
        for (std::size_t i = 0; i < esperadas->size(); ++i) {
            const OpcionReglaBillar& o = reglas->opciones[i];
            SCOPED_TRACE(o.name);
            EXPECT_EQ(o.name, (*esperadas)[i].clave);
            EXPECT_EQ(o.dataType, TipoDataOpcionReglaBillar::BOOL);
            // valoresOpciones runs parallel to opciones: entry i holds the current value of option
            // i.
            EXPECT_EQ(reglas->valoresOpciones[i], (*esperadas)[i].valor);
            EXPECT_EQ(o.userCustomizable != 0, (*esperadas)[i].ofrecida);
        }
    }
    // Labels come from each game's dictionary: ten-ball's "_58_" is its own.
    EXPECT_EQ(nueve.opciones[1].texto, "9 ball on the spot");
    EXPECT_EQ(diez.opciones[0].texto, "Money ball on a combination");
    EXPECT_EQ(nueve.getNombre(), "9 Ball");
    EXPECT_EQ(diez.getNombre(), "10 Ball");
    // The cue ball is counted, so nine object balls give 10 and ten give 11.
    EXPECT_EQ(nueve.numBolas, 10);
    EXPECT_EQ(diez.numBolas, 11);
    EXPECT_EQ(nueve.getBolaDinero(), 9);
    EXPECT_EQ(diez.getBolaDinero(), 10);
    EXPECT_TRUE(nueve.flagReglasB());
    EXPECT_FALSE(diez.flagReglasB());
    EXPECT_TRUE(nueve.bolaEnManoEnTodaLaMesa());
    EXPECT_FALSE(nueve.nominacionAutomatica());
}

TEST_F(Rotacion, StateRecordCarriesItsFieldsAfterTheBaseAndRefusesBadBytes) {
    Estado e;
    EXPECT_EQ(e.tamano, 215);
    e.bolaObjetivo = 4;
    e.faltasSeguidas = {2, 1};
    e.rachaActual = {3, 0};
    e.saqueSinTresBolas = 1;
    e.tiroPushOut = 0;
    e.devolverTiro = 1;
    e.bolaNominada = 4;
    e.troneraNominada = 6;
    const ByteVector bytes = serie(e);
    // The 14 added bytes are one for the target ball, two 16-bit foul counts (4), two 16-bit runs
    // (4), three flags (3), and the called ball and pocket (2).
    ASSERT_EQ(bytes.size(), ReglasBillar::ReglasEstadoData::TAMANO_SERIE + 14);
    const std::vector<std::uint8_t> cola(bytes.end() - 14, bytes.end());
    // Low byte first: 4 is the target, "2, 0, 1, 0" the fouls {2, 1}, "3, 0, 0, 0" the runs {3,
    // 0}, "1, 0, 1" the flags, and "4, 6" the called ball and pocket. Moving a field shifts this
    // tail and breaks stored records.
    EXPECT_EQ(cola, (std::vector<std::uint8_t>{4, 2, 0, 1, 0, 3, 0, 0, 0, 1, 0, 1, 4, 6}));

    const Estado leido = releer<Estado>(bytes);
    EXPECT_EQ(leido.bolaObjetivo, 4);
    EXPECT_EQ(leido.faltasSeguidas, e.faltasSeguidas);
    EXPECT_EQ(leido.rachaActual, e.rachaActual);
    EXPECT_EQ(leido.devolverTiro, 1);
    EXPECT_EQ(leido.bolaNominada, 4);
    EXPECT_EQ(leido.troneraNominada, 6);

    // A fourth consecutive foul, a flag of 2, a target ball 0, a cut record: refused, the
    // record unchanged (target ball 1).
    std::vector<ByteVector> malos;
    // Offsets count from the start of the 14-byte tail: 1 is the low byte of side 0's foul count,
    // 9 the first flag, 0 the target ball. A fresh copy is spoiled for each, so a refusal can't be
    // due to two bad values at once.
    for (auto [offset, valor] : {std::pair<std::size_t, std::uint8_t>{1, 4}, {9, 2}, {0, 0}}) {
        malos.push_back(bytes);
        malos.back()[bytes.size() - 14 + offset] = valor;
    }
    malos.emplace_back(bytes.begin(), bytes.end() - 1);
    rechazados<Estado>(malos);
    EXPECT_EQ(Estado().bolaObjetivo, 1);
}

TEST_F(Rotacion, RuleSetRoundTripsThroughItsSerialForm) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    ASSERT_TRUE(p.ofrecida(kPushOut));
    // Chosen but not yet played: the pending choice has to reach the serial form without a shot
    // being judged first.
    p.elegir(kPushOut);
    ByteVector bytes;
    p.reglas.serialize(bytes);

    // This game is still waiting for its break, so the push-out offer, the choice and the cleared
    // saque flag seen below must have come from the bytes.
    Partida<Reglas9Ball> otra(10);
    otra.empezar();
    ByteCursor cursor(bytes);
    otra.reglas.deserialize(cursor);
    EXPECT_TRUE(otra.ofrecida(kPushOut));
    EXPECT_EQ(otra.reglas.getEstadoRotacion().tiroPushOut, 1);
    EXPECT_EQ(otra.reglas.getEstadoRotacion().saque, 0);
}

// ---- racking ------------------------------------------------------------------------------------

TEST_F(Rotacion, NineBallRacksTheDiamondWithTheCueBallBehindTheHeadString) {
    // Sixteen balls are given to a game that uses ten, so that balls 10 to 15 show what racking
    // does with the surplus: they are marked pocketed.
    Partida<Reglas9Ball> p(16);
    p.empezar();
    const double r = p.bola(1).radius;
    // Without the template the 1 ball sits on the foot spot, the 9 in the middle of the diamond.
    EXPECT_NEAR(p.bola(1).position.y, L / 4.0, 1e-9);
    // Touching rows lie 2 * r * kSeno60 apart, and the 9 is two rows behind the 1, hence the
    // second factor of two.
    EXPECT_NEAR(p.bola(9).position.y, L / 4.0 + 2.0 * 2.0 * r * kSeno60, 1e-9);
    for (std::size_t b = 10; b < 16; ++b) EXPECT_TRUE(p.bola(b).pocketed) << b;
    EXPECT_TRUE(p.bola(0).hasPlacementArea);
    // Compares addresses: the ball must point at the rule set's own area object, not at an equal
    // copy.
    EXPECT_EQ(p.bola(0).placementArea(), &p.reglas.zonaCocina);
    EXPECT_TRUE(p.reglas.usaNominacionBola() == false);
    // The status text on the break, the cue turned two balls past the lowest.
    EXPECT_EQ(p.reglas.textoEstado, "Break");
    EXPECT_EQ(p.estado().bolaObjetivo, 3);

    Partida<Reglas9Ball> caja(10);
    // Set before empezar, because the cue ball's placement area is given out when the balls are
    // racked.
    caja.opcion("BREAK_BOX", 1);
    caja.empezar();
    EXPECT_EQ(caja.bola(0).placementArea(), &caja.reglas.zonaRectangulo);
}

TEST_F(Rotacion, NineBallTemplateRackAndRackPoint) {
    Partida<Reglas9Ball> p(10);
    p.opcion("RACKING_WITH_TEMPLATE", 1);
    p.empezar();
    const double r = p.bola(1).radius;
    EXPECT_NEAR(p.bola(9).position.y, L / 4.0, 1e-9);
    Vector3d punto;
    ASSERT_TRUE(p.reglas.saqueConPlantilla(punto, r, L));
    // With the 9 on the foot spot the apex moves two rows towards the head: L / 4 less 2 * (2 * r
    // * kSeno60), which is 4 * r * kSeno60.
    EXPECT_NEAR(punto.y, L / 4.0 - 4.0 * r * kSeno60, 1e-12);
    // The rack point follows the option at once, with no new empezar: with "9_SPOT" off it is the
    // foot spot again, even with the template.
    p.opcion("9_SPOT", 0);
    EXPECT_NEAR(p.reglas.getPuntoRack(r, L).y, L / 4.0, 1e-12);
    // After the break no template.
    p.jugar({choque(0, 1), embocada(2, 1)});
    EXPECT_FALSE(p.reglas.saqueConPlantilla(punto, r, L));
}

TEST_F(Rotacion, TableMarksFollowTheOptions) {
    Partida<Reglas9Ball> p(10);
    p.opcion("BREAK_BOX", 1);
    p.opcion("RACKING_WITH_TEMPLATE", 1);
    p.empezar();
    DibujanteGrabador dibujo;
    p.reglas.dibujarMarcasMesa();
    // The head string and the break box's two sides; the rack point and the template's three
    // marks.
    const auto lineas = dibujo.lineas();
    // The counts are asserted before indexing, and they also catch marks drawn for options that
    // are off.
    ASSERT_EQ(lineas.size(), 3u);
    EXPECT_NEAR(lineas[0][0].y, -L / 4.0, 0.001);
    EXPECT_NEAR(lineas[0][2].x, W / 2.0, 0.001);
    const RectanguloArea caja = p.reglas.zonaRectangulo.obtener();
    EXPECT_NEAR(lineas[1][0].x, caja.x, 0.001);
    EXPECT_NEAR(lineas[2][0].x, caja.x + caja.ancho, 0.001);
    const auto discos = dibujo.discos();
    ASSERT_EQ(discos.size(), 4u);
    const double r = p.reglas.radioBola;
    const Vector3d rack = p.reglas.getPuntoRack(r, L);
    EXPECT_NEAR(discos[0][0].y, rack.y, 1e-6);
    // The template marks are offsets from the rack point, so they move with it when "9_SPOT"
    // changes.
    EXPECT_NEAR(discos[1][0].x, (rack + posicionRackTriangulo(7, r)).x, 1e-6);
    EXPECT_NEAR(discos[3][0].y, (rack + posicionRackTriangulo(5, r)).y, 1e-6);

    // With default options ten-ball has neither box nor template, which leaves the head string and
    // the rack point on the foot spot.
    Partida<Reglas10Ball> diez(11);
    diez.empezar();
    DibujanteGrabador otro;
    diez.reglas.dibujarMarcasMesa();
    EXPECT_EQ(otro.lineas().size(), 1u);
    ASSERT_EQ(otro.discos().size(), 1u);
    EXPECT_NEAR(otro.discos()[0][0].y, L / 4.0, 1e-6);
}

TEST_F(Rotacion, TenBallRacksTheTriangleWithTheOneAtTheApexAndTheTenInTheMiddle) {
    for (std::uint32_t semilla : {1u, 2u, 3u}) {
        // Racking draws from this shared generator, so it is seeded before empezar. Three seeds
        // give three repeatable racks, and the places of the 1 and the 10 must hold in all of
        // them.
        utiles_random::rulesGenerator().reseed(semilla);
        Partida<Reglas10Ball> p(16);
        p.empezar();
        const double r = p.bola(1).radius;
        const double fila = 2.0 * r * kSeno60;
        EXPECT_NEAR(p.bola(1).position.x, 0.0, 1e-9);
        EXPECT_NEAR(p.bola(1).position.y, L / 4.0, 1e-9);
        EXPECT_NEAR(p.bola(10).position.x, 0.0, 1e-9);
        // Two rows behind the apex is the middle of the triangle's third row, so x stays 0.
        EXPECT_NEAR(p.bola(10).position.y, L / 4.0 + 2.0 * fila, 1e-9);
        EXPECT_EQ(p.bola(10).factors, Vector3d(0.2, 0.2, 0.2));
        for (std::size_t b = 1; b <= 10; ++b) EXPECT_TRUE(p.bola(b).estaEnJuego()) << b;
        for (std::size_t b = 11; b < 16; ++b) EXPECT_FALSE(p.bola(b).estaEnJuego()) << b;
        EXPECT_EQ(p.bola(0).position, Vector3d(0.0, -L / 4.0, 0.0));
        EXPECT_EQ(p.bola(0).placementArea(), &p.reglas.zonaCocina);
    }
}

// ---- the break -------------------------------------------------------------------------------------

TEST_F(Rotacion, BreakJudgement) {
    struct Caso {
        const char* nombre;
        std::vector<EventoTurno> eventos;
        bool tresBolas;
        std::int32_t falta;       // 0 none
        std::int32_t mensaje;     // 0 none
        std::int32_t siguiente;   // side at the table afterwards
        bool pushOut;             // option 0 offered
        bool devolver;            // option 1 offered
    };
    // Pots and balls across the head string are added up and must reach three: a pot and two
    // across pass, a pot and one across give message 10 and cost the breaker the turn despite the
    // pot. With no pot, four balls must reach a cushion or it is foul 4. In the last row the foul
    // comes before the three-ball rule: one pot and none across, yet no message 10.
    const std::vector<Caso> casos{
        {"a pot and two across", {choque(0, 1), embocada(4, 3), cambioZona(5, 8, 2), cambioZona(6, 9, 1)}, true, 0,
         0, 0, true, false},
        {"three to a cushion, none potted", saqueSinEmbocar(3, 3), true, 4, 0, 1, false, false},
        {"four to a cushion, two across", saqueSinEmbocar(4, 2), true, 0, 10, 1, false, true},
        {"four to a cushion, three across", saqueSinEmbocar(4, 3), true, 0, 0, 1, true, false},
        {"four to a cushion, no three-ball rule", saqueSinEmbocar(4, 0), false, 0, 0, 1, true, false},
        {"a pot and one across, three-ball rule", {choque(0, 1), embocada(4, 3), cambioZona(5, 6, 2)}, true, 0, 10, 1,
         false, true},
        {"the cue ball potted", {choque(0, 1), embocada(4, 3), embocada(0, 2)}, true, 5, 0, 1, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Partida<Reglas9Ball> p(10);
        p.opcion("BREAK_3_POINTS_RULE", c.tresBolas);
        p.empezar();
        // The tests that look into the speech queue make this call before playing; the others
        // leave it out.
        p.reglas.cargarGfx(false, {});
        p.jugar(c.eventos);
        EXPECT_EQ(p.estado().falta != 0, c.falta != 0);
        if (c.falta) {
            EXPECT_EQ(p.estado().textoFalta, c.falta);
        }
        EXPECT_EQ(p.estado().mensajePendiente != 0, c.mensaje != 0);
        if (c.mensaje) {
            EXPECT_EQ(p.estado().mensajeId, c.mensaje);
            EXPECT_EQ(p.estado().mensajeMs, 6000);
        }
        EXPECT_EQ(p.jugador(), c.siguiente);
        EXPECT_EQ(p.ofrecida(kPushOut), c.pushOut);
        EXPECT_EQ(p.ofrecida(kDevolver), c.devolver);
        // The break is credited to side 0 whatever the verdict, fouls included.
        EXPECT_EQ(p.registro(0).breakGame, 1);
        EXPECT_FALSE(p.estado().saque);
        // A foul gives the incoming player the cue ball anywhere on the table.
        if (c.falta) {
            EXPECT_EQ(p.bola(0).placementArea(), &p.reglas.zonaMesa);
        }
        EXPECT_EQ(p.reglas.getEstadoRotacion().saqueSinTresBolas != 0, c.mensaje == 10);
        if (c.mensaje == 10) {
            // The illegal-break speech follows the rule.
            ASSERT_FALSE(p.reglas.locuciones.items.empty());
            EXPECT_EQ(voz->ruta(p.reglas.locuciones.items.back().sonido), L"..\\data\\sound\\speech/illegal_break.ogg");
            EXPECT_EQ(p.reglas.locuciones.items.back().prioridad, 3);
        }
    }
}

TEST_F(Rotacion, MoneyBallOnTheBreak) {
    // With "MONEY_BREAK_WIN" the 9 on the break wins; the breaker ran out the game.
    Partida<Reglas9Ball> gana(10);
    gana.empezar();
    // Two pots and one ball across make three, so the break is valid and the 9 may win;
    // ballsOnBreak below counts the 9 and the 5.
    gana.jugar({choque(0, 1), embocada(9, 4), embocada(5, 1), cambioZona(2, 8, 2)});
    EXPECT_TRUE(gana.estado().juegoTerminado);
    EXPECT_FALSE(gana.reglas.juegoEnCurso);
    EXPECT_EQ(gana.estado().resultado.ganador, 0);
    EXPECT_EQ(gana.registro(0).madeSpecialBall, 1);
    EXPECT_EQ(gana.registro(0).specialBallOnBreak, 1);
    EXPECT_EQ(gana.registro(0).ballsOnBreak, 2);
    EXPECT_EQ(gana.registro(0).shotsSpecialBall, 1);
    EXPECT_EQ(gana.registro(0).isRunout, 1);

    // Without it the 9 goes back to the foot spot and the breaker plays on.
    Partida<Reglas9Ball> sigue(10);
    sigue.opcion("MONEY_BREAK_WIN", 0);
    sigue.empezar();
    // A copy taken before the shot, to prove that the 9 was placed anew and not simply left where
    // it was racked.
    const Vector3d nueve = sigue.bola(9).position;  // the diamond's middle, away from the spot
    // One pot and two across again make three; otherwise the turn would pass and the last checks
    // would test another rule.
    sigue.jugar({choque(0, 1), embocada(9, 4), cambioZona(2, 8, 2), cambioZona(3, 8, 1)});
    EXPECT_FALSE(sigue.estado().juegoTerminado);
    EXPECT_TRUE(sigue.bola(9).estaEnJuego());
    EXPECT_NE(sigue.bola(9).position, nueve);
    EXPECT_NEAR(sigue.bola(9).position.x, 0.0, 0.1);
    EXPECT_EQ(sigue.jugador(), 0);
    EXPECT_EQ(sigue.registro(0).madeSpecialBall, 0);

    // A break that pots the 9 but fails the three-ball rule has passed the turn: the 9 goes
    // back instead of winning the game for the opponent.
    Partida<Reglas9Ball> corto(10);
    corto.empezar();
    corto.jugar({choque(0, 1), embocada(9, 4)});
    EXPECT_FALSE(corto.estado().juegoTerminado);
    EXPECT_EQ(corto.estado().mensajeId, 10);
    EXPECT_EQ(corto.jugador(), 1);
    EXPECT_TRUE(corto.bola(9).estaEnJuego());
}

// ---- fouls --------------------------------------------------------------------------------------------

TEST_F(Rotacion, FoulCodesAfterTheBreak) {
    struct Caso {
        const char* nombre;
        std::vector<EventoTurno> eventos;
        std::int32_t falta;
    };
    // After saqueLegal the lowest ball is the 1. The order of the checks shows in the first two
    // rows: an empty shot is 8, not 7, while hitting the 5 first is 7 because a cushion was
    // reached.
    const std::vector<Caso> casos{
        {"touches nothing: no cushion comes before the wrong first ball", {}, 8},
        {"a higher ball first, to a cushion", {choque(0, 5), banda(5)}, 7},
        {"the lowest ball first, nothing to a cushion", {choque(0, 1)}, 8},
        {"the cue ball to a cushion after the contact is enough", {choque(0, 1), banda(0)}, 0},
        {"the cue ball potted", {choque(0, 1), banda(1), embocada(0, 3)}, 5},
        {"a ball off the table", {choque(0, 1), fuera(1)}, 6},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new game for each row, so fouls is exactly 1 and no count of consecutive fouls carries
        // over.
        Partida<Reglas9Ball> p(10);
        p.empezar();
        saqueLegal(p);
        p.jugar(c.eventos);
        EXPECT_EQ(p.estado().falta != 0, c.falta != 0);
        if (c.falta) {
            EXPECT_EQ(p.estado().textoFalta, c.falta);
            EXPECT_EQ(p.registro(0).fouls, 1);
            EXPECT_EQ(p.bola(0).placementArea(), &p.reglas.zonaMesa);
            EXPECT_TRUE(p.bola(0).estaEnJuego());
        }
        // Holds for the row without a foul too: nothing was potted there, so the turn passes
        // anyway.
        EXPECT_EQ(p.jugador(), 1);
    }
}

TEST_F(Rotacion, CueBallAndMoneyBallOffTheTableIsOneFoul) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    // Two balls leave the table in one shot; both must return to play, but the foul is counted
    // once.
    p.jugar({choque(0, 1), banda(1), fuera(0), fuera(9)});
    EXPECT_EQ(p.estado().textoFalta, 6);
    EXPECT_EQ(p.registro(0).fouls, 1);
    EXPECT_TRUE(p.bola(0).estaEnJuego());
    EXPECT_TRUE(p.bola(9).estaEnJuego());
    EXPECT_NEAR(p.bola(0).position.y, -L / 4.0, 0.1);
    EXPECT_GT(p.bola(9).position.y, 0.0);  // from the foot spot to the nearest free place
    EXPECT_FALSE(p.estado().juegoTerminado);
}

TEST_F(Rotacion, ThreeFoulsInARowLoseTheGame) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    // Side 0 stays at the table after this break, so the first miss below is its own and the fouls
    // alternate from there.
    saqueLegal(p);
    p.jugar(pifia());  // side 0: first foul
    EXPECT_EQ(p.reglas.getEstadoRotacion().faltasSeguidas[0], 1);
    p.jugar(pifia());  // side 1: first foul
    p.jugar(pifia());  // side 0: second foul
    // Side 0 has two fouls now, but side 1 is coming to the table with one. The warning goes to
    // the incoming player, so it appears one shot later.
    EXPECT_FALSE(p.estado().mensajePendiente);
    p.jugar(pifia());  // side 1: second foul; side 0 comes to the table on two fouls
    EXPECT_TRUE(p.estado().mensajePendiente);
    EXPECT_EQ(p.estado().mensajeId, 9);
    EXPECT_EQ(p.jugador(), 0);
    p.jugar(pifia());  // side 0: third foul
    EXPECT_TRUE(p.estado().juegoTerminado);
    EXPECT_EQ(p.estado().resultado.ganador, 1);
    EXPECT_EQ(p.registro(0).fouls, 3);
}

TEST_F(Rotacion, ALegalShotClearsTheFoulCount) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    p.jugar(pifia());           // side 0: 1
    p.jugar(pifia());           // side 1: 1
    p.jugar(pifia());           // side 0: 2
    // Side 1's legal miss clears its own count and leaves side 0's at 2, which is why the warning
    // still appears.
    p.jugar(fallo(1));          // side 1: a legal miss
    EXPECT_EQ(p.estado().mensajeId, 9);  // side 0 is warned
    EXPECT_EQ(p.reglas.getEstadoRotacion().faltasSeguidas[1], 0);
    p.jugar(fallo(1));          // side 0: legal, the count goes back to 0
    EXPECT_EQ(p.reglas.getEstadoRotacion().faltasSeguidas[0], 0);
    p.jugar(pifia());           // side 1: 1
    p.jugar(pifia());           // side 0: 1
    // Had the legal shot not cleared side 0's count, its last miss would have been the third foul
    // and ended the game.
    EXPECT_FALSE(p.estado().juegoTerminado);
}

// ---- push-outs and handing the shot back ----------------------------------------------------------

TEST_F(Rotacion, PushOutIsNotAFoulAndTheOpponentMayHandItBack) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    p.reglas.cargarGfx(false, {});
    saqueLegal(p);
    p.elegir(kPushOut);
    // Side 0 pushes out: a wrong first ball and no cushion are no foul.
    p.jugar({choque(0, 6)});
    EXPECT_FALSE(p.estado().falta);
    EXPECT_EQ(p.estado().mensajeId, 11);
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_TRUE(p.ofrecida(kDevolver));
    EXPECT_FALSE(p.ofrecida(kPushOut));
    ASSERT_FALSE(p.reglas.locuciones.items.empty());
    EXPECT_EQ(voz->ruta(p.reglas.locuciones.items.back().sonido), L"..\\data\\sound\\speech/pushout.ogg");
    EXPECT_EQ(p.registro(0).shotsSpecialBall, 0);

    // Side 1 hands the shot back: nothing is judged and side 0 plays again.
    p.elegir(kDevolver);
    // The shot played while handing back isn't judged: hitting the 7 first would otherwise be a
    // foul.
    p.jugar({choque(0, 7)});
    EXPECT_FALSE(p.estado().falta);
    EXPECT_EQ(p.jugador(), 0);
    // The same side shoots again, so a team mustn't change its player; after the ordinary change
    // of turn below it does.
    EXPECT_FALSE(p.reglas.rotarJugadorEquipo());
    // The choice holds for that one shot only.
    p.jugar(fallo(1));
    EXPECT_FALSE(p.estado().falta);
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_TRUE(p.reglas.rotarJugadorEquipo());
}

TEST_F(Rotacion, MoneyBallPottedOnAPushOutIsRespotted) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    p.elegir(kPushOut);
    // Both the wrong first ball and the potted 9 go without their usual effect: no foul, no win,
    // no credit in the statistics, and the turn passes in spite of the pot.
    p.jugar({choque(0, 9), embocada(9, 2)});
    EXPECT_FALSE(p.estado().juegoTerminado);
    EXPECT_TRUE(p.bola(9).estaEnJuego());
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.registro(0).madeSpecialBall, 0);
}

TEST_F(Rotacion, HandingBackAFailedThreeBallBreakOffersThePushOut) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    // Four balls to a cushion avoid the foul, but one ball across is short of three, so side 1 may
    // hand the shot back.
    p.jugar(saqueSinEmbocar(4, 1));
    ASSERT_EQ(p.jugador(), 1);
    p.elegir(kDevolver);
    p.jugar({choque(0, 1), banda(1)});
    EXPECT_EQ(p.jugador(), 0);
    // The push-out isn't offered straight after such a break; it comes once the shot has been
    // handed back and the three-ball flag cleared.
    EXPECT_TRUE(p.ofrecida(kPushOut));
    EXPECT_EQ(p.reglas.getEstadoRotacion().saqueSinTresBolas, 0);
}

// ---- pots and the money ball ---------------------------------------------------------------------

TEST_F(Rotacion, PottingTheLowestBallMovesTheTargetAndRunsCount) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);  // 3 potted on the break
    EXPECT_EQ(p.reglas.textoEstado, "Hit the 1 ball first. Money ball: 9");
    p.jugar({choque(0, 1), embocada(1, 5)});
    EXPECT_EQ(p.reglas.getEstadoRotacion().bolaObjetivo, 2);
    // The base record has its own bolaObjetivo, which can differ from the rotation one: on the
    // break it is 3, to turn the cue away from the lowest ball.
    EXPECT_EQ(p.estado().bolaObjetivo, 2);  // the cue turns towards it
    p.jugar({choque(0, 2), embocada(2, 1)});
    EXPECT_EQ(p.reglas.getEstadoRotacion().bolaObjetivo, 4);  // 3 went on the break
    EXPECT_EQ(p.reglas.textoEstado, "Hit the 4 ball first. Money ball: 9");
    // Balls 3, 1 and 2; the pot on the break counts towards the run.
    EXPECT_EQ(p.reglas.getEstadoRotacion().rachaActual[0], 3);
    p.jugar(fallo(4));
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.registro(0).maxRun, 3);
    EXPECT_EQ(p.registro(0).ballsPocketed, 3);
    // Shots, not pots: the break, two pots and the miss make four.
    EXPECT_EQ(p.registro(0).shotsMade, 4);
    // Side 1's turn is counted on coming to the table, before it has played.
    EXPECT_EQ(p.registro(1).turns, 1);
}

TEST_F(Rotacion, EarlyMoneyBall) {
    struct Caso {
        const char* nombre;
        bool diez;
        bool combinacion;
        bool gana;
    };
    const std::vector<Caso> casos{
        {"nine-ball: the 9 on a combination wins", false, false, true},
        {"ten-ball: the 10 early goes back", true, false, false},
        {"ten-ball with combinations: the 10 early wins", true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Partida<Reglas9Ball> and Partida<Reglas10Ball> are unrelated types, so one of the two is
        // created and the lambdas give the shared steps a single way to play and to reach a ball.
        // The lambdas capture these pointers by reference, so the pointers must outlive them.
        std::unique_ptr<Partida<Reglas9Ball>> nueve;
        std::unique_ptr<Partida<Reglas10Ball>> diez;
        ReglasRotationGeneral* reglas;
        std::function<void(std::vector<EventoTurno>)> jugar;
        std::function<Bola&(std::size_t)> bola;
        if (c.diez) {
            diez = std::make_unique<Partida<Reglas10Ball>>(11);
            // Ten-ball calls its shots by default; with that off, the combination option alone
            // decides what the early 10 does.
            diez->opcion("CALL_SHOT", 0);
            diez->opcion("MONEY_BALL_COMBINATION", c.combinacion);
            diez->empezar();
            reglas = &diez->reglas;
            jugar = [&](std::vector<EventoTurno> e) { diez->jugar(std::move(e)); };
            // The explicit Bola& matters: without it the lambda would return a copy instead of the
            // ball on the table.
            bola = [&](std::size_t i) -> Bola& { return diez->bola(i); };
        } else {
            nueve = std::make_unique<Partida<Reglas9Ball>>(10);
            nueve->empezar();
            reglas = &nueve->reglas;
            jugar = [&](std::vector<EventoTurno> e) { nueve->jugar(std::move(e)); };
            bola = [&](std::size_t i) -> Bola& { return nueve->bola(i); };
        }
        const std::int32_t dinero = reglas->getBolaDinero();
        jugar({choque(0, 1), embocada(3, 2), cambioZona(4, 8, 2), cambioZona(5, 8, 3)});
        // The 1 is hit first, so the shot is legal, and it then drives the money ball in while
        // lower balls remain.
        jugar({choque(0, 1), choque(1, dinero), embocada(dinero, 6)});
        EXPECT_EQ(reglas->estado->juegoTerminado != 0, c.gana);
        // True in all three cases: the shooter has either won or potted legally and plays on.
        EXPECT_EQ(reglas->estado->jugador, 0);
        EXPECT_EQ(bola(static_cast<std::size_t>(dinero)).estaEnJuego(), !c.gana);
        EXPECT_EQ(reglas->estado->resultado.registros[0].madeSpecialBall, c.gana ? 1 : 0);
    }
}

TEST_F(Rotacion, TheLastObjectBallWinsWithoutCombinations) {
    Partida<Reglas10Ball> p(11);
    p.opcion("CALL_SHOT", 0);
    p.empezar();
    // Ten-ball has the three-ball rule off by default, so one pot is enough to keep side 0 at the
    // table.
    p.jugar({choque(0, 1), embocada(2, 2)});
    for (std::size_t b = 1; b <= 9; ++b) p.bola(b).pocketed = true;  // only the 10 is left
    // The target was worked out before the balls were removed by hand, so it has to be set as
    // well; otherwise hitting the 10 first would count as a wrong ball.
    p.reglas.getEstadoRotacion().bolaObjetivo = 10;
    p.jugar({choque(0, 10), embocada(10, 1)});
    EXPECT_TRUE(p.estado().juegoTerminado);
    EXPECT_EQ(p.estado().resultado.ganador, 0);
    EXPECT_EQ(p.registro(0).shotsSpecialBall, 1);
}

TEST_F(Rotacion, MoneyBreakWinDoesNotLetAnEarlyMoneyBallWinLater) {
    Partida<Reglas10Ball> p(11);
    p.opcion("CALL_SHOT", 0);
    p.opcion("MONEY_BREAK_WIN", 1);
    p.empezar();
    p.jugar({choque(0, 1), embocada(2, 2)});
    // "MONEY_BREAK_WIN" is on, but this is the second shot; with combinations off by default the
    // 10 goes back.
    p.jugar({choque(0, 1), choque(1, 10), embocada(10, 6)});
    EXPECT_FALSE(p.estado().juegoTerminado);
    EXPECT_TRUE(p.bola(10).estaEnJuego());
}

// ---- called shots -------------------------------------------------------------------------------

TEST_F(Rotacion, TenBallCallsTheLowestBallAndThePocket) {
    Partida<Reglas10Ball> p(11);
    p.empezar();
    EXPECT_FALSE(p.reglas.usaNominacionTronera());  // not on the break
    p.jugar({choque(0, 1), embocada(4, 2)});
    ASSERT_EQ(p.jugador(), 0);
    EXPECT_TRUE(p.reglas.usaNominacionTronera());
    // The lowest ball is called automatically; the pocket has no default, and -1 means none has
    // been named.
    EXPECT_EQ(p.reglas.getBolaNominada(), 1);
    EXPECT_EQ(p.reglas.getTroneraNominada(), -1);

    // The called ball in the called pocket: play on.
    ASSERT_TRUE(p.reglas.nominarTronera(3));
    p.jugar({choque(0, 1), embocada(1, 3)});
    EXPECT_EQ(p.jugador(), 0);
    EXPECT_FALSE(p.estado().mensajePendiente);
    EXPECT_EQ(p.reglas.getBolaNominada(), 2);
    // A called pocket lasts for one shot, so it must be named again before the next.
    EXPECT_EQ(p.reglas.getTroneraNominada(), -1);

    // The called ball in another pocket: the turn passes and the shot may be handed back.
    ASSERT_TRUE(p.reglas.nominarTronera(1));
    p.jugar({choque(0, 2), embocada(2, 5)});
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.estado().mensajeId, 12);
    EXPECT_TRUE(p.ofrecida(kDevolver));
    EXPECT_EQ(p.reglas.getEstadoRotacion().rachaActual[0], 0);
    // Three balls went down, 4, 1 and 2, but the 2 fell in a pocket that wasn't called and earns
    // no credit.
    EXPECT_EQ(p.registro(0).ballsPocketed, 2);
}

TEST_F(Rotacion, CalledMoneyBallWithOthersOnTheTable) {
    // Ten-ball without combinations: the 10 called and pocketed goes back; the shooter stays.
    Partida<Reglas10Ball> diez(11);
    diez.empezar();
    diez.jugar({choque(0, 1), embocada(4, 2)});
    // Replaces the automatic call of the 1. The 1 must still be hit first: calling the 10 doesn't
    // change the target ball.
    ASSERT_TRUE(diez.reglas.nominarBola(10));
    ASSERT_TRUE(diez.reglas.nominarTronera(2));
    diez.jugar({choque(0, 1), choque(1, 10), embocada(10, 2)});
    EXPECT_FALSE(diez.estado().juegoTerminado);
    EXPECT_TRUE(diez.bola(10).estaEnJuego());
    EXPECT_EQ(diez.jugador(), 0);
    EXPECT_EQ(diez.registro(0).shotsSpecialBall, 1);

    // Nine-ball with calls: the same shot wins.
    Partida<Reglas9Ball> nueve(10);
    // Nine-ball has calls off by default; without this option there would be nothing to name
    // below.
    nueve.opcion("CALL_SHOT", 1);
    nueve.empezar();
    nueve.jugar({choque(0, 1), embocada(4, 2), cambioZona(5, 8, 2), cambioZona(6, 8, 2)});
    ASSERT_EQ(nueve.jugador(), 0);
    ASSERT_TRUE(nueve.reglas.nominarBola(9));
    ASSERT_TRUE(nueve.reglas.nominarTronera(2));
    nueve.jugar({choque(0, 1), choque(1, 9), embocada(9, 2)});
    EXPECT_TRUE(nueve.estado().juegoTerminado);
    EXPECT_EQ(nueve.estado().resultado.ganador, 0);
}

// ---- odd input --------------------------------------------------------------------------------------

TEST_F(Rotacion, EventsNamingBallsOutsideTheSetAreIgnored) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    // Ball numbers run from 0 to 9 here, so -3, 40, 99, 77 and the later 1000 and -1 name no ball.
    // Without them, a legal contact with the 1 and a cushion remain, a plain miss that passes the
    // turn.
    std::vector<EventoTurno> eventos{choque(0, 1), banda(1), choque(-3, 40), banda(99), cambioZona(77, 9, 1)};
    EventoTurno loco = embocada(1000, 2);
    eventos.push_back(loco);
    eventos.push_back(fuera(-1));
    // The first argument is the kind of event, as in the shot clock test below, so this is an
    // unknown kind rather than a bad ball.
    eventos.push_back(EventoTurno(77, 0));
    // Copied before the shot because p.bolas is handed over for changes; the copy serves as both
    // earlier racks.
    const RackBolas antes = p.bolas;
    eventos.insert(eventos.begin(), golpe());
    // Calls the rule set directly instead of through jugar, so the test supplies the opening
    // golpe() and the earlier racks itself.
    p.reglas.procesarTiro(eventos, p.bolas, antes, antes);
    EXPECT_FALSE(p.estado().falta);
    EXPECT_EQ(p.jugador(), 1);
}

TEST_F(Rotacion, ShotClockFoulGivesBallInHand) {
    Partida<Reglas9Ball> p(10);
    p.empezar();
    saqueLegal(p);
    // The cue ball touches nothing, which alone would be foul 8; the expired clock takes
    // precedence and gives text 500.
    p.jugar({EventoTurno(ReglasBillar::EV_TIEMPO_AGOTADO, 0)});
    EXPECT_EQ(p.estado().textoFalta, 500);
    EXPECT_EQ(p.jugador(), 1);
    EXPECT_EQ(p.bola(0).placementArea(), &p.reglas.zonaMesa);
    // A clock foul counts towards three in a row like any other.
    EXPECT_EQ(p.reglas.getEstadoRotacion().faltasSeguidas[0], 1);
}

}  // namespace
