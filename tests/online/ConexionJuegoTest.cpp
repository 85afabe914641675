// The session's connection to the game-server stand-in: TLS with the configured authority and
// the server's name, the log-in record byte for byte, every log-in answer, and the local user.
#include "foundation/EscuchaEventosBillar.h"
#include "foundation/EventoTurno.h"
#include "match/ExceptionConnectionSetup.h"
#include "match/JuegoBillar.h"
#include "match/connection_error.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/Jugador.h"
#include "support/CatalogoTacos.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

const std::string kClave = "pw&=+ 1";

// The log-in record as the server reads it, built field by field.
std::vector<std::uint8_t> registroEsperado(std::uint32_t tipo, std::uint32_t sala, std::uint32_t jugador,
                                           const std::string& clave) {
    // Three numbers of 4 bytes, a password field of 33 and the constant of 32 make 12 + 33 + 32 =
    // 77, the length the tests wait for. The order is type, room, player, which is not the order
    // in which parametros() sets them.
    std::vector<std::uint8_t> r;
    for (std::uint32_t v : {tipo, sala, jugador}) {
        const auto b = u32(v);
        r.insert(r.end(), b.begin(), b.end());
    }
    // The field is zero-filled before the copy, so kClave, 7 bytes long, is followed by 26 zeros.
    // The copy does not check the length: clave may have at most 33 bytes.
    std::vector<std::uint8_t> campo(33, 0);
    std::copy(clave.begin(), clave.end(), campo.begin());
    r.insert(r.end(), campo.begin(), campo.end());
    const auto c = constante();
    r.insert(r.end(), c.begin(), c.end());
    return r;
}

// Each test gets a new JuegoBillar that trusts the test's authority. Its calls block, so a test
// runs them on another thread, plays the server's part on its own through a ConexionPrueba, and
// then collects the outcome with fallo(). Let fallo() return before changing ajustesConexion,
// which the running attempt uses.
class ConexionJuegoTest : public ::testing::Test {
protected:
    ConexionJuegoTest() : carpetaTrabajo_(contentDir() / "bin"), idioma_("en") {
        autoridad_ = carpeta_.write("autoridad.pem", certificadosPrueba().autoridadPem);
        juego_ = std::make_unique<JuegoBillar>();
        juego_->carpetaPerfiles = carpeta_.path().wstring();
        juego_->ajustesConexion.autoridad = autoridad_;
        juego_->ajustesConexion.constanteCliente = constante();
        juego_->ajustesConexion.plazoLectura = 5000ms;
        // Called in place of a real wait: it notes the length and returns at once, so five pauses
        // of 3000 ms do not cost 15 s. It runs on the attempt's thread, hence the lock shared with
        // pausas().
        juego_->ajustesConexion.dormir = [this](std::chrono::milliseconds ms) {
            std::lock_guard<std::mutex> g(cerrojoPausas_);
            pausas_.push_back(ms);
        };
    }
    // The game is closed and freed here, while pausas_ and cerrojoPausas_ still exist. They are
    // declared after juego_, so without the reset they would be destroyed before it, although its
    // dormir hook uses both.
    ~ConexionJuegoTest() override {
        juego_->cerrarConexion();
        juego_.reset();
    }

