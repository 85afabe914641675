// The online session run by the real model loop against the game-server stand-in, with a
// headless view that acknowledges every state handed over: a launched client from the log-in to
// the end of its session, the keep-alive of a room that takes 10 s to load, and the retry loop
// against a server that refuses every connection, with the web API's stand-in giving a new one.
#include "foundation/EventoTurno.h"
#include "match/ClienteWebApi.h"
#include "match/JuegoBillar.h"
#include "match/NetConnectionManager.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "support/BytesRegistro.h"
#include "support/ContenidoMesa.h"
#include "support/Esperas.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"
#include "support/SalaPrueba.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

// The manager with the series of a started match replaced by a note of it (the match start
// exchange belongs to the message handler); the retry loop reachable from the test.
class JuegoSesion : public JuegoBillar {
public:
    using JuegoBillar::JuegoBillar;
    using JuegoBillar::bucleSesionOnline;
    std::atomic<int> partidasJugadas{0};
    std::vector<std::int32_t> colaAlJugar;  // the reader's queue when the match started

    void jugarPartidasIniciadas() override {
        std::shared_ptr<NetConnectionManager> lector;
        {
            std::lock_guard<std::mutex> g(cerrojoConexion);
            lector = netConnectionManager;
        }
        if (lector)
            lector->descartarMensajes([this](const MessageData& m) {
                colaAlJugar.push_back(m.accion.tipo());
                return false;
            });
        ++partidasJugadas;
    }
};

