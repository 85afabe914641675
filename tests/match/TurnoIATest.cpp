// The computer player's turn through the match, the cue put at the cue ball and aimed, the cue
// chosen for a turn and a pending cue state of the rules, the automatic calls from the aim
// line, the turn options and ball placement by hand, on the shipped pool table.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EscuchaEventosBillar_interface.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Mesa.h"
#include "physics/Taco.h"
#include "rules/AIPlayer.h"
#include "rules/ReglasEstadoData.h"
#include "support/CatalogoTacos.h"
#include "support/Esperas.h"
#include "JuegoPrueba.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;
using DatosFin = PartidaBillar::DatosFinPartida;

// Radians to degrees: std::atan2 and std::acos give radians, the cue's direction is in degrees. A
// quarter turn, pi / 2, becomes 90.
constexpr double kGrados = 180.0 / std::numbers::pi;

// The eight-ball rules with the switches the tests turn: ball in hand anywhere, calls of ball
// and pocket, the interactive computer mode and the answer to a turn option.
class ReglasPrueba : public Reglas8BallPrueba {
public:
    bool manoTotal = false;
    bool llamaBola = false;
    bool automatica = true;
    bool interactiva = false;
    bool aceptaComando = true;
    // -1 stands for no call recorded yet; nominarBola and nominarTronera overwrite it with any
    // number they get and accept it unchecked.
    std::int32_t bolaLlamada = -1;
    std::int32_t troneraLlamada = -1;
    // Atomic because the match's thread counts in procesarTiro while the test thread polls it.
    std::atomic<int> juzgados{0};

    bool bolaEnManoEnTodaLaMesa() override { return manoTotal; }
    bool usaNominacionBola() override { return llamaBola; }
    bool nominacionAutomatica() override { return automatica; }
    bool flagReglasD() override { return true; }
    bool flagReglasA() override { return interactiva; }
    bool nominarBola(std::int32_t n) override {
        bolaLlamada = n;
        return true;
    }
    // The recorded call is reported only while calling is switched on; otherwise the base rules
    // answer.
    std::int32_t getBolaNominada() override { return llamaBola ? bolaLlamada : Reglas8BallPrueba::getBolaNominada(); }
    bool nominarTronera(std::int32_t n) override {
        troneraLlamada = n;
        return true;
    }
    bool procesarComando(std::int32_t, bool) override { return aceptaComando; }
    void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& alGolpe,
                      const RackBolas& antes) override {
        // The base rules judge first and the count goes up last, so a test that sees the new count
        // knows that judging is complete.
        Reglas8BallPrueba::procesarTiro(eventos, bolas, alGolpe, antes);
        ++juzgados;
    }
};

// The match with its cue operations reachable from the tests.
class PartidaExpuesta : public PartidaBillar {
public:
    using PartidaBillar::PartidaBillar;
    using PartidaBillar::apuntarAutomatico;
    using PartidaBillar::aplicarCambioTaco;
    using PartidaBillar::colocarTacoEnBola;
};

// The match is begun but jugar() is never run here, so each test calls single operations itself
// and sets the phase, the rules state and the ball positions by hand.
class ColocacionTest : public ::testing::Test {
protected:
    ColocacionTest() {
        mesa.ana->agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.7);
        p = std::make_unique<PartidaExpuesta>(mesa.configuracion());
        p->comenzar(0, 0);
    }
    Taco& taco() { return *mesa.ana->getTacoActual(); }
    Bola& bola(std::size_t i) { return mesa.bolas.balls.at(i); }
    // Only the balls named stay on the table.
    void soloEnMesa(std::initializer_list<std::size_t> quedan) {
        // Writes the mark of every ball, so the balls named also come back if they were pocketed
        // before.
        for (std::size_t i = 0; i < mesa.bolas.balls.size(); ++i)
            bola(i).pocketed = std::find(quedan.begin(), quedan.end(), i) == quedan.end();
    }

    // Declared before the match so that it is destroyed after it: the match was built from this
    // table's configuration.
    MesaDePartida<ReglasPrueba> mesa;
    std::unique_ptr<PartidaExpuesta> p;
};

