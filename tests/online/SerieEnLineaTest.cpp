// The series of games of an online session against the game-server stand-in: the result of
// every counted game and the series' close go to the server with their layouts, a watching
// client sends neither, and the messages the session kept early for a game become that game's
// own when it begins; the match's store is empty after the series.
#include "online/PartidaEnLinea.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

class SerieEnLineaTest : public PartidaEnLineaPrueba {
protected:
    // The series on the Model thread with a view that acknowledges every hand-over, reads
    // the frames and wakes the match; `enJuego` runs on the view's thread whenever a game is
    // played (state 5 with the game started). Returns the states acknowledged.
    std::vector<EstadoJuego> jugarSerie(const std::function<void(PartidaBillar&)>& enJuego,
                                        std::shared_ptr<ByteVector> estadoRecibido = nullptr) {
        std::vector<EstadoJuego> acuses;
        {
            HiloRepetido vista(
                [&, saltado = false]() mutable {
                    static const std::set<EstadoJuego> confirmables = {10, 12, 14};
                    const EstadoJuego e = juego_.getEstado();
                    if (confirmables.count(e) && !juego_.senalVista.estaActivo()) {
                        acuses.push_back(e);
                        juego_.confirmarEstado();
                    }
                    const std::shared_ptr<PartidaBillar> p = juego_.getPartida();
                    if (!p || e != estadoJuego::JUGANDO || p->getFaseTurno() < faseTurno::INICIADA) return;
                    frameVista();
                    saltarMuestraTiro(*p, saltado);
                    enJuego(*p);
                    if (!p->senalVista.estaActivo()) juego_.despertarPartida();
                },
                2ms);
            HiloAcotado modelo(
                [&] {
                    if (estadoRecibido)
                        juego_.ejecutarSesionPartidas(estadoRecibido);
                    else
                        juego_.ejecutarSesionPartidas();
                },
                [&] { juego_.abortar(); });
            EXPECT_TRUE(modelo.termina(300s));
        }
        return acuses;
    }

    // Everything the client sent of the types the series sends.
    std::vector<MensajeServidor> mensajesSerie() {
        std::vector<MensajeServidor> r;
        while (auto m = servidor->esperarMensaje(1s))
            if (m->tipo() == 20 || m->tipo() == 21) r.push_back(*m);
        return r;
    }

    static bool ceros(const MensajeServidor& m, std::size_t desde, std::size_t hasta) {
        for (std::size_t i = desde; i <= hasta; ++i)
            if (m.bytes[i] != 0) return false;
        return true;
    }
};

