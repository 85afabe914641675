// A replay shot in memory: how samples become frames (intervals, fillers, shared nodes) and how
// a shot plays back (the stroke, the balls, the events due, the one cue strike, the end).
#include <gtest/gtest.h>

#include <cmath>

#include "ReplayPrueba.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "players/ResultadoPartida.h"

namespace {

using namespace replay_prueba;

TEST(ReplayTiro, SamplesFillTheFrameOfTheirInterval) {
    // Interval 20 ms; samples at 0, 5, 45 and 47 ms.
    auto tiro = tiroVacio(0, 3, 20);
    muestra(*tiro, 0, 0.0f, {eventoCon(EV_CHOQUE_BOLAS, 100)});
    muestra(*tiro, 5, 0.01f, {eventoCon(EV_CHOQUE_BOLAS, 105)});
    muestra(*tiro, 45, 0.02f, {eventoCon(EV_CHOQUE_BOLAS, 145)});
    muestra(*tiro, 47, 0.03f, {eventoCon(EV_CHOQUE_BOLAS, 147)});

    const auto& f = tiro->frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].tiempo, 0u);
    EXPECT_EQ(f[1].tiempo, 0u);
    EXPECT_EQ(f[2].tiempo, 47u);
    // The sample at 5 ms changes nothing: frame 0 keeps its node and its one event.
    ASSERT_EQ(f[0].eventos.size(), 1u);
    EXPECT_EQ(f[0].eventos[0].leer<std::int32_t>(16), 100);
    EXPECT_EQ(f[0].nodosBola[0]->x, 0.0f);
    // Frame 1 fills the skipped interval with the nodes of the sample that skipped it, and has
    // no events.
    EXPECT_TRUE(f[1].eventos.empty());
    EXPECT_EQ(f[1].nodosBola[0]->x, 0.02f);
    // Frame 2 has the last sample's nodes and the events of both samples of its interval.
    EXPECT_EQ(f[2].nodosBola[0]->x, 0.03f);
    ASSERT_EQ(f[2].eventos.size(), 2u);
    EXPECT_EQ(f[2].eventos[0].leer<std::int32_t>(16), 145);
    EXPECT_EQ(f[2].eventos[1].leer<std::int32_t>(16), 147);
    EXPECT_EQ(f[1].nodoTaco, f[2].nodoTaco);

    // Balls 1 and 2 never move: one node each for the whole shot, counted once. Ball 0 made
    // one node per accepted sample; the cue never changed.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(f[0].nodosBola[i], f[2].nodosBola[i]);
        EXPECT_EQ(f[1].nodosBola[i], f[2].nodosBola[i]);
    }
    EXPECT_EQ(tiro->numNodosBola, 2u + 3u);
    EXPECT_EQ(tiro->numNodosTaco, 1u);
    EXPECT_EQ(f[0].nodoTaco, f[2].nodoTaco);
}

