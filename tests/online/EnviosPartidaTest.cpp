// What a live match sends through the game-server stand-in, decoded by the stand-in's own code:
// a client logged in as player 1207 plays a match against remote player 1208, set up from room
// and match-start records the test lays out itself on the shipped pool table with the eight-ball
// rules; a controller thread drives the shot controls as the input thread does. The aim is
// throttled on the program clock's fake source; every message type is checked byte by byte; the
// rules' calls go once per shot; a failed write ends the match.
#include "online/PartidaEnLinea.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

class EnviosPartidaTest : public PartidaEnLineaPrueba {};

}  // namespace

TEST_F(EnviosPartidaTest, AimChangesWithin200MsParkTheLatestWhichTheReaderSendsAloneOnceDue) {
    RelojFalso reloj(10000);
    auto p = apuntando();
    arrancarLector();

    girar(1.0f);  // the first change goes at once
    auto m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, apunteEsperado(0).bytes);

    for (int ms : {10050, 10100, 10150}) {
        reloj.fijar(ms);
        girar(1.0f);
    }
    const MensajeServidor tercero = apunteEsperado(0);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
        ASSERT_EQ(juego_.envioDiferido.size(), 1u);
        EXPECT_EQ(juego_.envioDiferido[0].vence, 10200u);
    }
    reloj.fijar(10199);
    EXPECT_TRUE(silencio()) << "nothing goes before the due time, whatever the idle calls";
    reloj.fijar(10200);
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, tercero.bytes);
    EXPECT_TRUE(silencio());

    // A ball position resets the interval: an aim change 100 ms after it waits until 200 ms after it.
    reloj.fijar(20000);
    enControlador([&] { juego_.enviarPosicionBola(0); });
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tipo(), 6);
    reloj.fijar(20100);
    girar(2.0f);
    const MensajeServidor tras = apunteEsperado(0);
    reloj.fijar(20199);
    EXPECT_TRUE(silencio());
    reloj.fijar(20200);
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, tras.bytes);
}

TEST_F(EnviosPartidaTest, AnAimChangeAfterTheIntervalGoesAtOnceAndDropsTheParkedOne) {
    RelojFalso reloj(10000);
    auto p = apuntando();
    girar(1.0f);
    ASSERT_TRUE(servidor->esperarMensaje());
    reloj.fijar(10050);
    girar(1.0f);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
        ASSERT_EQ(juego_.envioDiferido.size(), 1u);
        EXPECT_EQ(juego_.envioDiferido[0].vence, 10200u);
    }
    reloj.fijar(10250);
    girar(1.0f);
    auto m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, apunteEsperado(0).bytes);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
        EXPECT_TRUE(juego_.envioDiferido.empty());
    }
    // The reader's idle call has nothing to send.
    reloj.fijar(10600);
    juego_.procesarMensajeRed(std::nullopt, *juego_.conexion);
    EXPECT_TRUE(silencio());

    // A parked update of an earlier shot stays unsent once the match is at the next shot.
    reloj.fijar(10300);
    girar(1.0f);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
        ASSERT_EQ(juego_.envioDiferido.size(), 1u);
    }
    p->numeroTiro.store(1);
    reloj.fijar(11000);
    juego_.procesarMensajeRed(std::nullopt, *juego_.conexion);
    EXPECT_TRUE(silencio());
    // Events 5 and 9 drop parked messages of earlier shots.
    juego_.onEventNoticed(EventoTurno(9, 0));
    std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
    EXPECT_TRUE(juego_.envioDiferido.empty());
}

TEST_F(EnviosPartidaTest, NoAimGoesInTheRivalsTurnNorOutsideAimingAndStroke) {
    RelojFalso reloj(10000);
    auto p = apuntando(1);
    ASSERT_TRUE(p->getJugadorActual()->isRemoto());
    enControlador([&] {
        juego_.enviarApunte();
        juego_.enviarPosicionBola(0);
        juego_.enviarOpcionTurno(3, 1);
        juego_.enviarEleccionReglas(3);
        juego_.enviarRespuestaReglas(2);
    });
    EXPECT_TRUE(silencio());

    auto local = apuntando(0);
    // The controls refuse numbers that are not finite before the cue changes.
    enControlador([&] {
        juego_.moverTaco(std::numeric_limits<float>::quiet_NaN(), true, false);
        juego_.ajustarElevacionTaco(std::numeric_limits<float>::infinity());
    });
    EXPECT_TRUE(silencio());
    for (FaseTurno fase : {faseTurno::TURNO_INICIADO, faseTurno::TIRO_EN_CURSO, faseTurno::TURNO_TERMINADO,
                           faseTurno::COLOCACION, faseTurno::VISTA_LIBRE}) {
        local->faseTurno.store(fase);
        enControlador([&] { juego_.enviarApunte(); });
    }
    EXPECT_TRUE(silencio());
    for (FaseTurno fase : {faseTurno::APUNTANDO, faseTurno::GOLPE}) {
        reloj.avanzar(1000);
        local->faseTurno.store(fase);
        enControlador([&] { juego_.enviarApunte(); });
        EXPECT_TRUE(servidor->esperarMensaje()) << fase;
    }
}