TEST_F(SerieEnLineaTest, EveryConcededGameIsReportedAndTheSeriesClosesWithTheMatchNumber) {
    const TempDir replays;
    juego_.carpetaReplays = replays.path().wstring();
    juego_.recordReplay.store(true);
    juego_.autoSaveReplay.store(true);
    arrancarLector();
    // The local player concedes every game as soon as it can act.
    const std::vector<EstadoJuego> acuses = jugarSerie([&](PartidaBillar& p) {
        if (p.detenida.load() == 0) juego_.terminarPartida(3, true);
    });
    EXPECT_FALSE(acuses.empty());
    EXPECT_EQ(acuses.back(), estadoJuego::FIN_SERIE);
    const std::int32_t juegos = juego_.getResultado()->getNumPartidas();
    ASSERT_GT(juegos, 0);

    const std::vector<MensajeServidor> mensajes = mensajesSerie();
    // One result per game played (a concession that comes before the game has really begun
    // ends a game the match result does not record, and that game is played again), then the
    // close.
    ASSERT_GE(mensajes.size(), static_cast<std::size_t>(juegos) + 1);
    std::uint64_t anteriores = 0;
    for (std::size_t k = 0; k + 1 < mensajes.size(); ++k) {
        const MensajeServidor& m = mensajes[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(m.tipo(), 20);
        // The results so far, this game's index, no shot, the match number, then zeros.
        EXPECT_GE(m.leer(4, 4), anteriores);
        anteriores = m.leer(4, 4);
        EXPECT_LE(m.indiceJuego(), anteriores);
        EXPECT_EQ(m.numeroTiro(), -1);
        EXPECT_EQ(m.numeroPartida(), NUMERO_PARTIDA);
        EXPECT_EQ(m.reservado(), 0);
        EXPECT_TRUE(ceros(m, 93, 124));
    }
    const MensajeServidor& ultimo = mensajes[mensajes.size() - 2];
    EXPECT_EQ(ultimo.leer(4, 4), static_cast<std::uint64_t>(juegos));
    EXPECT_EQ(ultimo.indiceJuego(), juegos - 1);
    // The conceding side lost the last game: the winner field names the other side.
    EXPECT_EQ(ultimo.leer(8, 4), 1u);
    const MensajeServidor& cierre = mensajes.back();
    EXPECT_EQ(cierre.tipo(), 21);
    EXPECT_EQ(cierre.indiceJuego(), 0xFF);
    EXPECT_EQ(cierre.numeroTiro(), -1);
    EXPECT_EQ(cierre.numeroPartida(), NUMERO_PARTIDA);
    EXPECT_EQ(cierre.reservado(), 0);
    EXPECT_TRUE(ceros(cierre, 4, 124));

    // The whole series went into one replay, saved once.
    const auto archivos = std::distance(std::filesystem::directory_iterator(replays.path()),
                                        std::filesystem::directory_iterator());
    EXPECT_EQ(archivos, 1);

    std::lock_guard<std::mutex> g(juego_.cerrojoPendientes);
    EXPECT_EQ(juego_.accionesPendientes.count(static_cast<std::uint16_t>(NUMERO_PARTIDA)), 0u);
}

TEST_F(SerieEnLineaTest, AMatchTheHandicapDecidesPlaysNoGameAndClosesOnce) {
    // The local player's handicap is worth more games than the match needs.
    juego_.jugadores[0]->setVentaja(100);
    const TempDir replays;
    juego_.carpetaReplays = replays.path().wstring();
    juego_.recordReplay.store(true);
    juego_.autoSaveReplay.store(true);
    arrancarLector();
    bool jugado = false;
    const std::vector<EstadoJuego> acuses = jugarSerie([&](PartidaBillar&) { jugado = true; });

    EXPECT_FALSE(jugado);
    // Straight to the end of the series: no game's hand-overs, only the series' end.
    EXPECT_EQ(acuses, (std::vector<EstadoJuego>{estadoJuego::FIN_SERIE}));
    ASSERT_TRUE(juego_.getResultado());
    EXPECT_TRUE(juego_.getResultado()->estaTerminado());
    EXPECT_FALSE(juego_.getPartida());
    // No game recorded, so no replay file.
    EXPECT_TRUE(std::filesystem::is_empty(replays.path()));

    // One close with the match number, no result.
    const std::vector<MensajeServidor> mensajes = mensajesSerie();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].tipo(), 21);
    EXPECT_EQ(mensajes[0].indiceJuego(), 0xFF);
    EXPECT_EQ(mensajes[0].numeroTiro(), -1);
    EXPECT_EQ(mensajes[0].numeroPartida(), NUMERO_PARTIDA);
    EXPECT_EQ(mensajes[0].reservado(), 0);
    EXPECT_TRUE(ceros(mensajes[0], 4, 124));
}

TEST_F(SerieEnLineaTest, AWatchingClientSendsNoResultAndNoClose) {
    arrancarLector();
    // The local user watches: another remote player takes its side.
    Jugador* otro = nullptr;
    juego_.cargarTacosJugador(registroJugador(1300), otro, 0, true);
    ASSERT_TRUE(otro);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoCompetidores);
        juego_.jugadores[0] = otro;
    }
    // Every game is ended from outside, as the players' end would end it.
    jugarSerie([](PartidaBillar& p) {
        if (p.detenida.load() == 0) p.terminar(PartidaBillar::DatosFinPartida(3, 0));
    });
    EXPECT_GT(juego_.getResultado()->getNumPartidas(), 0);
    EXPECT_TRUE(mensajesSerie().empty());
}