TEST_F(ColocacionTest, TheCueGoesToTheTopOfTheCueBallAtThePlayersElevationWithinItsLimits) {
    struct Caso {
        double preferida, elevacion;
    };
    // The preferred elevation is held between 0.1 and 88 degrees: 0 is raised to 0.1, 120 is cut
    // to 88, and 5 passes unchanged.
    for (const Caso& c : {Caso{0.0, 0.1}, Caso{120.0, 88.0}, Caso{5.0, 5.0}}) {
        mesa.ana->preferencias().initialCueElevation = c.preferida;
        // Values other than zero, so the checks below can tell a reset from a field left alone.
        taco().tipOffsetX = 0.01;
        taco().strokePosition = 0.2;
        p->colocarTacoEnBola();
        EXPECT_DOUBLE_EQ(taco().userElevation, c.elevacion) << c.preferida;
        EXPECT_EQ(taco().tipOffsetX, 0.0);
        EXPECT_EQ(taco().tipOffsetY, 0.0);
        EXPECT_EQ(taco().strokePosition, 0.0);
        const Bola& blanca = bola(mesa.bolas.cueBallIndex);
        EXPECT_EQ(taco().aimPoint.x, blanca.position.x);
        EXPECT_EQ(taco().aimPoint.y, blanca.position.y);
        // One radius above the centre, the highest point of the ball.
        EXPECT_EQ(taco().aimPoint.z, blanca.position.z + blanca.radius);
    }
}

TEST_F(ColocacionTest, TheAutomaticAimActsAtABreakOrAfterAChangeOfSideWithinTheBallsAngularRadius) {
    p->colocarTacoEnBola();
    const std::int32_t objetivo = mesa.reglas.getBolaObjetivo();
    ASSERT_GE(objetivo, 0);
    const Bola& diana = bola(static_cast<std::size_t>(objetivo));
    const Vector3d v = diana.position - taco().aimPoint;
    const double centro = std::atan2(v.y, v.x) * kGrados;
    // Largest error that still points at the ball: the angle its radius covers at this distance. A
    // radius of 0.03 m seen from 1 m gives atan(0.03), about 1.72 degrees.
    const double maximo = std::atan(diana.radius / v.length()) * kGrados;
    // The aim carries a random error, so it is drawn 200 times; the fixed seed repeats the same
    // std::rand sequence on each run.
    std::srand(3);
    for (int i = 0; i < 200; ++i) {
        p->apuntarAutomatico();
        double error = taco().direction - centro;
        // atan2 gives -180 to 180 while the cue's direction runs from 0 to 360, so the plain
        // difference can be a full turn off. Direction 350 against a centre of -9 gives 359, which
        // becomes -1.
        if (error > 180.0) error -= 360.0;
        if (error < -180.0) error += 360.0;
        ASSERT_LE(std::fabs(error), maximo + 1e-9);
        ASSERT_GE(taco().direction, 0.0);
        ASSERT_LT(taco().direction, 360.0);
    }

    // Neither a break nor a change of side: the cue keeps its aim.
    mesa.reglas.estado->saque = 0;
    p->cambioLado.store(false);
    taco().direction = 12.5;
    p->apuntarAutomatico();
    EXPECT_EQ(taco().direction, 12.5);

    // No target ball on the table: the angle of the tip position, without error.
    p->cambioLado.store(true);
    // The side change is set again, so the automatic aim does act here and only the missing target
    // selects the other formula.
    bola(static_cast<std::size_t>(objetivo)).pocketed = true;
    const Vector3d t = taco().aimPoint;
    // With the tip at (0, -0.6, 0) the acos gives 90 and nothing is added; at (0, 0.6, 0) it gives
    // 90 + 180 = 270. At (-0.6, 0, 0) the sum is 360, which fmod folds to 0, keeping the result
    // below 360.
    double esperada = std::acos(t.x / t.length()) * kGrados;
    if (t.y >= 0.0) esperada += 180.0;
    esperada = std::fmod(esperada, 360.0);
    p->apuntarAutomatico();
    EXPECT_NEAR(taco().direction, esperada, 1e-9);
}