    OnlineLaunchParams parametros(const ServidorJuegoPrueba& servidor, std::string clave = kClave) const {
        OnlineLaunchParams p;
        p.server = "127.0.0.1";
        p.port = servidor.puerto();
        p.roomId = 88412;
        p.playerId = 1207;
        p.userType = 1;
        p.password = std::move(clave);
        return p;
    }
    // The parameters are copied into the task, so the caller may pass a temporary. The destructor
    // of a future from std::async waits for its task, so a test that stops at a failed ASSERT
    // leaves no attempt running on a destroyed fixture.
    std::future<bool> conectar(const OnlineLaunchParams& p) {
        return std::async(std::launch::async, [this, p] { return juego_->conectarYAutenticar(p); });
    }
    std::vector<std::chrono::milliseconds> pausas() {
        std::lock_guard<std::mutex> g(cerrojoPausas_);
        return pausas_;
    }
    // The text of the exception `intento` ends with; "" when it ends normally.
    // A manager logged in to `servidor`, and the server's end of its connection.
    std::optional<ConexionPrueba> conectado(ServidorJuegoPrueba& servidor) {
        // Plays a whole log-in: the 77-byte record, the answer 0 and the local user's record. The
        // chain stops at the first step that fails; fallo() comes last because the attempt cannot
        // succeed before the server has sent everything.
        auto intento = conectar(parametros(servidor));
        auto conexion = servidor.esperarConexion();
        if (!conexion || !conexion->esperarBytes(77) || !conexion->enviar(u32(0)) ||
            !conexion->enviar(usuarioLocal(1207)) || fallo<std::exception>(intento) != "")
            return std::nullopt;
        return conexion;
    }
    // Turns an attempt's end into text, so one comparison covers outcome, class and message: empty
    // for a normal end, the message for an Excepcion or a class derived from it, a prefixed
    // message for another std::exception. The bool itself is dropped, so tests check the state of
    // juego_ separately. get() uses up the future, which must be assigned again before another
    // call.
    template <typename Excepcion>
    static std::string fallo(std::future<bool>& intento) {
        if (intento.wait_for(10s) != std::future_status::ready) return "still running";
        try {
            intento.get();
        } catch (const std::exception& e) {
            if (dynamic_cast<const Excepcion*>(&e)) return e.what();
            return std::string("other exception: ") + e.what();
        }
        return "";
    }

    TempDir carpeta_;
    WorkFolderScope carpetaTrabajo_;
    IdiomaActual idioma_;
    std::filesystem::path autoridad_;
    std::unique_ptr<JuegoBillar> juego_;
    std::mutex cerrojoPausas_;
    std::vector<std::chrono::milliseconds> pausas_;
};

}  // namespace

TEST_F(ConexionJuegoTest, LogsInWithTheRecordAndRegistersTheLocalUser) {
    ServidorJuegoPrueba servidor;
    Oyente oyente;
    juego_->addListener(&oyente);
    auto intento = conectar(parametros(servidor));
    auto conexion = servidor.esperarConexion();
    ASSERT_TRUE(conexion);
    const auto registro = conexion->esperarBytes(77);
    ASSERT_TRUE(registro);
    EXPECT_EQ(*registro, registroEsperado(1, 88412, 1207, kClave));
    ASSERT_TRUE(conexion->enviar(u32(0)));
    ASSERT_TRUE(conexion->enviar(usuarioLocal(1207)));
    ASSERT_EQ(fallo<std::exception>(intento), "");
    EXPECT_TRUE(juego_->conectado.load());
    EXPECT_EQ(juego_->idSala, 88412);
    ASSERT_NE(juego_->jugadorLocal, nullptr);
    EXPECT_EQ(juego_->jugadorLocal->getUid(), 1207u);
    EXPECT_TRUE(pausas().empty());
    juego_->removeListener(&oyente);

    std::lock_guard<std::mutex> g(oyente.cerrojo);
    ASSERT_EQ(oyente.eventos.size(), 2u);
    // Type 12 registers the user and type 15 marks it present, in that order. valor is 1 because
    // this user enters as a spectator; the players in the user list test have 0.
    EXPECT_EQ(oyente.eventos[0].tipo(), 12);
    EXPECT_EQ(oyente.eventos[0].leer<std::int32_t>(EventoTurno::EventoSala::usuario), 1207);
    EXPECT_EQ(oyente.eventos[0].leer<std::int32_t>(EventoTurno::EventoSala::valor), 1);
    EXPECT_EQ(oyente.eventos[0].leer<std::uint8_t>(EventoTurno::EventoSala::bandera), 0);
    EXPECT_EQ(oyente.eventos[1].tipo(), 15);  // present
}