TEST(ReplayTiro, ALaterSampleOfAnIntervalNeverChangesAnEarlierFrame) {
    // Interval 20 ms; ball 0 and the cue move at 0, 20 and 25 ms, stay at 30 ms, move at 40 ms.
    auto tiro = tiroVacio(0, 3, 20);
    muestra(*tiro, 0, 0.0f, {}, 0.0f);
    muestra(*tiro, 20, 0.1f, {}, 0.01f);
    const auto nodoDe20 = tiro->frames[1].nodosBola[0];
    muestra(*tiro, 25, 0.2f, {}, 0.02f);
    muestra(*tiro, 30, 0.2f, {}, 0.02f);
    const auto nodoDe30 = tiro->frames[1].nodosBola[0];
    muestra(*tiro, 40, 0.3f, {}, 0.03f);

    const auto& f = tiro->frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].nodosBola[0]->x, 0.0f);
    EXPECT_EQ(f[0].nodoTaco->posicion, 0.0f);
    EXPECT_EQ(f[1].tiempo, 30u);
    EXPECT_EQ(f[1].nodosBola[0]->x, 0.2f);
    EXPECT_EQ(f[1].nodoTaco->posicion, 0.02f);
    EXPECT_EQ(f[2].nodosBola[0]->x, 0.3f);
    EXPECT_EQ(f[2].nodoTaco->posicion, 0.03f);
    // A node someone else still holds (the sample at 20 ms) keeps its value.
    EXPECT_EQ(nodoDe20->x, 0.1f);
    EXPECT_EQ(nodoDe30->x, 0.2f);
    EXPECT_NE(f[1].nodosBola[0], f[2].nodosBola[0]);
    EXPECT_EQ(f[0].nodosBola[1], f[2].nodosBola[1]);
    // Every changed sample counts as a node made: ball 0 at 0, 20, 25 and 40 ms, balls 1 and 2
    // once; the cue likewise.
    EXPECT_EQ(tiro->numNodosBola, 4u + 2u);
    EXPECT_EQ(tiro->numNodosTaco, 4u);
}

TEST(ReplayTiro, NodesAreEqualOnlyWhenEveryComparedFieldIs) {
    ReplayTiro::RplNodoBola a;
    a.marcas.push_back(Bola::Marca{});
    a.contactos.push_back(ContactoBlando{});
    ReplayTiro::RplNodoBola b = a;
    EXPECT_TRUE(a == b);

    // Positions compare bit for bit: -0 differs from +0, a NaN equals itself.
    b.x = -0.0f;
    EXPECT_FALSE(a == b);
    a.x = b.x = std::nanf("");
    EXPECT_TRUE(a == b);
    // Everything else compares as numbers: a NaN never matches.
    b = a;
    a.qx = b.qx = std::nan("");
    EXPECT_FALSE(a == b);
    a.qx = b.qx = 0.0;
    struct Cambio { const char* que; void (*cambiar)(ReplayTiro::RplNodoBola&); };
    const Cambio cambios[] = {
        {"state", [](ReplayTiro::RplNodoBola& n) { n.estado = 1; }},
        {"mark strength", [](ReplayTiro::RplNodoBola& n) { n.marcas[0].strength = 0.5f; }},
        {"mark seed", [](ReplayTiro::RplNodoBola& n) { n.marcas[0].shapeSeed = 3; }},
        {"mark orientation", [](ReplayTiro::RplNodoBola& n) { n.marcas[0].ballOrientation.z = 0.1; }},
        {"mark count", [](ReplayTiro::RplNodoBola& n) { n.marcas.push_back(Bola::Marca{}); }},
        {"contact depth", [](ReplayTiro::RplNodoBola& n) { n.contactos[0].penetration = 0.001; }},
        {"contact point", [](ReplayTiro::RplNodoBola& n) { n.contactos[0].anchor[2] = 0.001f; }},
        {"contact element", [](ReplayTiro::RplNodoBola& n) { n.contactos[0].elementId = 4; }},
    };
    for (const Cambio& c : cambios) {
        ReplayTiro::RplNodoBola d = a;
        c.cambiar(d);
        EXPECT_FALSE(a == d) << c.que;
    }
    // Fields of a contact that are not compared do not tell two nodes apart.
    ReplayTiro::RplNodoBola d = a;
    d.contactos[0].approachSpeed = 9.0;
    EXPECT_TRUE(a == d);
}