TEST_F(ColocacionTest, TheCueForTheTurnAndAPendingCueStateOfTheRules) {
    Porra porraRotura{rutaDatos("cues/butts/break_jump.but")};
    Flecha flechaRotura{rutaDatos("cues/shafts/break_phenolic.fl")};
    mesa.ana->agregarTaco(&porraRotura, &flechaRotura, 0.7);
    // Adding a second cue does not select it: the playing cue stays current at index 0 and the
    // break cue waits at index 1.
    ASSERT_EQ(mesa.ana->getIndiceTaco(), 0);

    // A break with ball in hand anywhere takes the break cue.
    mesa.reglas.manoTotal = true;
    mesa.reglas.estado->saque = 1;
    EXPECT_TRUE(p->elegirTacoAutomatico(*mesa.ana));
    EXPECT_EQ(mesa.ana->getIndiceTaco(), 1);
    // After the break the playing cue comes back.
    mesa.reglas.estado->saque = 0;
    EXPECT_TRUE(p->elegirTacoAutomatico(*mesa.ana));
    EXPECT_EQ(mesa.ana->getIndiceTaco(), 0);
    // The result tells whether there was a change: with the playing cue already in hand nothing is
    // left to do.
    EXPECT_FALSE(p->elegirTacoAutomatico(*mesa.ana));

    // The rules' pending cue state goes onto the cue.
    SavedShotData guardado;
    guardado.apunte.direccion = 123.0;
    guardado.apunte.elevacion = 7.5;
    guardado.apunte.desvioX = 0.004;
    guardado.apunte.desvioY = -0.003;
    guardado.apunte.velocidad = 2.25;
    guardado.apunte.puntoApunte[0] = 0.1;
    guardado.apunte.puntoApunte[1] = 0.2;
    guardado.apunte.puntoApunte[2] = 0.028575;
    guardado.posicionGolpe = 0.05;
    guardado.inicioTurno = 4242;
    mesa.reglas.setTiroGuardado(guardado);
    p->aplicarCambioTaco();
    // The pending state is used once: applying it marks the cue as changed and empties the rules'
    // slot, so the next call finds nothing to apply.
    EXPECT_EQ(p->tacoCambiado.load(), 1);
    EXPECT_EQ(mesa.reglas.tiroGuardado, nullptr);
    EXPECT_EQ(taco().direction, 123.0);
    EXPECT_EQ(taco().userElevation, 7.5);
    EXPECT_EQ(taco().autoLift, 0.0);
    EXPECT_EQ(taco().tipOffsetX, 0.004);
    EXPECT_EQ(taco().tipOffsetY, -0.003);
    EXPECT_EQ(taco().aimPoint.y, 0.2);
    EXPECT_EQ(taco().strokePosition, 0.05);
    // The speed and the start of the turn are kept by the match, not by the cue.
    EXPECT_EQ(p->velocidadForzada.load(), 2.25);
    EXPECT_EQ(p->inicioTurno.load(), 4242);
    // A pending change answers for the cue choice.
    EXPECT_TRUE(p->elegirTacoAutomatico(*mesa.ana));
    // With nothing pending this call takes the mark back, so the automatic choice is no longer
    // answered by the earlier change.
    p->aplicarCambioTaco();
    EXPECT_EQ(p->tacoCambiado.load(), 0);
}

TEST(DistanciaImpacto, MissHitAndStartInsideTheContactSphere) {
    struct Caso {
        const char* nombre;
        Vector3d a, u, c;
        double radio;
        double distancia;
        bool negativoCero;
    };
    // The aim line comes reversed: a hit lies along -u.
    const Vector3d u(0.0, -1.0, 0.0);
    // All cases start at the origin and travel along +y with a contact radius of 0.06. A ball
    // centred at y = 1 is touched after 1 - 0.06 = 0.94. One centred 0.5 to the side is missed,
    // one at 0.02 already contains the start, and one at y = -1 lies behind; these three give
    // negative zero.
    for (const Caso& c : {Caso{"miss", {0.0, 0.0, 0.0}, u, {0.5, 1.0, 0.0}, 0.06, 0.0, true},
                          Caso{"hit ahead", {0.0, 0.0, 0.0}, u, {0.0, 1.0, 0.0}, 0.06, 0.94, false},
                          Caso{"start inside", {0.0, 0.0, 0.0}, u, {0.0, 0.02, 0.0}, 0.06, 0.0, true},
                          Caso{"behind", {0.0, 0.0, 0.0}, u, {0.0, -1.0, 0.0}, 0.06, 0.0, true}}) {
        const double d = PartidaBillar::distanciaImpacto(c.a, c.u, c.c, c.radio);
        EXPECT_NEAR(d, c.distancia, 1e-12) << c.nombre;
        // Negative zero is the mark for no hit. It compares equal to 0.0, so EXPECT_NEAR cannot
        // see it and the sign bit is read; the test against 0.0 keeps a real negative distance
        // from passing as the mark.
        EXPECT_EQ(std::signbit(d) && d == 0.0, c.negativoCero) << c.nombre;
    }
}

