// What a live session sends through the game-server stand-in, decoded by the stand-in's own
// code: chat texts cut into fragments and shown whole in the local chat, the send gate for a
// client that plays no side, and the online match configuration with its attached data.
#include "foundation/EventoTurno.h"
#include "match/ChatAcumulador.h"
#include "match/JuegoBillar.h"
#include "match/NetAccion.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "players/OnlineMatchConfiguration.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

// Fixture for a client that talks to a server end living in the same process. Each test calls
// enSesion first and asserts on it, because a failed login gives an empty optional instead of a
// connection. The test then acts through juego_ and reads what was written from the returned
// ConexionPrueba.
class EnviosJuegoTest : public ::testing::Test {
protected:
    EnviosJuegoTest() : carpetaTrabajo_(contentDir() / "bin"), idioma_("en") {
        autoridad_ = carpeta_.write("autoridad.pem", certificadosPrueba().autoridadPem);
        juego_ = std::make_unique<JuegoBillar>();
        juego_->carpetaPerfiles = carpeta_.path().wstring();
        juego_->ajustesConexion.autoridad = autoridad_;
        juego_->ajustesConexion.constanteCliente = constante();
    }
    // Runs before the members are destroyed, so the connection closes while the server and the
    // temporary folder still exist.
    ~EnviosJuegoTest() override { juego_->cerrarConexion(); }

    // A live session of spectator 1207 in state 5, and the server's end of its connection.
    std::optional<ConexionPrueba> enSesion() {
        OnlineLaunchParams p;
        p.server = "127.0.0.1";
        p.port = servidor_.puerto();
        p.roomId = 5;
        p.playerId = 1207;
        p.userType = 1;
        // conectarYAutenticar needs the server's replies before it can finish, so it runs on its
        // own thread while this one plays the server. On an early return the future's destructor
        // still waits for that thread, which uses this fixture.
        auto intento = std::async(std::launch::async, [this, p] { return juego_->conectarYAutenticar(p); });
        auto conexion = servidor_.esperarConexion();
        // The conditions are the login in order: the client's 77 bytes arrive, then the zero word
        // and the user record go back. Short-circuiting stops at the first step that fails, and
        // get() is reached only once the result is ready.
        if (!conexion || !conexion->esperarBytes(77) || !conexion->enviar(u32(0)) ||
            !conexion->enviar(usuarioLocal(1207)) || intento.wait_for(10s) != std::future_status::ready || !intento.get())
            return std::nullopt;
        // The test sets the session flags and the state itself, since sends depend on them: with
        // sesionActiva at 0 enviarAccion writes nothing, and in states 3 and 16 chat is refused.
        juego_->enLinea.store(1);
        juego_->sesionActiva.store(1);
        juego_->estado.store(estadoJuego::JUGANDO);
        return conexion;
    }

    TempDir carpeta_;
    WorkFolderScope carpetaTrabajo_;
    IdiomaActual idioma_;
    std::filesystem::path autoridad_;
    ServidorJuegoPrueba servidor_;
    std::unique_ptr<JuegoBillar> juego_;
};

}  // namespace

