// The replay cursor over hand-made shots on the shipped content, with the program clock held
// at fixed times: choosing shots, resuming, speed and its weight on the events, deletion,
// trimming, the end of a shot and of the last one, and a cursor without a replay.
#include <gtest/gtest.h>

#include <memory>

#include "ReplayPrueba.h"
#include "match/ReplayCursor.h"
#include "physics/SimData.h"
#include "players/Jugador.h"
#include "support/RelojFalso.h"

namespace {

using namespace replay_prueba;

constexpr std::int32_t kTipoEvento = 7;

// A replay of `n` shots; each moves ball 0 for 3 s and has one event at 1.5 s. Shot i is told
// apart by its cue index i.
struct ReplayDeTiros {
    explicit ReplayDeTiros(int n) {
        replay = std::make_shared<Replay>(c.competidores(), c.reglas.get(), &c.mesa.mesa, &c.mesa.bolas, &c.sala, 0);
        for (int i = 0; i < n; ++i) {
            auto t = tiroVacio(i, 16, 20);
            for (std::uint32_t ms = 0; ms <= 3000; ms += 20)
                muestra(*t, ms, 0.001f * static_cast<float>(ms),
                        ms == 1500 ? std::vector<EventoTurno>{eventoCon(kTipoEvento, i)} : std::vector<EventoTurno>{});
            replay->agregarTiro(t);
        }
    }
    ContenidoReplay c;
    std::shared_ptr<Replay> replay;
};

class ReplayCursorTest : public ::testing::Test {
protected:
    ReplayCursorTest() : replay(4) { cursor.apuntarA(replay.replay); }

    // One frame; whether there was something to show.
    bool frame() {
        sim = SimData{};
        return cursor.obtenerDatosVista(sim);
    }
    // The stroke length of the current shot: ball motion starts there.
    std::uint32_t golpe() { return cursor.duracionTiro() - 3000; }

    RelojFalso reloj{5000};
    ReplayDeTiros replay;
    ReplayCursor cursor;
    SimData sim;
};

TEST_F(ReplayCursorTest, ShotNumbersAreClampedAndZeroResumes) {
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);

    cursor.iniciarTiro(50);
    EXPECT_EQ(cursor.getIndiceTiro(), 3);
    EXPECT_EQ(cursor.getPosicion(), 0u);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);
    ASSERT_TRUE(frame());
    EXPECT_EQ(sim.tacoActual, replay.replay->getElementoTiro(3));
    EXPECT_EQ(sim.bolas, replay.replay->bolas);
    EXPECT_EQ(sim.mesa, replay.replay->mesa);

    cursor.iniciarTiro(-1);
    EXPECT_EQ(cursor.getIndiceTiro(), 0);
    EXPECT_EQ(cursor.getPosicion(), 0u);

    // Paused at 300 ms, then resumed: playback goes on from there with the clock.
    cursor.setModo(ReplayCursor::PAUSADO);
    cursor.setPosicion(300);
    reloj.avanzar(10000);
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getPosicion(), 300u) << "a paused cursor stays put";
    cursor.iniciarTiro(0);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);
    reloj.avanzar(100);
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getPosicion(), 400u);
    EXPECT_EQ(cursor.getIndiceTiro(), 0);
}

TEST_F(ReplayCursorTest, WithoutAReplayNothingChanges) {
    ReplayCursor inactivo;
    inactivo.iniciarTiro(2);
    EXPECT_EQ(inactivo.getModo(), ReplayCursor::INACTIVO);
    EXPECT_EQ(inactivo.duracionTiro(), 0u);
    inactivo.eliminarTiro(1);
    EXPECT_FALSE(inactivo.obtenerDatosVista(sim));

    cursor.apuntarA(nullptr);
    cursor.iniciarTiro(1);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);
    EXPECT_FALSE(frame());

    cursor.soltar();
    EXPECT_EQ(cursor.getModo(), ReplayCursor::INACTIVO);
    EXPECT_EQ(cursor.getReplay(), nullptr);
}

TEST_F(ReplayCursorTest, SpeedScalesTheClockWithoutJumpsAndWeighsTheEvents) {
    cursor.cambiarVelocidad(0.25f);
    cursor.iniciarTiro(1);
    reloj.avanzar(4000);
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getPosicion(), 1000u);

    // Half-way: the new speed goes on from the position reached.
    cursor.cambiarVelocidad(0.5f);
    reloj.avanzar(1000);
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getPosicion(), 1500u);

    // Through the event's frame: it is handed over with the speed as its weight.
    const std::uint32_t hastaEvento = golpe() + 1600 - cursor.getPosicion();
    reloj.avanzar(static_cast<std::int32_t>(hastaEvento * 2));
    ASSERT_TRUE(frame());
    bool visto = false;
    for (const EventoTurno& e : sim.eventos) {
        EXPECT_FLOAT_EQ(e.peso(), 0.5f);
        visto = visto || e.tipo() == kTipoEvento;
    }
    EXPECT_TRUE(visto);

    cursor.cambiarVelocidad(5.0f);
    EXPECT_FLOAT_EQ(cursor.getVelocidad(), 1.0f);
    cursor.cambiarVelocidad(0.0f);
    EXPECT_FLOAT_EQ(cursor.getVelocidad(), ReplayCursor::VELOCIDAD_MINIMA);
}