TEST_F(ColocacionTest, CallsFollowTheAimLine) {
    mesa.reglas.llamaBola = true;
    p->faseTurno.store(faseTurno::APUNTANDO);
    const std::size_t blanca = mesa.bolas.cueBallIndex;
    soloEnMesa({blanca, 3, 5});
    const GeometriaMesa::DescriptorTronera tronera = contenidoPool().mesa.getTronera(1);
    // Ball 3 at the centre, the cue ball on the line from pocket 1 through it; ball 5 aside.
    bola(3).position = Vector3d(0.0, 0.0, 0.0);
    const Vector3d haciaTronera = Vector3d(tronera.centro.x, tronera.centro.y, 0.0).normalized();
    // The cue ball sits 0.4 m from ball 3 on the side away from the pocket, so one straight line
    // runs through cue ball, ball 3 and pocket 1.
    bola(blanca).position = haciaTronera * -0.4;
    bola(5).position = Vector3d(0.3, -0.3, 0.0);
    taco().direction = std::atan2(haciaTronera.y, haciaTronera.x) * kGrados;
    taco().userElevation = 1.0;
    taco().autoLift = taco().breakLift = 0.0;
    EXPECT_TRUE(p->nominarAutomatico());
    EXPECT_EQ(mesa.reglas.bolaLlamada, 3);
    EXPECT_EQ(mesa.reglas.troneraLlamada, 1);

    // A pocket within 0.05 m of the object ball is called at once.
    const GeometriaMesa::DescriptorTronera otra = contenidoPool().mesa.getTronera(2);
    // 0.02 m from the pocket's centre, inside the 0.05 m. The cue is then aimed at the ball and
    // not at the pocket, so the call comes from the nearness.
    bola(3).position = Vector3d(otra.centro.x + 0.02, otra.centro.y, 0.0);
    const Vector3d v = bola(3).position - bola(blanca).position;
    taco().direction = std::atan2(v.y, v.x) * kGrados;
    EXPECT_TRUE(p->nominarAutomatico());
    EXPECT_EQ(mesa.reglas.troneraLlamada, 2);

    // Nothing along the line: no call.
    taco().direction = std::fmod(taco().direction + 180.0, 360.0);
    // Cleared so that the call made for pocket 2 does not linger into the next checks.
    mesa.reglas.troneraLlamada = -1;
    EXPECT_FALSE(p->nominarAutomatico());
    // Rules that do not call automatically: their called ball must be in play.
    mesa.reglas.automatica = false;
    taco().direction = std::atan2(v.y, v.x) * kGrados;
    // soloEnMesa left only the cue ball, 3 and 5 on the table, so ball 7 counts as pocketed and
    // its call is refused even though the aim line is good again.
    mesa.reglas.bolaLlamada = 7;
    EXPECT_FALSE(p->nominarAutomatico());
    mesa.reglas.bolaLlamada = 3;
    EXPECT_TRUE(p->nominarAutomatico());
    // Both called by the player this turn: no automatic call; outside aiming neither.
    p->bolaNominadaPorMensaje.exchange(1);
    p->troneraNominadaPorMensaje.exchange(1);
    EXPECT_FALSE(p->nominarAutomatico());
    p->bolaNominadaPorMensaje.exchange(0);
    p->troneraNominadaPorMensaje.exchange(0);
    // Both call marks are back to 0 and the aim is unchanged, so the phase alone is the reason for
    // the refusal.
    p->faseTurno.store(faseTurno::TIRO_EN_CURSO);
    EXPECT_FALSE(p->nominarAutomatico());
}