// The view: acknowledges every state that waits for it (after `demora` for state 7) and notes it.
class VistaSesion {
public:
    explicit VistaSesion(JuegoBillar& j, std::chrono::milliseconds demora = 0ms)
        : juego_(j), demora_(demora), hilo_([this] { bucle(); }) {}
    ~VistaSesion() { parar(); }
    void parar() {
        if (!parar_.exchange(true)) hilo_.join();
    }
    std::vector<EstadoJuego> acuses() {
        std::lock_guard<std::mutex> g(cerrojo_);
        return acuses_;
    }

private:
    void bucle() {
        static const std::set<EstadoJuego> confirmables = {1, 3, 7, 9, 16};
        while (!parar_.load()) {
            const EstadoJuego e = juego_.getEstado();
            if (confirmables.count(e) && !juego_.senalVista.estaActivo()) {
                if (e == 7 && demora_ > 0ms) {
                    const auto hasta = std::chrono::steady_clock::now() + demora_;
                    while (!parar_.load() && std::chrono::steady_clock::now() < hasta) std::this_thread::sleep_for(5ms);
                }
                if (juego_.getEstado() == e && !juego_.senalVista.estaActivo()) {
                    juego_.confirmarEstado();
                    std::lock_guard<std::mutex> g(cerrojo_);
                    acuses_.push_back(e);
                }
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    JuegoBillar& juego_;
    std::chrono::milliseconds demora_;
    std::mutex cerrojo_;
    std::vector<EstadoJuego> acuses_;
    std::atomic<bool> parar_{false};
    std::thread hilo_;
};

class SesionOnlineTest : public ::testing::Test {
protected:
    SesionOnlineTest() : carpetaTrabajo_(contentDir() / "bin"), idioma_("en") {
        autoridad_ = carpeta_.write("autoridad.pem", certificadosPrueba().autoridadPem);
    }
    ~SesionOnlineTest() override {
        if (juego_) juego_->cerrarConexion();
    }

    OnlineLaunchParams parametros(std::uint16_t puerto) const {
        OnlineLaunchParams p;
        p.server = "127.0.0.1";
        p.port = puerto;
        p.roomId = 88412;
        p.playerId = 1207;
        p.userType = 0;
        p.password = "room pass";
        return p;
    }

    // A manager launched for `puerto`, on the test's content, its waits noted and not slept.
    void crearJuego(std::uint16_t puerto, bool lanzado = true) {
        juego_ = std::make_unique<JuegoSesion>(lanzado ? std::optional(parametros(puerto)) : std::nullopt);
        JuegoSesion& j = *juego_;
        j.carpetaPerfiles = carpeta_.path().wstring();
        j.ajustesConexion.autoridad = autoridad_;
        j.ajustesConexion.constanteCliente = constante();
        j.ajustesConexion.dormir = [this](std::chrono::milliseconds ms) {
            {
                std::lock_guard<std::mutex> g(cerrojoPausas_);
                pausas_.push_back(ms);
            }
            if (alDormir) alDormir();
        };
        auto& cat = j.catalogosReplay;
        cat.mesas = {&contenido_.mesa};
        cat.tapetes = {&contenido_.tapete};
        cat.juegosBolas = {&bolas_};
        cat.escenarios = {&sala_};
        cat.reglas = {&reglas_};
        for (const auto& p : catalogoTacos().porras) cat.porras.push_back(p.get());
        for (const auto& f : catalogoTacos().flechas) cat.flechas.push_back(f.get());
    }

    DatosSalaJuego registroSala() {
        DatosSalaJuego r = salaConContenido({reglas_.getIdentificador(), contenido_.mesa.getIdentificador(),
                                             contenido_.tapete.getIdentificador(), contenido_.tapete.colorActual()->name,
                                             bolas_.getIdentificador(), sala_.getIdentificador()});
        for (std::size_t i = 0; i < reglas_.opciones.size(); ++i)
            poner(r.bytes, 377 + 4 * i, static_cast<std::uint32_t>(reglas_.valoresOpciones[i]), 4);
        poner(r.bytes, DatosSalaJuego::INTERVALO_PING, 30, 4);
        return r;
    }

    // The server's side up to the room record: the log-in accepted, the local user (a player
    // with a cue), the room.
    bool hastaLaSala(ConexionPrueba& c) {
        return c.esperarBytes(77) && c.enviar(u32(0)) && c.enviar(usuarioRemoto(1207)) && c.enviar(registroSala().bytes);
    }
    // The user list: the local user's record first, then 11 and 21 with one player and two
    // spectators counted: 11 is a player and 21 a spectator by their place among the others.
    static std::vector<std::uint8_t> listaUsuarios() {
        std::vector<std::uint8_t> l = u32(1);
        for (std::uint8_t b : u32(2)) l.push_back(b);
        for (std::uint32_t uid : {1207u, 11u, 21u}) {
            const auto r = usuarioRemoto(uid);
            l.insert(l.end(), r.begin(), r.end());
        }
        return l;
    }

    void fijarSalida(std::int32_t motivo) {
        {
            std::lock_guard<std::mutex> g(juego_->cerrojoSalida);
            juego_->motivoSalida = motivo;
        }
        juego_->condicionSalida.notify_all();
    }
    std::size_t enCola() {
        std::shared_ptr<NetConnectionManager> lector;
        {
            std::lock_guard<std::mutex> g(juego_->cerrojoConexion);
            lector = juego_->netConnectionManager;
        }
        std::size_t n = 0;
        if (lector) lector->descartarMensajes([&](const MessageData&) {
                ++n;
                return false;
            });
        return n;
    }
    std::vector<std::chrono::milliseconds> pausas() {
        std::lock_guard<std::mutex> g(cerrojoPausas_);
        return pausas_;
    }

    TempDir carpeta_;
    WorkFolderScope carpetaTrabajo_;
    IdiomaActual idioma_;
    std::filesystem::path autoridad_;
    ContenidoMesa contenido_{"cloths/valdora_tournament.clt", "tables/pool_9ft/halvorsen_classic_9ft.mes",
                             "ballsets/pool_classic/pool_classic.bst"};
    RackBolas bolas_ = contenido_.bolas;
    ElementoJuego sala_{"Test Hall", {"pool"}};
    Reglas8BallPrueba reglas_;
    std::unique_ptr<JuegoSesion> juego_;
    std::function<void()> alDormir;
    std::mutex cerrojoPausas_;
    std::vector<std::chrono::milliseconds> pausas_;
};

std::vector<std::string> textosEstado(Oyente& oyente) {
    std::vector<std::string> r;
    std::lock_guard<std::mutex> g(oyente.cerrojo);
    for (const EventoTurno& e : oyente.eventos)
        if (e.tipo() == 32) r.push_back(e.texto());
    return r;
}

std::vector<std::int32_t> tipos(Oyente& oyente) {
    std::vector<std::int32_t> r;
    std::lock_guard<std::mutex> g(oyente.cerrojo);
    for (const EventoTurno& e : oyente.eventos) r.push_back(e.tipo());
    return r;
}

bool contiene(const std::vector<std::int32_t>& v, std::int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

TEST_F(SesionOnlineTest, ALaunchedClientJoinsItsRoomWaitsForAMatchAndLeaves) {
    ServidorJuegoPrueba servidor;
    crearJuego(servidor.puerto());
    Oyente oyente;
    juego_->addListener(&oyente);
    VistaSesion vista(*juego_);
    HiloAcotado modelo([&] { juego_->bucleModelo(); }, [&] { juego_->abortar(); });

    auto conexion = servidor.esperarConexion();
    ASSERT_TRUE(conexion);
    ASSERT_TRUE(hastaLaSala(*conexion));
    // The room is loaded (state 7), then the ready word.
    EXPECT_EQ(conexion->esperarBytes(4), std::optional(u32(0)));
    ASSERT_TRUE(conexion->enviar(listaUsuarios()));
    ASSERT_TRUE(esperarQue([&] { return juego_->sesionActiva.load() == 1; }));
    EXPECT_TRUE(contiene(tipos(oyente), 31));
    EXPECT_EQ(juego_->getEstado(), estadoJuego::CARGANDO);
    {
        std::lock_guard<std::recursive_mutex> g(juego_->cerrojoSala);
        EXPECT_EQ(juego_->jugadoresSala.size(), 2u);
        EXPECT_EQ(juego_->espectadoresSala.size(), 1u);
    }

    // Messages queued before the start: 22 always goes, 5, 47, 4 and 8 go for a new match (the
    // chat text, 23, is the session's own and never queued).
    for (std::int32_t tipo : {22, 5, 47, 4, 8, 23, 7}) ASSERT_TRUE(conexion->enviarMensaje(MensajeServidor::nuevo(tipo)));
    ASSERT_TRUE(esperarQue([&] { return enCola() == 6; }));
    fijarSalida(1);
    ASSERT_TRUE(esperarQue([&] { return juego_->partidasJugadas.load() == 1; }));
    EXPECT_EQ(juego_->colaAlJugar, (std::vector<std::int32_t>{7}));
    // Back in the room, waiting for the next start; then the room is left.
    ASSERT_TRUE(esperarQue([&] { return juego_->esperandoInicio.load() && juego_->getEstado() == 7; }));
    fijarSalida(4);
    ASSERT_TRUE(modelo.termina(20s));
    EXPECT_TRUE(conexion->esperarCierreCliente());
    vista.parar();
    juego_->removeListener(&oyente);

    EXPECT_EQ(juego_->getEstado(), estadoJuego::FIN_MODELO);
    EXPECT_EQ(juego_->getTextoError(), "");
    EXPECT_EQ(vista.acuses(), (std::vector<EstadoJuego>{7, 9, 16, 1}));
    const std::vector<std::string> textos = textosEstado(oyente);
    ASSERT_GE(textos.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(textos.begin(), textos.begin() + 4),
              (std::vector<std::string>{"Connecting to server...", "Receiving game room data...", "Loading game...", ""}));
    EXPECT_EQ(juego_->partidasJugadas.load(), 1);
    EXPECT_TRUE(pausas().empty());
}

TEST_F(SesionOnlineTest, ALongRoomLoadKeepsTheConnectionAliveAndTheListAligned) {
    ServidorJuegoPrueba servidor;
    crearJuego(servidor.puerto());
    juego_->ajustesConexion.dormir = nullptr;  // the real clock
    // About 10 s of loading (a little more, so that the third keep-alive is due well before its
    // end on a busy machine; a fourth would need 12 s).
    VistaSesion vista(*juego_, 11s);
    HiloAcotado modelo([&] { juego_->bucleModelo(); }, [&] { juego_->abortar(); });

    auto conexion = servidor.esperarConexion();
    ASSERT_TRUE(conexion);
    ASSERT_TRUE(hastaLaSala(*conexion));
    // Every keep-alive answered at once, until the ready word.
    std::vector<std::chrono::steady_clock::time_point> llegadas;
    for (;;) {
        const auto palabra = conexion->esperarBytes(4, 15s);
        ASSERT_TRUE(palabra);
        if (*palabra == u32(0)) break;
        ASSERT_EQ(*palabra, u32(16));
        llegadas.push_back(std::chrono::steady_clock::now());
        ASSERT_TRUE(conexion->enviar(u32(0)));
    }
    ASSERT_EQ(llegadas.size(), 3u);
    for (std::size_t i = 1; i < llegadas.size(); ++i) {
        const auto intervalo = llegadas[i] - llegadas[i - 1];
        EXPECT_GE(intervalo, 2900ms);
        EXPECT_LE(intervalo, 6000ms);
    }
    ASSERT_TRUE(conexion->enviar(listaUsuarios()));
    ASSERT_TRUE(esperarQue([&] { return juego_->sesionActiva.load() == 1; }, 10s));
    fijarSalida(4);
    ASSERT_TRUE(modelo.termina(20s));
    vista.parar();
    EXPECT_EQ(juego_->getTextoError(), "");
    EXPECT_EQ(vista.acuses(), (std::vector<EstadoJuego>{7, 16, 1}));
}

TEST_F(SesionOnlineTest, ASilentKeepAliveFailsTheLoadAsASetUpError) {
    ServidorJuegoPrueba servidor;
    crearJuego(servidor.puerto());
    juego_->ajustesConexion.dormir = nullptr;
    VistaSesion vista(*juego_, 9s);
    HiloAcotado modelo([&] { juego_->bucleModelo(); }, [&] { juego_->abortar(); });
    auto conexion = servidor.esperarConexion();
    ASSERT_TRUE(conexion);
    ASSERT_TRUE(hastaLaSala(*conexion));
    EXPECT_EQ(conexion->esperarBytes(4, 15s), std::optional(u32(16)));  // never answered
    ASSERT_TRUE(modelo.termina(30s));
    vista.parar();
    EXPECT_EQ(juego_->getTextoError(), "Connection error while loading game room.");
    EXPECT_EQ(vista.acuses(), (std::vector<EstadoJuego>{7, 3, 16, 1}));
}

TEST_F(SesionOnlineTest, TheRetryLoopSleepsThenAsksTheWebApiForTheServer) {
    // Nothing listens on the launch record's port.
    std::uint16_t cerrado = 0;
    {
        ServidorJuegoPrueba efimero;
        cerrado = efimero.puerto();
    }
    ServidorJuegoPrueba servidor;
    ServidorWebApiPrueba api;
    api.responder("gameRoom/getServer",
                  {200, "application/json", R"({"server": "127.0.0.1", "port": )" + std::to_string(servidor.puerto()) + "}"});
    crearJuego(cerrado, false);
    AjustesClienteWebApi ajustesApi;
    ajustesApi.host = api.host();
    ajustesApi.autoridadAdicional = autoridad_;
    juego_->ajustesWebApi = std::make_shared<AjustesClienteWebApi>(ajustesApi);
    VistaSesion vista(*juego_);
    HiloAcotado modelo([&] { juego_->bucleSesionOnline(parametros(cerrado)); }, [&] { juego_->abortar(); });

    // The fifth attempt reaches the server the web API named; it refuses the log-in.
    auto conexion = servidor.esperarConexion(0, 20s);
    ASSERT_TRUE(conexion);
    ASSERT_TRUE(conexion->esperarBytes(77));
    ASSERT_TRUE(conexion->enviar(u32(8)));
    ASSERT_TRUE(modelo.termina(20s));
    vista.parar();
    EXPECT_EQ(pausas(), (std::vector<std::chrono::milliseconds>(3, 3000ms)));
    EXPECT_EQ(api.peticiones().size(), 1u);
    EXPECT_EQ(juego_->getTextoError(), "Authentication failed.");
    EXPECT_EQ(vista.acuses(), (std::vector<EstadoJuego>{3}));
}

TEST_F(SesionOnlineTest, TheRetryLoopStopsOnAnApiErrorWithoutRetryOrWhenTheUserGivesUp) {
    std::uint16_t cerrado = 0;
    {
        ServidorJuegoPrueba efimero;
        cerrado = efimero.puerto();
    }
    // Counter 3: an error that allows a retry; counter 6: one that does not.
    {
        ServidorWebApiPrueba api;
        api.responder("gameRoom/getServer", {200, "application/json", R"({"error": "Busy", "retry": 1})"});
        crearJuego(cerrado, false);
        AjustesClienteWebApi ajustesApi;
        ajustesApi.host = api.host();
        ajustesApi.autoridadAdicional = autoridad_;
        juego_->ajustesWebApi = std::make_shared<AjustesClienteWebApi>(ajustesApi);
        alDormir = [&] {
            if (pausas().size() == 5)
                api.responder("gameRoom/getServer",
                              {200, "application/json", R"({"error": "The room is closed.", "retry": 0})"});
        };
        VistaSesion vista(*juego_);
        HiloAcotado modelo([&] { juego_->bucleSesionOnline(parametros(cerrado)); }, [&] { juego_->abortar(); });
        ASSERT_TRUE(modelo.termina(30s));
        vista.parar();
        EXPECT_EQ(pausas().size(), 5u);
        EXPECT_EQ(api.peticiones().size(), 2u);
        EXPECT_EQ(juego_->getTextoError(), "The room is closed.");
        EXPECT_EQ(vista.acuses(), (std::vector<EstadoJuego>{3}));
        juego_.reset();
    }
    // The user gives up during the first wait: state 1, no further attempt.
    pausas_.clear();
    crearJuego(cerrado, false);
    alDormir = [&] { juego_->mantenerSesion.store(0); };
    HiloAcotado modelo([&] { juego_->bucleSesionOnline(parametros(cerrado)); }, [&] { juego_->abortar(); });
    ASSERT_TRUE(modelo.termina(20s));
    EXPECT_EQ(pausas().size(), 1u);
    EXPECT_EQ(juego_->getEstado(), estadoJuego::INACTIVO);
    EXPECT_EQ(juego_->getTextoError(), "");
}