TEST_F(ConexionJuegoTest, EachLogInAnswerIsActedOn) {
    struct Caso {
        std::vector<std::uint32_t> respuestas;
        std::string error;  // "" for a log-in that succeeds
        bool cierra;        // the client closes the stream
        std::size_t pausas;
        std::size_t conexiones;
    };
    // Read from the game's own texts, so the expected messages follow them. The ASSERT on misc25
    // matters because an empty error in the table means a log-in that succeeds.
    const std::string misc25 = juego_->textosMisc.getText(25);
    const std::string misc26 = juego_->textosMisc.getText(26);
    ASSERT_FALSE(misc25.empty());
    // After 4 the record is sent again on the same connection; after 6 or 7 the client closes it
    // and makes a new one. Each retry costs one pause. Six answers of 6 reach the limit: five
    // pauses, six connections, then the error. The other refusals end the attempt at once, and 9
    // gets the general text with its number.
    const std::vector<Caso> casos = {
        {{4, 4, 4, 0}, "", false, 3, 1},
        {{6, 7, 0}, "", false, 2, 3},
        {{6, 6, 6, 6, 6, 6}, "Player already connected. Try again in a few seconds.", false, 5, 6},
        {{8}, "Authentication failed.", true, 0, 1},
        {{12}, misc25, false, 0, 1},
        {{13}, "Connection time limit to this room has been reached.", false, 0, 1},
        {{14}, "Incorrect software version. Please, update Cuevora to the latest version.", false, 0, 1},
        {{17}, "User is temporary banned from this game room.", true, 0, 1},
        {{9}, misc26 + ": 9", false, 0, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.error.empty() ? "accepted" : caso.error);
        pausas_.clear();
        ServidorJuegoPrueba servidor;
        auto intento = conectar(parametros(servidor));
        std::size_t indice = 0;
        std::optional<ConexionPrueba> conexion = servidor.esperarConexion(indice);
        ASSERT_TRUE(conexion);
        for (std::uint32_t respuesta : caso.respuestas) {
            const auto registro = conexion->esperarBytes(77);
            ASSERT_TRUE(registro);
            EXPECT_EQ(*registro, registroEsperado(1, 88412, 1207, kClave));
            ASSERT_TRUE(conexion->enviar(u32(respuesta)));
            // The last refusal has no successor: with six connections, indice is 5 at the sixth
            // answer and 5 + 1 < 6 is false, so the loop does not wait for a connection that never
            // comes.
            if ((respuesta == 6 || respuesta == 7) && indice + 1 < caso.conexiones) {
                EXPECT_TRUE(conexion->esperarCierreCliente());
                conexion = servidor.esperarConexion(++indice);
                ASSERT_TRUE(conexion);
            }
        }
        // An accepted log-in is not over with the answer 0: the client goes on to read this record
        // before the attempt succeeds.
        if (caso.error.empty()) {
            ASSERT_TRUE(conexion->enviar(usuarioLocal(1207)));
        }
        const std::string texto = fallo<ExceptionConnectionSetup>(intento);
        EXPECT_EQ(texto, caso.error);
        EXPECT_EQ(texto.find(kClave), std::string::npos);
        // Only a close is checked; for the other cases the table does not claim that the stream
        // stays open.
        if (caso.cierra) {
            EXPECT_TRUE(conexion->esperarCierreCliente());
        }
        EXPECT_EQ(pausas(), std::vector<std::chrono::milliseconds>(caso.pausas, 3000ms));
        EXPECT_EQ(indice + 1, caso.conexiones);
        EXPECT_EQ(juego_->conectado.load(), caso.error.empty());
        // juego_ serves all the cases, so the connection and the flag are cleared after each one.
        // A flag left over from an accepted log-in would spoil the check of a later refusal.
        juego_->cerrarConexion();
        juego_->conectado = false;
    }
}