TEST_F(ColocacionTest, ATurnOptionChangesOnlyInPhaseFourOrFiveAndWhenTheRulesAccept) {
    OpcionTurno opcion;
    opcion.clave = 0x21;
    mesa.reglas.opcionesTurnoActivas = {opcion};
    struct Caso {
        FaseTurno fase;
        bool acepta;
        bool cambia;
    };
    // The first case is refused by the phase, the second by the rules, and the last two go
    // through. The option keeps its state between cases, so each one compares against the value
    // read just before its own call.
    for (const Caso& c : {Caso{faseTurno::TIRO_EN_CURSO, true, false}, Caso{faseTurno::APUNTANDO, false, false},
                          Caso{faseTurno::APUNTANDO, true, true}, Caso{faseTurno::TURNO_INICIADO, true, true}}) {
        p->faseTurno.store(c.fase);
        mesa.reglas.aceptaComando = c.acepta;
        const std::uint8_t antes = mesa.reglas.opcionesTurnoActivas[0].elegida;
        EXPECT_EQ(p->alternarOpcionTurno(0x21), c.cambia) << c.fase;
        EXPECT_EQ(mesa.reglas.opcionesTurnoActivas[0].elegida != antes, c.cambia) << c.fase;
    }
    // The last case left a phase and an answer that allow a change, so only the unknown key can
    // cause this refusal.
    EXPECT_FALSE(p->alternarOpcionTurno(0x33));
}

TEST_F(ColocacionTest, BallsPlacedByHand) {
    const std::size_t blanca = mesa.bolas.cueBallIndex;
    soloEnMesa({blanca, 1});
    // Only the cue ball gets an area; ball 1 stays without one, which is why its move is refused
    // below.
    bola(blanca).setPlacementArea(&mesa.reglas.zonaMesa);
    bola(blanca).position = Vector3d(0.0, -0.5, 0.0);
    bola(1).position = Vector3d(0.0, 0.3, 0.0);
    const double r = bola(blanca).radius;
    const double W = contenidoPool().mesa.ancho();

    // Refused: non-finite points, indices outside the set, a ball without an area.
    EXPECT_FALSE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(NAN, 0.0, 0.0)));
    EXPECT_FALSE(p->moverBola(-1, Vector3d(0.0, 0.0, 0.0)));
    EXPECT_FALSE(p->moverBola(99, Vector3d(0.0, 0.0, 0.0)));
    EXPECT_FALSE(p->moverBola(1, Vector3d(0.0, 0.1, 0.0)));
    EXPECT_EQ(bola(1).position.y, 0.3);

    // A short move; the cue follows the cue ball.
    ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(0.0, -0.48, 0.0)));
    EXPECT_NEAR(bola(blanca).position.y, -0.48, 1e-12);
    EXPECT_NEAR(taco().aimPoint.y, -0.48, 1e-12);
    // The match keeps a second set of balls for the shot, and a move by hand must reach it as
    // well.
    EXPECT_NEAR(p->bolasTiro.balls[blanca].position.y, -0.48, 1e-12);

    // Exactly touching is kept; 1e-6 m closer is pushed back to touching.
    const double toque = 2.0 * r + 1e-6;
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(0.0, 0.3 - toque, 0.0)));
    EXPECT_NEAR(bola(blanca).position.y, 0.3 - toque, 1e-12);
    ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(0.0, 0.3 - toque + 1e-6, 0.0)));
    // The tolerance is a thousandth of the 1e-6 m asked for, so a ball left at the requested point
    // would fail here.
    EXPECT_NEAR(bola(blanca).position.y, 0.3 - toque, 1e-9);

    // Near a cushion (here the side pocket's mouth) a short interval moves at most 0.04 m a call.
    bola(blanca).position = Vector3d(W / 2.0 - 0.1, 0.0, 0.0);
    ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(W / 2.0 - 2.0 * r, 0.0, 0.0)));
    // The target is 0.1 - 2r away, about 0.043 m for a radius of 0.028575 m. That is just over the
    // limit, so the ball stops after 0.04 m, at 0.06 m from the edge.
    EXPECT_NEAR(bola(blanca).position.x, W / 2.0 - 0.06, 1e-9);
    const double antes = bola(blanca).position.x;
    // The target is now 0.11 m away and past the edge; the step must still stay within 0.04 m.
    p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(W / 2.0 + 0.05, 0.0, 0.0));
    EXPECT_LE(bola(blanca).position.x - antes, 0.04 + 1e-12);

    // Dropped well outside the table by rules that let the ball move freely: lifted, stays.
    if (mesa.reglas.permiteMoverBola(bola(blanca).number)) {
        // Far more than 0.04 m away, yet reached in one call: the step limit does not hold for a
        // ball dropped out here.
        const Vector3d fuera(W / 2.0 + 0.3, 0.0, 0.0);
        ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), fuera));
        EXPECT_EQ(bola(blanca).position.x, fuera.x);
        ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(W / 2.0 + 0.2, 0.1, 0.0)));
        EXPECT_EQ(bola(blanca).position.y, 0.1);
        // Back on the table it moves again.
        ASSERT_TRUE(p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(0.0, -0.4, 0.0)));
        EXPECT_NEAR(bola(blanca).position.y, -0.4, 1e-12);
    }
}

