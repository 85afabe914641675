// What a live match sends through the game-server stand-in, decoded by the stand-in's own code:
// a client logged in as player 1207 plays a match against remote player 1208, set up from room
// and match-start records the test lays out itself on the shipped pool table with the eight-ball
// rules; a controller thread drives the shot controls as the input thread does. The aim is
// throttled on the program clock's fake source; every message type is checked byte by byte; the
// rules' calls go once per shot; a failed write ends the match.
#include "foundation/EventoTurno.h"
#include "match/FlujoTls.h"
#include "match/JuegoBillar.h"
#include "match/NetAccion.h"
#include "match/NetConnectionManager.h"
#include "match/PartidaBillar.h"
#include "match/connection_error.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/Jugador.h"
#include "players/NetDatInitPartidoClient.h"
#include "rules/ReglasBillar.h"
#include "support/BytesRegistro.h"
#include "support/CatalogoTacos.h"
#include "support/ContenidoMesa.h"
#include "support/Esperas.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t LOCAL = 1207;
constexpr std::uint32_t RIVAL = 1208;
constexpr std::int16_t NUMERO_PARTIDA = 7;

// The hash exchange of the match start belongs to the start-up exchange; here both sides agree.
class JuegoSinHash : public JuegoBillar {
protected:
    bool intercambiarHashPartida() override { return true; }
};

// A player's record with one of the shipped cues (the stand-in's own layout of a room user).
DatosUsuarioSala registroJugador(std::uint32_t uid) {
    DatosUsuarioSala u;
    const std::vector<std::uint8_t> bytes = usuarioRemoto(uid);
    std::copy(bytes.begin(), bytes.end(), u.bytes.begin());
    u.setTexto(DatosUsuarioSala::NICKNAME, DatosUsuarioSala::ANCHO_NICKNAME, "p" + std::to_string(uid));
    u.bytes[DatosUsuarioSala::EN_SALA] = 1;
    return u;
}

// The message the stand-in expects: zeros, the type, the match's trailer.
MensajeServidor esperado(std::int32_t tipo, std::int16_t tiro) {
    MensajeServidor m = MensajeServidor::nuevo(tipo);
    m.ponerTrailer(0, tiro, NUMERO_PARTIDA);
    return m;
}

// Runs `controles` on a thread of its own, as the input thread calls the shot controls.
void enControlador(const std::function<void()>& controles) {
    std::thread hilo(controles);
    hilo.join();
}

class EnviosPartidaTest : public ::testing::Test {
protected:
    EnviosPartidaTest() : carpetaTrabajo_(contentDir() / "bin"), idioma_("en") {
        autoridad_ = carpeta_.write("autoridad.pem", certificadosPrueba().autoridadPem);
        juego_.carpetaPerfiles = carpeta_.path().wstring();
        juego_.ajustesConexion.autoridad = autoridad_;
        juego_.ajustesConexion.constanteCliente = constante();
        juego_.catalogoJugadores = &perfiles_;
        venue_ = ElementoJuego("Harbour Club", {});
        auto& cat = juego_.catalogosReplay;
        cat.escenarios = {&venue_};
        cat.mesas = {&contenidoPool().mesa};
        cat.tapetes = {&contenidoPool().tapete};
        cat.juegosBolas = {&bolas_};
        cat.reglas = {&reglas_};
        for (auto& p : catalogoTacos().porras) cat.porras.push_back(p.get());
        for (auto& f : catalogoTacos().flechas) cat.flechas.push_back(f.get());
    }
    ~EnviosPartidaTest() override {
        juego_.cerrarConexion();
        juego_.partida.reset();
    }