TEST_F(EnviosJuegoTest, AChatTextGoesInFragmentsAndShowsWholeOnce) {
    auto conexion = enSesion();
    ASSERT_TRUE(conexion);
    Oyente oyente;
    juego_->addListener(&oyente);
    std::string texto;
    // 150 characters need three fragments, since two 71-byte fields hold at most 142. The
    // repeating alphabet makes pieces joined in the wrong order differ from the original.
    for (int i = 0; i < 150; ++i) texto.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(juego_->enviarDatosChat(texto));

    const auto mensajes = conexion->esperarMensajes(3);
    ASSERT_EQ(mensajes.size(), 3u);
    std::string unido;
    for (std::size_t i = 0; i < mensajes.size(); ++i) {
        const MensajeServidor& m = mensajes[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.tipo(), 23);
        EXPECT_EQ(m.indiceJuego(), 0xFF);
        EXPECT_EQ(m.numeroTiro(), -1);
        EXPECT_EQ(m.numeroPartida(), -1);
        EXPECT_EQ(m.reservado(), 0);
        // The fragment: its piece NUL-padded in 71 bytes, sender, kind, sending time, number, count.
        const char* pieza = reinterpret_cast<const char*>(&m.bytes[4]);
        // The length is bounded by 71 because a piece that fills its field would have no NUL to
        // stop at.
        unido += std::string(pieza, strnlen(pieza, 71));
        EXPECT_EQ(m.leer(75, 4), 1207u);
        EXPECT_EQ(m.leer(79, 4), 1u);
        // All fragments carry one sending time, so each is compared with the first rather than
        // with a fixed value.
        EXPECT_EQ(m.leer(83, 8), mensajes[0].leer(83, 8));
        // Fragment numbers start at 1, so the three read 1, 2, 3 of 3.
        EXPECT_EQ(m.leer(91, 2), i + 1);
        EXPECT_EQ(m.leer(93, 2), 3u);
    }
    EXPECT_EQ(unido, texto);
    EXPECT_EQ(conexion->bytesPendientes(), 0u);
    {
        std::lock_guard<std::mutex> g(juego_->cerrojoChat);
        const auto textos = juego_->chatLocal.getMensajes(0);
        ASSERT_EQ(textos.size(), 1u);
        EXPECT_EQ(textos[0].texto, texto);
        EXPECT_EQ(textos[0].idRemitente, 1207u);
    }
    // The listener is a local object, so it is unregistered before it goes out of scope.
    juego_->removeListener(&oyente);
    {
        std::lock_guard<std::mutex> g(oyente.cerrojo);
        ASSERT_EQ(oyente.eventos.size(), 1u);
        EXPECT_EQ(oyente.eventos[0].tipo(), JuegoBillar::EVENTO_CHAT);
    }

    // Refused: states 3 and 16, and a text above the limit; nothing is written.
    for (EstadoJuego e : {3, 16}) {
        juego_->estado.store(e);
        EXPECT_FALSE(juego_->enviarDatosChat("hola"));
    }
    // Back in a state that accepts chat, so only the length of 2001 can cause the refusal.
    juego_->estado.store(estadoJuego::JUGANDO);
    EXPECT_FALSE(juego_->enviarDatosChat(std::string(2001, 'x')));
    // One silent wait covers all three refused texts.
    EXPECT_FALSE(conexion->esperarMensaje(300ms));
}

TEST_F(EnviosJuegoTest, TheGateLetsAClientWithoutASideSendOnlyChatStatusAndResults) {
    auto conexion = enSesion();
    ASSERT_TRUE(conexion);
    // Types 4, 7 and 17 are dropped without an error; 23, 35 and 24 arrive in the order they were
    // sent.
    for (TipoNetAccion tipo : {4, 23, 35, 24, 7, 17}) juego_->enviarAccion(NetAccion::deSesion(tipo));
    const auto mensajes = conexion->esperarMensajes(3);
    std::vector<std::int32_t> tipos;
    for (const auto& m : mensajes) tipos.push_back(m.tipo());
    EXPECT_EQ(tipos, (std::vector<std::int32_t>{23, 35, 24}));
    // Type 17 was sent last, so it could only show up after the three messages already read.
    EXPECT_FALSE(conexion->esperarMensaje(300ms));

    // Not live, or closed: nothing written, nothing raised.
    juego_->sesionActiva.store(0);
    juego_->enviarAccion(NetAccion::deSesion(23));
    EXPECT_FALSE(conexion->esperarMensaje(300ms));
    // Live again, so the closed connection is what stops the next sends.
    juego_->sesionActiva.store(1);
    juego_->cerrarConexion();
    EXPECT_NO_THROW(juego_->enviarAccion(NetAccion::deSesion(23)));
    EXPECT_FALSE(juego_->enviarDatosChat("hola"));
}

TEST_F(EnviosJuegoTest, TheMatchConfigurationGoesWithItsDataAndIsKept) {
    auto conexion = enSesion();
    ASSERT_TRUE(conexion);
    OnlineMatchConfiguration configuracion;
    configuracion.jugadores.resize(2);
    configuracion.jugadores[0].uid = 7;
    configuracion.jugadores[1].uid = 9;
    configuracion.jugadores[1].bandera = 1;
    configuracion.equipos = {{9}};
    ByteVector esperado;
    // Comparing serialized bytes checks the attachment, the kept configuration and its copy
    // against one expected value.
    configuracion.serialize(esperado);
    juego_->enviarConfiguracionOnline(configuracion);
    const auto m = conexion->esperarMensaje();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tipo(), 48);
    EXPECT_EQ(m->indiceJuego(), 0xFF);
    EXPECT_EQ(m->numeroTiro(), -1);
    EXPECT_EQ(m->numeroPartida(), -1);
    EXPECT_EQ(m->adjunto, esperado);
    ByteVector guardado;
    juego_->configuracionOnline.serialize(guardado);
    EXPECT_EQ(guardado, esperado);
    ByteVector copia;
    juego_->copiarConfiguracionOnline().serialize(copia);
    EXPECT_EQ(copia, esperado) << "the copy the room screen takes";
    // A write that fails is swallowed.
    juego_->cerrarConexion();
    EXPECT_NO_THROW(juego_->enviarConfiguracionOnline(configuracion));
}