TEST_F(ColocacionTest, ADragAcrossACushionStopsJustBeforeTheContact) {
    const std::size_t blanca = mesa.bolas.cueBallIndex;
    soloEnMesa({blanca});
    bola(blanca).setPlacementArea(&mesa.reglas.zonaMesa);
    const double W = contenidoPool().mesa.ancho();
    // Along the side cushion between the pockets, from 0.1 m inside it.
    const Vector3d desde(W / 2.0 - 0.1, 0.5, 0.0);
    // A copy of the cue ball is sent towards the cushion to find where contact happens, so the
    // expected stop comes from the table's own geometry and the real ball is not touched.
    Bola sonda = bola(blanca);
    sonda.position = desde;
    sonda.velocity = Vector3d(1.0, 0.0, 0.0);
    sonda.tableContacts.clear();
    sonda.onSurface = false;
    double t = 0.0;
    ContactoMesa contacto;
    ASSERT_TRUE(contenidoPool().mesa.detectarContacto(sonda, t, contacto, 1.0, 1.0));
    // The probe moves at 1 along x, so the time to contact is also the distance covered: t = 0.07
    // means 0.07 m from the start.
    const double xContacto = desde.x + t;

    bola(blanca).position = desde;
    // If a call is held to 0.04 m, three calls cover the 0.1 m to the edge; the others keep
    // pressing against the cushion, and no step may pass the contact.
    for (int k = 0; k < 6; ++k) {
        std::this_thread::sleep_for(5ms);
        p->moverBola(static_cast<std::int32_t>(blanca), Vector3d(W / 2.0 + 0.05, 0.5, 0.0));
        ASSERT_LE(bola(blanca).position.x, xContacto) << k;
    }
    EXPECT_NEAR(bola(blanca).position.x, xContacto, 1e-6);
    // The ball stops where it meets the cushion and does not slide along it.
    EXPECT_EQ(bola(blanca).position.y, 0.5);
}

// ---- the computer's turn through the match -------------------------------------------------------

class TurnoIATest : public ::testing::Test {
protected:
    TurnoIATest() {
        for (int i = 0; i < 2; ++i) {
            // The unique_ptr takes over the new player; the table's list holds only a plain
            // pointer to it, so the bots must live as long as the list is used.
            bots[i].reset(mesa.reglas.crearJugadorIA("Bot" + std::to_string(i), "", catalogoTacos().porras,
                                                     catalogoTacos().flechas));
            bots[i]->setTaco(std::make_shared<Taco>(&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f));
            mesa.competidores[static_cast<std::size_t>(i)] = bots[i].get();
        }
        mesa.instalarEn(juego);
    }
    // Drops the match while the rest of the game, the table and the bots still exist.
    ~TurnoIATest() override { juego.partida.reset(); }
    std::shared_ptr<PartidaBillar> empezar() {
        std::shared_ptr<Replay> replay;
        return empezarPartida(juego, replay);
    }
    // `jugador` plays side 0 with the content's cue.
    void enLadoCero(Jugador& jugador) {
        jugador.setTaco(std::make_shared<Taco>(&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f));
        // The constructor has already installed the table in the game, so the game's own list must
        // be set again as well. Call this before empezar(), so that the match starts with the new
        // player.
        mesa.competidores[0] = &jugador;
        juego.jugadores = mesa.competidores;
    }

    EntornoJuego entorno;
    MesaDePartida<ReglasPrueba> mesa;
    std::unique_ptr<Jugador> bots[2];
    JuegoBillar juego;
};