    // Room, log-in, players and match start, as the session does them; the reader runs with
    // the session's handler when `conLector`. Leaves the manager in state 5 with a live session
    // and the stand-in's end of the connection in `servidor`.
    void SetUp() override {
        juego_.estado.store(estadoJuego::CONECTANDO);
        DatosSalaJuego sala;
        ponerTexto(sala.bytes, 4, reglas_.getIdentificador(), 50);
        ponerTexto(sala.bytes, 54, contenidoPool().mesa.getIdentificador(), 50);
        ponerTexto(sala.bytes, 104, contenidoPool().tapete.getIdentificador(), 50);
        ponerTexto(sala.bytes, 154, contenidoPool().tapete.colours.front().getNombre(), 50);
        poner(sala.bytes, 204, 20, 2);
        ponerTexto(sala.bytes, 207, bolas_.getIdentificador(), 50);
        ponerTexto(sala.bytes, 309, "Harbour Club", 50);
        poner(sala.bytes, 359, 2, 2);  // sets a match
        poner(sala.bytes, 361, 3, 2);  // games a set
        ASSERT_EQ(juego_.parsearDatosSala(sala), 0);

        OnlineLaunchParams p;
        p.server = "127.0.0.1";
        p.port = servidor_.puerto();
        p.roomId = 5;
        p.playerId = LOCAL;
        p.userType = 0;
        auto intento = std::async(std::launch::async, [this, p] { return juego_.conectarYAutenticar(p); });
        auto conexion = servidor_.esperarConexion();
        ASSERT_TRUE(conexion);
        ASSERT_TRUE(conexion->esperarBytes(77));
        const DatosUsuarioSala local = registroJugador(LOCAL);
        ASSERT_TRUE(conexion->enviar(u32(0)));
        ASSERT_TRUE(conexion->enviar(std::vector<std::uint8_t>(local.bytes.begin(), local.bytes.end())));
        ASSERT_EQ(intento.wait_for(10s), std::future_status::ready);
        ASSERT_TRUE(intento.get());
        servidor = *conexion;
        Jugador* rival = nullptr;
        juego_.cargarTacosJugador(registroJugador(RIVAL), rival, 0, true);
        ASSERT_TRUE(rival);

        juego_.enLinea.store(1);
        NetDatInitPartidoClient inicio;
        inicio.equipos.resize(2);
        inicio.equipos[0].nombre = "local";
        inicio.equipos[0].usuarios = {local};
        inicio.equipos[1].nombre = "rival";
        inicio.equipos[1].usuarios = {registroJugador(RIVAL)};
        ASSERT_EQ(juego_.prepararPartidaOnline(inicio), 0);
        ASSERT_EQ(juego_.jugadores.size(), 2u);
        ASSERT_FALSE(juego_.jugadores[0]->isRemoto());
        ASSERT_TRUE(juego_.jugadores[1]->isRemoto());
        juego_.numeroPartidaActual = NUMERO_PARTIDA;
        juego_.sesionActiva.store(1);
    }

    // The reader of the session, with the session's handler (its idle call flushes parked
    // messages).
    void arrancarLector() {
        std::lock_guard<std::mutex> g(juego_.cerrojoConexion);
        juego_.netConnectionManager = std::make_shared<NetConnectionManager>(
            juego_.conexion, &juego_.cerrojoConexion, 30,
            [this](const std::optional<MessageData>& m, FlujoTls& f) { return juego_.procesarMensajeRed(m, f); });
    }

    // The match, started with side `saque` to break (0 this client, 1 the rival), aiming.
    std::shared_ptr<PartidaBillar> apuntando(std::int32_t saque = 0) {
        std::shared_ptr<Replay> replay;
        auto p = juego_.crearPartidaBillar(replay);
        p->setPruebaMemoria([] { return true; });
        p->comenzar(saque, 0);
        {
            std::lock_guard<std::recursive_mutex> g(juego_.cerrojoPartida);
            juego_.partida = p;
        }
        juego_.estado.store(estadoJuego::JUGANDO);
        p->faseTurno.store(faseTurno::APUNTANDO);
        // The turn starts: the manager's reaction to event 20 resets what it sent.
        juego_.onEventNoticed(EventoTurno(PartidaBillar::EV_INICIO_TURNO, 0));
        return p;
    }

    // The aim the local cue shows, as ACCION_AIM_UPDATE must carry it at shot `tiro`.
    MensajeServidor apunteEsperado(std::int16_t tiro) {
        Jugador* yo = juego_.jugadores[0];
        const std::shared_ptr<Taco> taco = yo->getTacoActual();
        MensajeServidor m = esperado(4, tiro);
        m.ponerDouble(4, taco->userElevation + taco->autoLift + taco->breakLift);
        m.ponerDouble(12, taco->tipOffsetX);
        m.ponerDouble(20, taco->tipOffsetY + taco->tipHeightCorrection);
        m.ponerDouble(28, taco->direction);
        m.ponerDouble(84, taco->strokePosition);
        m.poner(104, 2, static_cast<std::uint64_t>(yo->getIndiceTaco() + 1));
        return m;
    }

    // Turns the local cue by `grados` on the controller thread, sending the aim.
    void girar(float grados) {
        enControlador([&] { juego_.moverTaco(grados, true, false); });
    }

    // Makes every later write on the client's stream fail while the socket stays open.
    void romperEscritura() {
        std::lock_guard<std::mutex> g(juego_.cerrojoConexion);
        juego_.conexion->lowest_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_send);
    }

    // Nothing more arrives at the stand-in for a while.
    bool silencio() { return !servidor->esperarMensaje(300ms); }

    TempDir carpeta_;
    WorkFolderScope carpetaTrabajo_;
    IdiomaActual idioma_;
    std::filesystem::path autoridad_;
    ElementoJuego venue_;
    RackBolas bolas_ = contenidoPool().bolas;
    Reglas8BallPrueba reglas_;
    ListaCatalogo<Jugador> perfiles_;
    ServidorJuegoPrueba servidor_;
    JuegoSinHash juego_;
    std::optional<ConexionPrueba> servidor;
};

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