// A shot of three balls at 20 ms with frames at 0, 20 and 40 ms; ball 0 moves, and every
// frame has one event (its time / 10 at byte 16).
class Reproduccion : public ::testing::Test {
protected:
    void SetUp() override {
        tiro = tiroVacio(0, 3, 20);
        tiro->apunte.desvioX = 0.01;
        tiro->apunte.desvioY = -0.005;
        tiro->apunte.direccion = 45.0;
        tiro->apunte.puntoApunte[0] = 0.2;
        tiro->datosGolpe.fallo = 1;
        tiro->bolaNominada = 8;
        tiro->troneraNominada = 2;
        tiro->saquePlantilla = 1;
        tiro->puntoPlantilla = {0.1, 0.2, 0.3};
        tiro->indiceBolaBlanca = 0;
        for (std::uint32_t t : {0u, 20u, 40u})
            muestra(*tiro, t, 0.01f * static_cast<float>(t), {eventoCon(EV_CHOQUE_BOLAS, static_cast<std::int32_t>(t / 10))},
                    -0.05f + 0.001f * static_cast<float>(t));
        bolas.balls.resize(3);
        bolas.cueBallIndex = 2;
        sim.tacoActual = std::make_shared<Taco>(contenido.porras[0].get(), contenido.flechas[0].get(), 0.9, 0.003f);
        o = tiro->duracionGolpe();
        ASSERT_GT(o, 100u);
    }

    std::vector<std::int32_t> valores() const {
        std::vector<std::int32_t> v;
        for (const EventoTurno& e : sim.eventos) v.push_back(e.tipo() == EV_GOLPE_TACO ? -5 : e.leer<std::int32_t>(16));
        return v;
    }
    bool reproducir(std::uint32_t antes, std::uint32_t ahora) {
        sim.eventos.clear();
        return tiro->reproducir(bolas, sim, antes, ahora, terminado);
    }

    ContenidoReplay contenido;
    std::shared_ptr<ReplayTiro> tiro;
    RackBolas bolas;
    SimData sim;
    bool terminado = false;
    std::uint32_t o = 0;
};

TEST_F(Reproduccion, DuringTheStrokeOnlyTheCueMoves) {
    ASSERT_TRUE(reproducir(0, o / 2));
    EXPECT_EQ(sim.faseTurno, 6);
    EXPECT_FALSE(terminado);
    // The balls show frame 0 and its events are handed over; no strike yet.
    EXPECT_EQ(bolas.balls[0].position.x, 0.0);
    EXPECT_EQ(bolas.balls[1].position.x, static_cast<double>(0.1f));
    EXPECT_EQ(valores(), (std::vector<std::int32_t>{0}));
    // The cue follows the stroke curve rebuilt from the shot speed, with the shot's aim.
    const Taco& taco = *sim.tacoActual;
    const auto estado = tiro->curvaTaco.estadoEn(o / 2 / 1000.0);
    ASSERT_TRUE(estado.has_value());
    EXPECT_DOUBLE_EQ(taco.strokePosition, estado->posicion);
    EXPECT_EQ(taco.direction, 45.0);
    EXPECT_EQ(taco.userElevation, 5.0);
    EXPECT_EQ(taco.tipOffsetX, 0.01);
    EXPECT_EQ(taco.aimPoint.x, 0.2);
    EXPECT_EQ(taco.vibrationOffset, Vector3d());
    // The calls and the template break of the shot.
    EXPECT_EQ(sim.bolaNominada, 8);
    EXPECT_EQ(sim.troneraNominada, 2);
    EXPECT_EQ(sim.saquePlantilla, 1);
    EXPECT_EQ(sim.puntoPlantilla, Vector3d(0.1, 0.2, 0.3));
    EXPECT_EQ(sim.resultadoPartida, tiro->resultadoPartida);
    EXPECT_EQ(bolas.cueBallIndex, 0u);
}