TEST_F(TurnoIATest, TheGenericOpponentsShotIsPlayedAndJudgedThroughTheMatch) {
    auto p = empezar();
    std::mutex cerrojo;
    std::vector<FaseTurno> fases;
    // Samples the phase every millisecond and stores it only when it differs from the last one. A
    // very short phase can slip between two samples, so the checks below ask only about aiming and
    // the shot in progress.
    HiloRepetido observador(
        [&] {
            const FaseTurno f = p->getFaseTurno();
            std::lock_guard<std::mutex> g(cerrojo);
            if (fases.empty() || fases.back() != f) fases.push_back(f);
        },
        1ms);
    {
        VistaJuego vista(juego, *p);
        HiloAcotado modelo([&] { p->jugar(); }, [&] { p->abortar(); });
        ASSERT_TRUE(esperarQue([&] { return mesa.reglas.juzgados.load() >= 2; }, 20s))
            << "judged " << mesa.reglas.juzgados.load() << " phase " << p->getFaseTurno() << " shot " << p->numeroTiro.load()
            << " end " << p->getFinPartida().motivo;
        // jugar() goes on from shot to shot; ending the match is what lets its thread finish.
        p->terminar(DatosFin(1, 0));
        ASSERT_TRUE(modelo.termina(20s));
    }
    observador.detener();
    EXPECT_EQ(p->tiempoAgotado.load(), 0);
    std::lock_guard<std::mutex> g(cerrojo);
    // A phase that was not seen gets the position fases.size(). The first check therefore fails if
    // aiming is missing, and the second fails if the shot is missing.
    const auto pos = [&](FaseTurno f) { return std::find(fases.begin(), fases.end(), f) - fases.begin(); };
    EXPECT_LT(pos(faseTurno::APUNTANDO), pos(faseTurno::TIRO_EN_CURSO));
    EXPECT_LT(pos(faseTurno::TIRO_EN_CURSO), static_cast<std::ptrdiff_t>(fases.size()));
}

// A computer opponent whose plans the test counts, and that can give a broken aim.
class Planificador : public Jugador {
public:
    Planificador() : Jugador("Plan", "Plan", "Plan", 2, "es", "", false, 0, 0, false) {}
    bool esHumano() const override { return false; }
    void pensar(DatosApunteTiro& salida, const RackBolas& bolas, Mesa&, std::int32_t) override {
        // The pause comes before the count goes up, so `planes` tells how many plans got past
        // their thinking time, not how many were begun.
        std::this_thread::sleep_for(espera);
        const int n = ++planes;
        salida = DatosApunteTiro{};
        salida.velocidad = roto ? NAN : 1.0;
        // The direction names the plan: the first aims at 10 degrees, the second at 20, the third
        // at 30, so a test can tell which one the match holds.
        salida.direccion = 10.0 * n;
        salida.elevacion = 1.0;
        const Bola& blanca = bolas.balls[bolas.cueBallIndex];
        salida.puntoApunte[0] = blanca.position.x;
        salida.puntoApunte[1] = blanca.position.y;
        salida.puntoApunte[2] = blanca.radius;
    }
    std::atomic<int> planes{0};
    // Neither this nor `espera` is atomic; set them before jugar() starts, because pensar reads
    // them on the match's thread.
    bool roto = false;
    std::chrono::milliseconds espera{0};
};

TEST_F(TurnoIATest, AClockThatRunsOutWhileTheComputerThinksStillLetsItShoot) {
    Planificador plan;
    // Thinking takes 2.5 s against a clock of 1 s without extensions, so the time runs out about
    // 1.5 s before the plan is ready.
    plan.espera = 2500ms;
    enLadoCero(plan);
    juego.datosPartido.temporizador.enabled = true;
    juego.datosPartido.temporizador.seconds = 1;
    juego.datosPartido.temporizador.extensions = 0;
    auto p = empezar();
    std::atomic<bool> agotado{false};
    {
        VistaJuego vista(juego, *p);
        // The mark for expired time is back at 0 by the end of the test, so a watcher has to catch
        // it while it is set and remember it.
        HiloRepetido mirar([&] { if (p->tiempoAgotado.load()) agotado.store(true); }, 1ms);
        HiloAcotado modelo([&] { p->jugar(); }, [&] { p->abortar(); });
        ASSERT_TRUE(esperarQue([&] { return mesa.reglas.juzgados.load() >= 1; }, 20s));
        p->terminar(DatosFin(1, 0));
        ASSERT_TRUE(modelo.termina(20s));
    }
    EXPECT_TRUE(agotado.load());
    // One plan only: the expired clock did not make the computer think again.
    EXPECT_EQ(plan.planes.load(), 1);
    EXPECT_EQ(p->tiempoAgotado.load(), 0);
}