TEST_F(ReplayCursorTest, AShotThatEndsGoesOnToTheNextAndTheLastPauses) {
    cursor.iniciarTiro(3);
    const std::uint32_t largo = cursor.duracionTiro();
    ASSERT_GT(largo, 3000u);
    reloj.avanzar(static_cast<std::int32_t>(largo + 10));
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getIndiceTiro(), 3);
    EXPECT_EQ(cursor.getPosicion(), 0u);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);

    reloj.avanzar(500);
    ASSERT_TRUE(frame());
    const std::uint32_t antes = cursor.getPosicion();
    EXPECT_EQ(antes, 500u);
    reloj.avanzar(static_cast<std::int32_t>(largo));
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);
    EXPECT_EQ(cursor.getIndiceTiro(), 3);
    EXPECT_EQ(cursor.getPosicion(), antes) << "paused at the end with the position it had";
}

TEST_F(ReplayCursorTest, DeletingAShotMovesToTheOneThatTakesItsPlace) {
    cursor.iniciarTiro(4);
    cursor.setModo(ReplayCursor::PAUSADO);
    cursor.setPosicion(700);
    cursor.eliminarTiro(2);
    EXPECT_EQ(replay.replay->getNumTiros(), 3);
    EXPECT_EQ(cursor.getIndiceTiro(), 1);
    EXPECT_EQ(cursor.getPosicion(), 0u);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);
    ASSERT_TRUE(frame());
    EXPECT_EQ(sim.tacoActual, replay.replay->getElementoTiro(1));
    EXPECT_EQ(replay.replay->getTiro(1)->indiceTaco, 2) << "the former third shot";

    // Out of range: nothing.
    cursor.eliminarTiro(0);
    cursor.eliminarTiro(4);
    EXPECT_EQ(replay.replay->getNumTiros(), 3);

    // The last of several while playing it: the one before, playing from 0.
    cursor.iniciarTiro(3);
    cursor.eliminarTiro(3);
    EXPECT_EQ(cursor.getIndiceTiro(), 1);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);
}

TEST_F(ReplayCursorTest, DeletingTheOnlyShotLeavesNothingToShow) {
    ReplayDeTiros uno(1);
    cursor.apuntarA(uno.replay);
    cursor.eliminarTiro(1);
    EXPECT_EQ(uno.replay->getNumTiros(), 0);
    EXPECT_FALSE(frame());
}

TEST_F(ReplayCursorTest, AfterATrimTheNextFrameShowsTheLastShotFromItsStart) {
    cursor.iniciarTiro(4);
    reloj.avanzar(800);
    ASSERT_TRUE(frame());
    ASSERT_EQ(cursor.getPosicion(), 800u);
    replay.replay->eliminarTiro(3);
    replay.replay->eliminarTiro(2);
    ASSERT_TRUE(frame());
    EXPECT_EQ(cursor.getIndiceTiro(), 1);
    EXPECT_EQ(sim.tacoActual, replay.replay->getElementoTiro(1));
    EXPECT_EQ(cursor.getPosicion(), 0u);
}

TEST_F(ReplayCursorTest, FramesNameTheReplaysSidesAsProfilesThatOutliveAReload) {
    ASSERT_TRUE(frame());
    ASSERT_EQ(sim.jugadores.size(), 2u);
    const Jugador* ana = sim.jugadores[0];
    Jugador* azul = sim.jugadores[1];
    EXPECT_TRUE(ana->esJugadorIndividual());
    EXPECT_EQ(ana->getNickname(), "Ana");
    EXPECT_EQ(ana->getSurname(), "Ana Surname");
    EXPECT_EQ(ana->getNationality(), "es");
    ASSERT_FALSE(azul->esJugadorIndividual());
    EXPECT_TRUE(azul->getMarcaEquipo());
    ASSERT_EQ(azul->getNumMiembros(), 2);
    EXPECT_EQ(azul->getMiembro(1)->getNickname(), "Mar");
    EXPECT_EQ(azul->getNationality(), "uk");

    ASSERT_TRUE(frame());
    EXPECT_EQ(sim.jugadores, (std::vector<Jugador*>{const_cast<Jugador*>(ana), azul}));

    // Releasing the sides (as a reload does) leaves the profiles a frame still holds readable.
    replay.replay->liberar();
    EXPECT_EQ(ana->getNickname(), "Ana");
    EXPECT_EQ(azul->getMiembro(0)->getNickname(), "Lui");
    EXPECT_TRUE(replay.replay->perfilesCompetidores().empty());
}

}  // namespace