TEST_F(ConexionJuegoTest, TheServerMustChainToTheAuthorityAndCarryItsName) {
    for (const CertificadoServidor certificado : {CertificadoServidor::OTRA_AUTORIDAD, CertificadoServidor::OTRO_NOMBRE}) {
        ServidorJuegoPrueba servidor(AjustesServidorPrueba{certificado});
        auto intento = conectar(parametros(servidor));
        const std::string texto = fallo<connection_error>(intento);
        EXPECT_EQ(texto.rfind("Connection error: ", 0), 0u) << texto;
        EXPECT_FALSE(servidor.esperarConexion(0, 200ms));
    }
    // Named by the configuration instead of the address: the same certificate is refused.
    ServidorJuegoPrueba servidor;
    juego_->ajustesConexion.nombreServidor = "otro.invalid";
    auto intento = conectar(parametros(servidor));
    EXPECT_EQ(fallo<connection_error>(intento).rfind("Connection error: ", 0), 0u);
    juego_->ajustesConexion.nombreServidor.clear();

    // Two sessions in a row: each new context receives the authority again.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        auto sesion = conectar(parametros(servidor));
        // The refused attempt above does not count as a connection, so the two sessions have the
        // indices 0 and 1.
        auto conexion = servidor.esperarConexion(static_cast<std::size_t>(vez));
        ASSERT_TRUE(conexion);
        ASSERT_TRUE(conexion->esperarBytes(77));
        ASSERT_TRUE(conexion->enviar(u32(0)));
        ASSERT_TRUE(conexion->enviar(usuarioLocal(1207)));
        EXPECT_EQ(fallo<std::exception>(sesion), "");
        EXPECT_TRUE(juego_->certificadoInstalado);
        juego_->cerrarConexion();
    }
}

TEST_F(ConexionJuegoTest, SetUpProblemsAreRefusedBeforeOrWithoutRetry) {
    ServidorJuegoPrueba servidor;
    // A password is never cut: 32 bytes go, 33 are refused before connecting.
    const std::string larga(33, 'k');
    auto intento = conectar(parametros(servidor, larga));
    EXPECT_EQ(fallo<ExceptionConnectionSetup>(intento), "The match password is longer than 32 characters.");
    EXPECT_FALSE(servidor.esperarConexion(0, 200ms));
    // Byte 44 is the last of the password field: 12 bytes of numbers and 32 of password come
    // before it. It is 0 even with the longest password allowed, so the field still ends in a
    // zero.
    EXPECT_EQ(JuegoBillar::registroLogin(parametros(servidor, std::string(32, 'k')), constante())[44], 0);

    // One setting is broken at a time and restored before the next is tried, so each message has a
    // single cause. Here the file is missing; below, it exists but holds no usable certificate.
    juego_->ajustesConexion.autoridad = carpeta_.path() / "missing.pem";
    intento = conectar(parametros(servidor));
    EXPECT_NE(fallo<ExceptionConnectionSetup>(intento).find("certificate authority"), std::string::npos);
    juego_->ajustesConexion.autoridad = carpeta_.write("roto.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    intento = conectar(parametros(servidor));
    EXPECT_NE(fallo<ExceptionConnectionSetup>(intento).find("certificate authority"), std::string::npos);
    juego_->ajustesConexion.autoridad = autoridad_;

    juego_->ajustesConexion.constanteCliente.reset();
    intento = conectar(parametros(servidor));
    EXPECT_EQ(fallo<ExceptionConnectionSetup>(intento), "The client identification is not configured.");
    juego_->ajustesConexion.constanteCliente = constante();

    // The server hangs up in the middle of the log-in, or after accepting it.
    for (const bool aceptado : {false, true}) {
        SCOPED_TRACE(aceptado);
        ServidorJuegoPrueba otro;
        intento = conectar(parametros(otro));
        auto conexion = otro.esperarConexion();
        ASSERT_TRUE(conexion);
        ASSERT_TRUE(conexion->esperarBytes(77));
        if (aceptado) {
            ASSERT_TRUE(conexion->enviar(u32(0)));
        }
        conexion->cerrar();
        const std::string texto = fallo<connection_error>(intento);
        EXPECT_EQ(texto.rfind(aceptado ? "Connection error: Receiving local user's data."
                                       : "Connection error: Sending user data: ",
                              0),
                  0u)
            << texto;
        EXPECT_EQ(texto.find(kClave), std::string::npos);
        juego_->cerrarConexion();
    }

    // Nobody listens: a connection error.
    OnlineLaunchParams nadie = parametros(servidor);
    nadie.port = 1;
    intento = conectar(nadie);
    EXPECT_EQ(fallo<connection_error>(intento).rfind("Connection error: ", 0), 0u);
}

TEST(AjustesConexionTest, TheClientConstantIs64HexDigits) {
    // Two digits make one byte, so 64 digits give 32 bytes. The last two, f and F, become byte 31
    // as 0xFF and show that both letter cases are accepted.
    const auto c = constanteDesdeHex(std::string(62, '0') + "fF");
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)[31], 0xFF);
    EXPECT_EQ((*c)[0], 0);
    for (const std::string& malo : {std::string(63, '0'), std::string(65, '0'), std::string(63, '0') + "g", std::string()})
        EXPECT_FALSE(constanteDesdeHex(malo)) << malo;
}