TEST_F(TurnoIATest, InteractiveModePlansAgainOnRequestAndTheForcedShotUsesTheNewPlan) {
    Planificador plan;
    enLadoCero(plan);
    mesa.reglas.interactiva = true;
    auto p = empezar();
    std::mutex cerrojo;
    std::vector<int> eventos;
    // 0 marks a plan begun and 1 a plan done. Subscribing before jugar() starts makes sure that
    // the first pair is caught.
    p->subscribe(billiardsGame::eventsSystem::Event::EVENTO_PLANIFICACION_INICIADA, [&](auto) {
        std::lock_guard<std::mutex> g(cerrojo);
        eventos.push_back(0);
    });
    p->subscribe(billiardsGame::eventsSystem::Event::EVENTO_PLANIFICACION_HECHA, [&](auto) {
        std::lock_guard<std::mutex> g(cerrojo);
        eventos.push_back(1);
    });
    {
        VistaJuego vista(juego, *p);
        HiloAcotado modelo([&] { p->jugar(); }, [&] { p->abortar(); });
        // In interactive mode the finished plan is shown and the turn stays in aiming, where
        // otherwise the shot would follow.
        ASSERT_TRUE(esperarQue([&] { return p->getTiroIA() != nullptr; }));
        EXPECT_DOUBLE_EQ(p->getTiroIA()->direccion, 10.0);
        EXPECT_EQ(p->getFaseTurno(), faseTurno::APUNTANDO);

        // The user asks for a new plan while watching.
        juego.recalcularTiroIA();
        // The count goes up inside pensar, before the match has the result, so it is not enough by
        // itself: the test also waits until a plan is available.
        ASSERT_TRUE(esperarQue([&] { return plan.planes.load() == 2 && p->getTiroIA() != nullptr; }));
        EXPECT_DOUBLE_EQ(p->getTiroIA()->direccion, 20.0);

        // A ball placed for the computer side asks for a new plan.
        const std::int32_t blanca = static_cast<std::int32_t>(mesa.bolas.cueBallIndex);
        Vector3d donde;
        {
            // The match is running on its own thread now, so the balls are touched only under
            // their lock, which is released before the move is requested.
            std::lock_guard<std::mutex> g(mesa.cerrojoBolas);
            Bola& b = mesa.bolas.balls[static_cast<std::size_t>(blanca)];
            b.setPlacementArea(&mesa.reglas.zonaMesa);
            donde = b.position;
        }
        ASSERT_TRUE(juego.moverBola(blanca, donde.x + 0.01, donde.y));
        ASSERT_TRUE(esperarQue([&] { return plan.planes.load() == 3 && p->getTiroIA() != nullptr; }));
        EXPECT_DOUBLE_EQ(p->getTiroIA()->direccion, 30.0);

        // Forcing the shot plays the newest plan.
        p->tiroForzado.exchange(1);
        p->senalApunte.activar();
        ASSERT_TRUE(esperarQue([&] { return mesa.reglas.juzgados.load() >= 1; }, 10s));
        p->terminar(DatosFin(1, 0));
        ASSERT_TRUE(modelo.termina(20s));
    }
    // Still three: the forced shot used the plan at hand and asked for no fourth.
    EXPECT_EQ(plan.planes.load(), 3);
    std::lock_guard<std::mutex> g(cerrojo);
    EXPECT_EQ(eventos, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(TurnoIATest, AnAimThatIsNotANumberIsAnErrorOfTheTurnNeverAShot) {
    Planificador plan;
    plan.roto = true;
    enLadoCero(plan);
    auto p = empezar();
    std::string error;
    {
        VistaJuego vista(juego, *p);
        HiloAcotado modelo(
            [&] {
                // Caught on the model's thread itself, which keeps the text; the test reads it
                // only after that thread has ended.
                try {
                    p->jugar();
                } catch (const std::exception& e) {
                    error = e.what();
                }
            },
            [&] { p->abortar(); });
        // Nobody calls terminar here, so the thread can finish in time only because the error ends
        // jugar().
        ASSERT_TRUE(modelo.termina(10s));
    }
    EXPECT_NE(error.find("not a number"), std::string::npos) << error;
    EXPECT_EQ(mesa.reglas.juzgados.load(), 0);
}

}  // namespace