TEST_F(EnviosPartidaTest, EachMessageTypeCarriesItsFieldsItsTrailerAndZerosElsewhere) {
    RelojFalso reloj(10000);
    auto p = apuntando();
    p->numeroTiro.store(3);
    Jugador* yo = juego_.jugadores[0];
    const std::shared_ptr<Taco> taco = yo->getTacoActual();

    // The aim with every field set.
    {
        std::lock_guard<std::mutex> g(p->cerrojoTurno);
        taco->userElevation = 12.5;
        taco->autoLift = 1.25;
        taco->breakLift = 0.5;
        taco->tipOffsetX = 0.004;
        taco->tipOffsetY = -0.003;
        taco->tipHeightCorrection = 0.001;
        taco->strokePosition = -0.07;
    }
    girar(10.0f);
    auto m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    MensajeServidor aim = esperado(4, 3);
    aim.ponerDouble(4, 12.5 + 1.25 + 0.5);
    aim.ponerDouble(12, 0.004);
    aim.ponerDouble(20, -0.003 + 0.001);
    aim.ponerDouble(28, taco->direction);
    aim.ponerDouble(84, -0.07);
    aim.poner(104, 2, static_cast<std::uint64_t>(yo->getIndiceTaco() + 1));
    EXPECT_EQ(m->bytes, aim.bytes);

    // Ball position: index and the three coordinates of the shared set.
    reloj.avanzar(1000);
    Vector3d pos;
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoBolas);
        pos = juego_.bolas->balls[2].position;
    }
    enControlador([&] { juego_.enviarPosicionBola(2); });
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    MensajeServidor bola = esperado(6, 3);
    bola.poner(4, 4, 2);
    bola.ponerDouble(8, pos.x);
    bola.ponerDouble(16, pos.y);
    bola.ponerDouble(24, pos.z);
    EXPECT_EQ(m->bytes, bola.bytes);

    // Turn option (key, 1); cue choice; the rules' called pocket and ball.
    enControlador([&] {
        juego_.enviarOpcionTurno(0x01020304, 1);
        juego_.seleccionarTaco(1);
        juego_.enviarRespuestaReglas(-1);
        juego_.enviarEleccionReglas(0x0A0B0C0D);
    });
    const auto mensajes = servidor->esperarMensajes(4);
    ASSERT_EQ(mensajes.size(), 4u);
    MensajeServidor opcion = esperado(8, 3);
    opcion.poner(4, 4, 0x01020304);
    opcion.poner(8, 1, 1);
    EXPECT_EQ(mensajes[0].bytes, opcion.bytes);
    MensajeServidor tacoElegido = esperado(7, 3);
    tacoElegido.poner(4, 2, 1);
    EXPECT_EQ(mensajes[1].bytes, tacoElegido.bytes);
    MensajeServidor respuesta = esperado(9, 3);
    respuesta.poner(4, 4, 0xFFFFFFFFu);
    EXPECT_EQ(mensajes[2].bytes, respuesta.bytes);
    MensajeServidor eleccion = esperado(10, 3);
    eleccion.poner(4, 4, 0x0A0B0C0D);
    EXPECT_EQ(mensajes[3].bytes, eleccion.bytes);

    // The absent-player notice: event 13 with -1 as its second value and a non-zero third.
    EventoTurno ausente(PartidaBillar::EV_JUGADOR_AUSENTE, 0);
    ausente.escribir<std::int32_t>(16, static_cast<std::int32_t>(RIVAL));
    ausente.escribir<float>(28, -1.0f);
    ausente.escribir<std::int16_t>(32, 1);
    juego_.onEventNoticed(ausente);
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    MensajeServidor aviso = MensajeServidor::nuevo(50);
    aviso.poner(4, 4, RIVAL);
    EXPECT_EQ(m->bytes, aviso.bytes);
    // Without the -1 or without the flag it is no notice.
    EventoTurno otro = ausente;
    otro.escribir<float>(28, 0.0f);
    juego_.onEventNoticed(otro);
    otro = ausente;
    otro.escribir<std::int16_t>(32, 0);
    juego_.onEventNoticed(otro);
    EXPECT_TRUE(silencio());

    // Online, a break shot cannot be conceded before a game is recorded.
    EXPECT_FALSE(juego_.puedeTerminarPartida());

    // The end of the match: reason and side; while a shot runs, the next shot's number.
    p->faseTurno.store(faseTurno::TIRO_EN_CURSO);
    ASSERT_TRUE(juego_.terminarPartida(5, true));
    m = servidor->esperarMensaje();
    ASSERT_TRUE(m);
    MensajeServidor fin = esperado(17, 4);
    fin.poner(4, 4, 5);
    fin.poner(8, 2, 0);
    EXPECT_EQ(m->bytes, fin.bytes);
    EXPECT_EQ(p->getFinPartida().motivo, 5);
    EXPECT_EQ(servidor->bytesPendientes(), 0u);
}