TEST_F(ConexionJuegoTest, TheUserListSkipsTheLocalUserWithoutCountingIt) {
    // get() leaves the ownership with the catalogue; the game receives borrowed pointers, so the
    // catalogue's objects must live as long as the game uses them.
    for (const auto& p : catalogoTacos().porras) juego_->catalogosReplay.porras.push_back(p.get());
    for (const auto& f : catalogoTacos().flechas) juego_->catalogosReplay.flechas.push_back(f.get());
    ServidorJuegoPrueba servidor;
    auto conexion = conectado(servidor);
    ASSERT_TRUE(conexion);
    // Added after conectado(), so the local user's registration during the log-in is not among the
    // events read below.
    Oyente oyente;
    juego_->addListener(&oyente);

    // Counts of two players and two spectators; the local user's record comes first and is not
    // counted among the others: had it been, user 12 would be taken for a spectator.
    auto lectura = std::async(std::launch::async, [this] { juego_->recibirListaUsuarios(); return true; });
    std::vector<std::uint8_t> lista = u32(2);
    for (std::uint8_t b : u32(2)) lista.push_back(b);
    for (std::uint32_t uid : {1207u, 11u, 12u, 21u}) {
        const auto r = uid == 1207 ? usuarioLocal(uid) : usuarioRemoto(uid);
        lista.insert(lista.end(), r.begin(), r.end());
    }
    // Sent in two pieces 2 s apart: the list is read whole.
    const std::size_t mitad = lista.size() / 2;
    ASSERT_TRUE(conexion->enviarEnTrozos(lista, {mitad}, 2000ms));
    EXPECT_EQ(fallo<std::exception>(lectura), "");
    juego_->removeListener(&oyente);

    std::vector<std::pair<std::int32_t, std::int32_t>> registrados;
    {
        std::lock_guard<std::mutex> g(oyente.cerrojo);
        for (const EventoTurno& e : oyente.eventos)
            if (e.tipo() == 12)
                registrados.emplace_back(e.leer<std::int32_t>(EventoTurno::EventoSala::usuario),
                                         e.leer<std::int32_t>(EventoTurno::EventoSala::valor));
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> esperados = {{11, 0}, {12, 0}, {21, 1}};
    EXPECT_EQ(registrados, esperados);
    std::lock_guard<std::recursive_mutex> g(juego_->cerrojoSala);
    EXPECT_EQ(juego_->jugadoresSala.size(), 2u);
    EXPECT_EQ(juego_->espectadoresSala.size(), 2u);  // the local user (a spectator here) and user 21
}

TEST_F(ConexionJuegoTest, TheUserListFailsAsAConnectionErrorWithoutUsingMissingBytes) {
    juego_->ajustesConexion.plazoListaUsuarios = 300ms;
    juego_->ajustesConexion.maximoUsuarios = 4;
    struct Caso {
        std::vector<std::uint8_t> envio;
        std::string error;
    };
    std::vector<std::uint8_t> dosVacias = u32(0);
    for (std::uint8_t b : u32(0)) dosVacias.push_back(b);
    std::vector<std::uint8_t> demasiados = u32(3);
    for (std::uint8_t b : u32(2)) demasiados.push_back(b);
    std::vector<std::uint8_t> incompleta = u32(1);
    for (std::uint8_t b : u32(0)) incompleta.push_back(b);
    incompleta.resize(incompleta.size() + 700, 0);
    // Two zero counts are a complete, empty list. u32(1) is 4 of the 8 bytes of the counts, so the
    // size never completes. incompleta announces one player but brings only 700 bytes of its
    // record, so the error is about the data.
    const std::vector<Caso> casos = {
        {dosVacias, ""},
        {u32(1), "Connection error: Receiving user's list size"},
        {demasiados, "Connection error: Receiving user's list size"},
        {incompleta, "Connection error: Receiving user's list data"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.error);
        ServidorJuegoPrueba servidor;
        auto conexion = conectado(servidor);
        ASSERT_TRUE(conexion);
        ASSERT_TRUE(conexion->enviar(caso.envio));
        auto lectura = std::async(std::launch::async, [this] { juego_->recibirListaUsuarios(); return true; });
        EXPECT_EQ(fallo<connection_error>(lectura), caso.error);
        juego_->cerrarConexion();
    }
}

TEST_F(ConexionJuegoTest, ARoomRecordThatCannotBeAppliedIsRefused) {
    juego_->estado.store(estadoJuego::CONECTANDO);
    DatosSalaJuego sinContenido;
    sinContenido.setTexto(DatosSalaJuego::MESA, DatosSalaJuego::ANCHO_NOMBRE, "No such table");
    // A copy, so it names the missing table as well. The JSON error is expected all the same: the
    // room data has to be parsed before the table's absence is reported.
    DatosSalaJuego sinJson = sinContenido;
    sinJson.setTexto(DatosSalaJuego::DATOS_SALA, DatosSalaJuego::ANCHO_DATOS_SALA, "{not json");
    const std::string misc27 = juego_->textosMisc.getText(27);
    for (const auto& [sala, error] : std::vector<std::pair<DatosSalaJuego, std::string>>{
             {sinContenido, misc27 + " (5)"}, {sinJson, "Error parsing received game room data."}}) {
        SCOPED_TRACE(error);
        ServidorJuegoPrueba servidor;
        auto conexion = conectado(servidor);
        ASSERT_TRUE(conexion);
        ASSERT_TRUE(conexion->enviar(sala.bytes));
        auto lectura = std::async(std::launch::async, [this] { return juego_->recibirDatosSala(); });
        EXPECT_EQ(fallo<std::runtime_error>(lectura), error);
        juego_->cerrarConexion();
    }
    // Cut short: a connection error.
    ServidorJuegoPrueba servidor;
    auto conexion = conectado(servidor);
    ASSERT_TRUE(conexion);
    // Fewer bytes than the record has; the close then ends the read without waiting for a time
    // limit.
    ASSERT_TRUE(conexion->enviar(std::vector<std::uint8_t>(100, 0)));
    conexion->cerrar();
    auto lectura = std::async(std::launch::async, [this] { return juego_->recibirDatosSala(); });
    EXPECT_EQ(fallo<connection_error>(lectura), "Connection error: Receiving room's data.");
}