TEST_F(Reproduccion, TheFirstCallPastTheStrokeAddsOneStrike) {
    // Past the stroke: frames 0 to 1 are due, and the strike follows them.
    ASSERT_TRUE(reproducir(o - 1, o + 25));
    EXPECT_EQ(sim.faseTurno, 7);
    EXPECT_EQ(valores(), (std::vector<std::int32_t>{0, 2, -5}));
    EXPECT_EQ(bolas.balls[0].position.x, static_cast<double>(0.01f * 20.0f));
    EXPECT_FALSE(terminado);
    // The strike carries the shot's aim as the simulator's own does.
    const EventoTurno& g = sim.eventos.back();
    using G = EventoTurno::GolpeTaco;
    EXPECT_DOUBLE_EQ(g.leer<double>(G::desvioX), 0.01 / bolas.balls[0].radius);
    EXPECT_EQ(g.leer<double>(G::velocidad), 2.0);
    EXPECT_EQ(g.leer<double>(G::cien), 100.0);
    EXPECT_EQ(g.leer<std::uint8_t>(G::puntaDura), sim.tacoActual->tipHardness >= 0.84 ? 1 : 0);
    EXPECT_EQ(g.leer<float>(G::posicion), 0.2f);
    EXPECT_EQ(g.leer<std::uint8_t>(G::banderas), 1);
    EXPECT_EQ(g.leer<double>(G::velocidadBola), 2.0);
    EXPECT_EQ(g.leer<double>(G::elevacion), 5.0);
    EXPECT_EQ(g.leer<std::uint8_t>(G::familia), (sim.tacoActual->gameTypeMask & 2) != 0 ? 2 : 1);
    // The cue takes its node of frame 1.
    EXPECT_FLOAT_EQ(static_cast<float>(sim.tacoActual->strokePosition), -0.05f + 0.02f);
    EXPECT_EQ(sim.tacoActual->userElevation, 5.0);

    // Later calls hand over only their own frames, and no strike.
    ASSERT_TRUE(reproducir(o + 25, o + 30));
    EXPECT_EQ(valores(), (std::vector<std::int32_t>{2}));
    ASSERT_TRUE(reproducir(o + 30, o + 39));
    EXPECT_FALSE(terminado);
    // A call that starts exactly at the stroke's end still strikes.
    ASSERT_TRUE(reproducir(o, o + 1));
    EXPECT_EQ(valores(), (std::vector<std::int32_t>{0, -5}));
}

TEST_F(Reproduccion, TheLastFrameEndsTheShot) {
    ASSERT_TRUE(reproducir(o + 39, o + 40));
    EXPECT_TRUE(terminado);
    EXPECT_EQ(bolas.balls[0].position.x, static_cast<double>(0.01f * 40.0f));
    ASSERT_TRUE(reproducir(o + 40, o + 5000));
    EXPECT_TRUE(terminado);
    EXPECT_EQ(bolas.balls[0].position.x, static_cast<double>(0.01f * 40.0f));
    EXPECT_EQ(valores(), (std::vector<std::int32_t>{4}));
}

TEST_F(Reproduccion, ASampledStrokePlaysFromItsSpline) {
    tiro->curvaGolpe = CurvaGolpe({0.0, 0.1, 0.2, 0.3}, {0.0, -0.1, -0.05, 0.02});
    o = tiro->duracionGolpe();
    EXPECT_EQ(o, 300u);
    ASSERT_TRUE(reproducir(0, 150));
    const Taco& taco = *sim.tacoActual;
    EXPECT_DOUBLE_EQ(taco.strokePosition, tiro->curvaGolpe.spline.evaluar(0.15));
    EXPECT_DOUBLE_EQ(taco.strokeVelocity,
                     (tiro->curvaGolpe.spline.evaluar(0.15) - tiro->curvaGolpe.spline.evaluar(0.15 - 0.001)) / 0.001);
    EXPECT_EQ(taco.deflectionForce, 0.0f);
}

TEST(ReplayTiro, AShotWithoutFramesDoesNotPlay) {
    auto tiro = tiroVacio();
    RackBolas bolas;
    SimData sim;
    bool terminado = false;
    EXPECT_FALSE(tiro->reproducir(bolas, sim, 0, 10, terminado));
    EXPECT_EQ(sim.faseTurno, 1);
}

}  // namespace
