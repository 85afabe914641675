// The offline program's assembly in this process, its parts made as its entry makes them (not
// started): the venue a room names hears every match its match manager makes (the shot clocks'
// time-outs and extensions, the turn changes), as the renderer drains the venue's queue; the
// menu-music level the options' slider sets reaches the playing menu track and the next ones;
// and the process-wide cue-strike table is there, zeroed, before any strike.
#include "programa/Programas.h"

#include "content/Escenario.h"
#include "foundation/EventoTurno.h"
#include "foundation/TextUtils.h"
#include "match/EstadoJuego.h"
#include "match/JuegoBillar.h"
#include "match/MatchTimeout.h"
#include "match/PartidaBillar.h"
#include "physics/MedicionGolpe.h"
#include "sound/ControlSonido.h"
#include "sound/EventoSonido.h"
#include "support/Esperas.h"
#include "support/PartidaPrueba.h"
#include "support/SalaPrueba.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>

#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace cuevora::test;

constexpr std::int32_t EVENTO_TIEMPO_AGOTADO = 9;
constexpr std::int32_t EVENTO_PRORROGA = 10;
constexpr std::int32_t EVENTO_FIN_TURNO = 20;

TEST(ProgramaOffline, TheVenueOfTheRoomHearsTheShotClocksAndTheTurnsOfEveryMatch) {
    PiezasPrograma piezas = piezasProgramaOffline();
    MesaDePartida<> mesa;  // the shipped pool content, the eight-ball rules, two players
    Escenario sala(L"..\\data\\locations\\harbour_club\\harbour_club.esc");
    std::unique_ptr<JuegoBillar> juego = piezas.crearJuego(std::nullopt);
    ASSERT_NE(juego, nullptr);

    // The room as the set-up hands it over names the venue; the match is made from it.
    ContenidoMesa& contenido = contenidoPool();
    juego->catalogosReplay.escenarios = {&sala};
    juego->catalogosReplay.mesas = {&contenido.mesa};
    juego->catalogosReplay.tapetes = {&contenido.tapete};
    juego->catalogosReplay.juegosBolas = {&mesa.bolas};
    juego->catalogosReplay.reglas = {&mesa.reglas};
    ASSERT_NE(contenido.tapete.colorActual(), nullptr);
    juego->estado.store(estadoJuego::INACTIVO);
    ASSERT_EQ(juego->parsearDatosSala(salaConContenido({mesa.reglas.getIdentificador(), contenido.mesa.getIdentificador(),
                                                        contenido.tapete.getIdentificador(),
                                                        contenido.tapete.colorActual()->name,
                                                        mesa.bolas.getIdentificador(), sala.getIdentificador()})),
              0);
    ASSERT_EQ(juego->escenario, &sala);
    juego->jugadores = mesa.competidores;
    juego->resultado = mesa.resultado;

    for (int vez = 0; vez < 2; ++vez) {
        std::shared_ptr<Replay> sinReplay;
        std::shared_ptr<PartidaBillar> partida = juego->crearPartidaBillar(sinReplay);
        ASSERT_EQ(partida->getRelojes().size(), 2u);
        partida->getRelojes()[0]->notifyEvent(EventoTurno(EVENTO_PRORROGA, 0));
        partida->getRelojes()[1]->notifyEvent(EventoTurno(EVENTO_TIEMPO_AGOTADO, 0));
        partida->notifyEvent(EventoTurno(EVENTO_FIN_TURNO, 0));

        // What the renderer's frame hands to Escenario::procesarEvento.
        std::vector<std::int32_t> oidos;
        sala.processEvents([&](const EventoTurno& e) {
            oidos.push_back(e.tipo());
            sala.procesarEvento(e);
        });
        EXPECT_EQ(oidos, (std::vector<std::int32_t>{EVENTO_PRORROGA, EVENTO_TIEMPO_AGOTADO, EVENTO_FIN_TURNO}))
            << "match " << vez;
    }
}

float ganancia(const EventoSonido& e) {
    ALfloat g = -1.0f;
    alGetSourcef(e.source(), AL_GAIN, &g);
    return g;
}

TEST(ProgramaOffline, TheMenuMusicLevelReachesThePlayingTrackAndTheNextOnes) {
    PiezasPrograma piezas = piezasProgramaOffline();
    ASSERT_TRUE(piezas.crearControlSonido);
    std::array<float, NUM_VOLUMENES_SONIDO> volumenes;
    volumenes.fill(0.5f);
    std::unique_ptr<ControlSonido_interface> control = piezas.crearControlSonido(volumenes.data());
    auto* sonido = dynamic_cast<ControlSonido*>(control.get());
    ASSERT_NE(sonido, nullptr);
    EXPECT_FLOAT_EQ(control->menuMusicLevel(), 0.5f);

    control->startMenuMusic();
    std::shared_ptr<EventoSonido> pista;
    ASSERT_TRUE(esperarQue(
        [&] {
            std::lock_guard<std::mutex> lock(sonido->musicLock());
            pista = sonido->currentTrack;
            return pista != nullptr && sonido->runningFades() == 0;
        },
        std::chrono::seconds(30)));
    // A menu track plays at half its level times the menu-music volume.
    EXPECT_FLOAT_EQ(ganancia(*pista), 0.5f * 0.5f);

    // What the options' music slider sets through the renderer (Renderer::setSoundLevel).
    control->setMenuMusicLevel("", 0.2f);
    EXPECT_FLOAT_EQ(control->menuMusicLevel(), 0.2f);
    EXPECT_FLOAT_EQ(ganancia(*pista), 0.5f * 0.2f);
    std::shared_ptr<EventoSonido> siguiente;
    {
        std::lock_guard<std::mutex> lock(sonido->musicLock());
        siguiente = sonido->nextMenuTrack();
    }
    ASSERT_NE(siguiente, nullptr);
    EXPECT_FLOAT_EQ(ganancia(*siguiente), 0.5f * 0.2f);
    control->stopMenuMusic();
}

TEST(ProgramaOffline, TheCueStrikeTableHoldsItsPairsZeroedBeforeAnyStrike) {
    piezasProgramaOffline();
    ASSERT_EQ(cueStrikeTable.size(), 375u);
    static_assert(sizeof(PuntoAjusteGolpe) == 16, "two 64-bit values");
    for (const PuntoAjusteGolpe& p : cueStrikeTable) {
        EXPECT_EQ(p.tiempo, 0.0);
        EXPECT_EQ(p.velocidad, 0.0);
    }
}

}  // namespace