TEST_F(EnviosPartidaTest, TheRulesCallsGoOncePerShotAndAgainWhenATurnStarts) {
    auto p = apuntando();
    enControlador([&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(juego_.nominarTronera(3));
            juego_.enviarEleccionReglas(5);
        }
    });
    auto mensajes = servidor->esperarMensajes(2);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].tipo(), 9);
    EXPECT_EQ(mensajes[0].leer(4, 4), 3u);
    EXPECT_EQ(mensajes[1].tipo(), 10);
    EXPECT_EQ(mensajes[1].leer(4, 4), 5u);
    EXPECT_TRUE(silencio());

    // Another value, or the next shot, goes again.
    enControlador([&] { juego_.enviarEleccionReglas(6); });
    p->numeroTiro.store(1);
    enControlador([&] { juego_.enviarEleccionReglas(6); });
    mensajes = servidor->esperarMensajes(2);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].numeroTiro(), 0);
    EXPECT_EQ(mensajes[1].numeroTiro(), 1);

    // A new turn resends the rules' calls, once.
    std::int32_t bola = -1, tronera = -1;
    {
        std::lock_guard<std::mutex> g(p->cerrojoPartida);
        bola = p->getReglas().getBolaNominada();
        tronera = p->getReglas().getTroneraNominada();
    }
    ASSERT_EQ(tronera, 3);
    juego_.onEventNoticed(EventoTurno(PartidaBillar::EV_INICIO_TURNO, 0));
    std::vector<std::int32_t> tipos;
    for (const auto& m : servidor->esperarMensajes(bola != -1 ? 2 : 1)) tipos.push_back(m.tipo());
    const std::vector<std::int32_t> enviados = bola != -1 ? std::vector<std::int32_t>{10, 9} : std::vector<std::int32_t>{9};
    EXPECT_EQ(tipos, enviados);
    enControlador([&] { juego_.enviarRespuestaReglas(3); });
    EXPECT_TRUE(silencio());
}

TEST_F(EnviosPartidaTest, AFailedWriteEndsTheMatchWithTheSystemErrorsText) {
    auto p = apuntando();
    romperEscritura();
    enControlador([&] { juego_.enviarEleccionReglas(5); });
    EXPECT_EQ(p->getFinPartida().motivo, PartidaBillar::ABORTO_CONEXION);
    EXPECT_TRUE(std::regex_match(p->getFinPartida().texto, std::regex(R"(\(\d+\) .+)"))) << p->getFinPartida().texto;
    // The match closed the stream: later sends write nothing and raise nothing.
    EXPECT_FALSE(juego_.conexion->lowest_layer().is_open());
    EXPECT_NO_THROW(juego_.enviarAccion(NetAccion::deSesion(tipoNetAccion::ACCION_CHAT)));
}

TEST_F(EnviosPartidaTest, AFailedWriteWithoutAMatchClosesTheStream) {
    romperEscritura();
    EXPECT_NO_THROW(juego_.enviarAccion(NetAccion::deSesion(tipoNetAccion::ACCION_CHAT)));
    EXPECT_FALSE(juego_.conexion->lowest_layer().is_open());
}

TEST_F(EnviosPartidaTest, AFailedChatWriteWithoutAMatchClosesTheStream) {
    juego_.estado.store(estadoJuego::JUGANDO);
    romperEscritura();
    EXPECT_FALSE(juego_.enviarDatosChat("hola"));
    EXPECT_FALSE(juego_.conexion->lowest_layer().is_open());
}

TEST_F(EnviosPartidaTest, AChatWriteThatFailsEndsTheMatch) {
    auto p = apuntando();
    romperEscritura();
    EXPECT_FALSE(juego_.enviarDatosChat("hola"));
    EXPECT_EQ(p->getFinPartida().motivo, PartidaBillar::ABORTO_CONEXION);
    EXPECT_TRUE(std::regex_match(p->getFinPartida().texto, std::regex(R"(\(\d+\) .+)"))) << p->getFinPartida().texto;
}

TEST_F(EnviosPartidaTest, AParkedUpdateWhoseWriteFailsRaisesAConnectionErrorOnTheReader) {
    RelojFalso reloj(10000);
    auto p = apuntando();
    girar(1.0f);
    ASSERT_TRUE(servidor->esperarMensaje());
    reloj.fijar(10050);
    girar(1.0f);
    romperEscritura();
    reloj.fijar(10200);
    try {
        juego_.procesarMensajeRed(std::nullopt, *juego_.conexion);
        ADD_FAILURE() << "no error";
    } catch (const connection_error& e) {
        EXPECT_EQ(std::string(e.what()), "Connection error: " + juego_.textosMisc.getText(27) + " (8)");
    }

    // The reader ends on it.
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoDiferido);
        juego_.envioDiferido.push_back({10200, NetAccion::deMatch(tipoNetAccion::ACCION_AIM_UPDATE, 0, 0, NUMERO_PARTIDA)});
    }
    arrancarLector();
    EXPECT_TRUE(esperarQue([&] { return juego_.netConnectionManager->lectorTerminado(); }));
}