// A game resumed from a received state (after the two clients' states differed) goes on from
// wherever it was, with whichever side was to shoot next; the side that broke it is the one the
// state names, and under alternate breaks the next game goes to the other side, as on the
// client that played the game through.
TEST_F(SerieEnLineaTest, AGameResumedFromAReceivedStateKeepsItsBreakerForTheNextBreak) {
    // Game 0 broken by the rival (side 1), this client (side 0) to shoot its sixth shot.
    ByteVector imagen;
    {
        auto origen = enJuego(1);
        {
            std::lock_guard<std::mutex> partida(origen->cerrojoPartida);
            ReglasBillar::ReglasEstadoData& e = *origen->getReglas().estado;
            e.ultimoSaque = 1;
            e.jugador = 0;
        }
        origen->numeroTiro.store(5);
        origen->construirEstado();
        imagen = origen->getEstadoLocal();
        std::lock_guard<std::recursive_mutex> g(juego_.cerrojoPartida);
        juego_.partida.reset();
    }
    ASSERT_EQ(juego_.datosPartido.politicaSaque, 0);
    arrancarLector();
    // Every game is conceded as soon as this client can act; the side to shoot first in the
    // first game that starts afresh is its breaker.
    std::int32_t reanudadaEn = -1, saqueSiguiente = -1;
    jugarSerie(
        [&](PartidaBillar& p) {
            if (reanudadaEn < 0) reanudadaEn = p.numeroTiro.load();
            if (saqueSiguiente < 0 && p.numeroTiro.load() == 0) saqueSiguiente = p.getTurnoActual().first;
            if (p.detenida.load() == 0) juego_.terminarPartida(3, true);
        },
        std::make_shared<ByteVector>(imagen));
    EXPECT_EQ(reanudadaEn, 5);
    EXPECT_EQ(saqueSiguiente, 0);
}

TEST_F(SerieEnLineaTest, WhatTheSessionKeptForAGameBecomesItsOwnWhenItBegins) {
    // Kept before the series: a shot of game 0 and a message before its turns; a message of
    // another match stays where it is.
    NetAccion tiro = NetAccion::deMatch(tipoNetAccion::ACCION_SHOT, 0, 4, NUMERO_PARTIDA);
    NetAccion propia = NetAccion::deMatch(tipoNetAccion::ACCION_TURN_OPTION, 0, NetAccion::NINGUNO, NUMERO_PARTIDA);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoPendientes);
        auto& deJuego = juego_.accionesPendientes[static_cast<std::uint16_t>(NUMERO_PARTIDA)].juegos[0];
        deJuego.porTiro[4].push_back(tiro);
        deJuego.propias.push_back(propia);
        juego_.accionesPendientes[static_cast<std::uint16_t>(NUMERO_PARTIDA + 1)].propias.push_back(tiro);
    }
    arrancarLector();
    std::size_t futurasAlEmpezar = 99;
    jugarSerie([&](PartidaBillar& p) {
        if (futurasAlEmpezar == 99 && p.indiceJuego == 0) futurasAlEmpezar = p.numAccionesFuturas();
        if (p.detenida.load() == 0) juego_.terminarPartida(3, true);
    });
    // Game 0 began holding the kept shot for shot 4 (its earlier list was applied before its
    // turns began).
    EXPECT_EQ(futurasAlEmpezar, 1u);
    std::lock_guard<std::mutex> g(juego_.cerrojoPendientes);
    EXPECT_EQ(juego_.accionesPendientes.count(static_cast<std::uint16_t>(NUMERO_PARTIDA)), 0u);
    EXPECT_EQ(juego_.accionesPendientes.count(static_cast<std::uint16_t>(NUMERO_PARTIDA + 1)), 1u);
}

}  // namespace
