// The online session's connection to its game server: the TLS stream (the configured authority,
// the server's name checked and sent, TLS 1.2 or later), the log-in with its answers, and the
// local user's record. The settings come from the installation; the web API client is made on
// first use.
#include "match/AjustesConexionJuego.h"
#include "match/ClienteWebApi.h"
#include "match/ExceptionConnectionSetup.h"
#include "match/FlujoTls.h"
#include "match/JuegoBillar.h"
#include "match/NetConnectionManager.h"
#include "match/connection_error.h"

#include "foundation/EventoTurno.h"
#include "platform/InstallSettings.h"
#include "match/PartidaBillar.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/Jugador.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;

namespace {

// Used for both kinds of retry in the log-in: before sending the record again on the same
// connection, and before opening a new one.
constexpr std::chrono::milliseconds PAUSA_REINTENTO{3000};
// Reconnections a log-in may make while the server still holds the player's last connection.
constexpr int MAXIMO_RECONEXIONES_LOGIN = 5;
// Upper limit in bytes for the password in the log-in record. The field there is one byte longer,
// so a password of full length is still followed by a zero.
constexpr std::size_t LONGITUD_CLAVE = 32;
constexpr std::int32_t EV_USUARIO_SALA = 12;
constexpr std::size_t BUFFER_AJUSTE = 4096;
// A PEM file of one authority is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t MAXIMO_ARCHIVO_AUTORIDAD = 1u << 20;

// Answers of the log-in.
constexpr std::uint32_t LOGIN_ACEPTADO = 0;
// The one refusal that keeps the connection: the same record is sent again on it after a pause.
constexpr std::uint32_t LOGIN_ESPERAR = 4;
// Both codes get the same treatment: close, pause and log in again on a new connection, up to the
// reconnection limit.
constexpr std::uint32_t LOGIN_YA_CONECTADO_A = 6;
constexpr std::uint32_t LOGIN_YA_CONECTADO_B = 7;
constexpr std::uint32_t LOGIN_AUTENTICACION = 8;
constexpr std::uint32_t LOGIN_SALA_NO_DISPONIBLE = 12;
constexpr std::uint32_t LOGIN_TIEMPO_AGOTADO = 13;
constexpr std::uint32_t LOGIN_VERSION = 14;
constexpr std::uint32_t LOGIN_BLOQUEADO = 17;

// A setting that is absent, unreadable or not text comes back as an empty string, so callers need
// only one test for "not configured".
std::string textoAjuste(const std::string& nombre) {
    const platform::InstallSetting ajuste = platform::readInstallSetting(nombre, BUFFER_AJUSTE);
    if (ajuste.status != platform::InstallSettingStatus::Found || !ajuste.isText) return {};
    return ajuste.bytes;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 is stored as 04
// 03 02 01.
void escribirU32(std::uint8_t* destino, std::uint32_t valor) {
    for (int i = 0; i < 4; ++i) destino[i] = static_cast<std::uint8_t>(valor >> (8 * i));
}

// Inverse of escribirU32. Each byte is widened to unsigned before its shift; otherwise it would be
// promoted to a signed int, and a top byte of 0x80 or more would not fit after moving 24 places.
std::uint32_t leerU32(const std::uint8_t* origen) {
    return static_cast<std::uint32_t>(origen[0]) | static_cast<std::uint32_t>(origen[1]) << 8 |
           static_cast<std::uint32_t>(origen[2]) << 16 | static_cast<std::uint32_t>(origen[3]) << 24;
}

// Tells a literal IPv4 or IPv6 address from a host name by trying to parse it. The error_code form
// is used so that an ordinary host name gives false instead of an exception.
bool esDireccion(const std::string& nombre) {
    boost::system::error_code error;
    asio::ip::make_address(nombre, error);
    return !error;
}

}  // namespace

// Accepts exactly 64 hexadecimal digits, in either case, with no prefix or spaces. Any other text,
// the empty one of an absent setting included, gives nullopt rather than a partly filled constant.
std::optional<std::array<std::uint8_t, 32>> constanteDesdeHex(const std::string& texto) {
    if (texto.size() != 64) return std::nullopt;
    const auto valor = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int alto = valor(texto[2 * i]), bajo = valor(texto[2 * i + 1]);
        if (alto < 0 || bajo < 0) return std::nullopt;
        // The first digit of each pair is the high half: "7f" gives 7 * 16 + 15 = 127.
        bytes[i] = static_cast<std::uint8_t>(alto * 16 + bajo);
    }
    return bytes;
}

// Does not fail on absent settings. An absent authority or constant is reported when a connection
// is attempted, and an absent server name makes the log-in use the host it connects to.
AjustesConexionJuego ajustesConexionInstalacion() {
    AjustesConexionJuego ajustes;
    ajustes.autoridad = textoAjuste("game_server_ca_file");
    ajustes.constanteCliente = constanteDesdeHex(textoAjuste("client_constant"));
    ajustes.nombreServidor = textoAjuste("game_server_name");
    return ajustes;
}

// Builds the fixed 77-byte record: three little-endian integers at 0, 4 and 8, the password from
// 12 to 44, and the client constant from 45 to 76. The offsets are the wire format, so changing
// one breaks the log-in with the server.
std::array<std::uint8_t, 77> JuegoBillar::registroLogin(const OnlineLaunchParams& parametros,
                                                        const std::array<std::uint8_t, 32>& constante) {
    // This check must come before the copy below: a longer password would run past its field,
    // first into the bytes of the constant and then out of the array.
    if (parametros.password.size() > LONGITUD_CLAVE)
        throw ExceptionConnectionSetup("The match password is longer than 32 characters.");
    // The zero initialisation is what pads a short password. With 5 characters, bytes 12 to 16
    // hold them and 17 to 44 stay zero.
    std::array<std::uint8_t, 77> registro{};
    escribirU32(&registro[0], static_cast<std::uint32_t>(parametros.userType));
    escribirU32(&registro[4], static_cast<std::uint32_t>(parametros.roomId));
    escribirU32(&registro[8], static_cast<std::uint32_t>(parametros.playerId));
    std::memcpy(&registro[12], parametros.password.data(), parametros.password.size());
    std::memcpy(&registro[45], constante.data(), constante.size());
    return registro;
}

// Settings given in ajustesWebApi win over those of the installation. They are read only when the
// client is made, so changing them while it exists has no effect on it.
ClienteWebApi& JuegoBillar::clienteApi() {
    if (!clienteWebApi)
        clienteWebApi = std::make_unique<ClienteWebApi>(ajustesWebApi ? *ajustesWebApi : ajustesWebApiInstalacion());
    return *clienteWebApi;
}

// Called on every connection attempt, but the file is read once per context: certificadoInstalado
// is cleared with each new context and set after a successful addition. Without an authority the
// connection is refused here, before any handshake.
void JuegoBillar::instalarCertificadoServidor(ssl::context& contexto) {
    if (certificadoInstalado) return;
    const std::filesystem::path& archivo = ajustesConexion.autoridad;
    if (archivo.empty()) throw ExceptionConnectionSetup("No certificate authority is configured for the game servers.");
    std::error_code error;
    const auto tamano = std::filesystem::file_size(archivo, error);
    std::ifstream entrada(archivo, std::ios::binary);
    // A failed size query, an oversized file and a failed open all end in the same message. The
    // size is tested before the contents are loaded into memory.
    if (error || tamano > MAXIMO_ARCHIVO_AUTORIDAD || !entrada)
        throw ExceptionConnectionSetup("Cannot read the game servers' certificate authority " + archivo.string());
    std::ostringstream pem;
    pem << entrada.rdbuf();
    try {
        contexto.add_certificate_authority(asio::buffer(pem.str()));
    } catch (const boost::system::system_error& e) {
        throw ExceptionConnectionSetup("Cannot add the game servers' certificate authority: " + e.code().message());
    }
    certificadoInstalado = true;
}

// Either returns true with the user logged in and announced, or throws; it has no false result.
// ExceptionConnectionSetup marks configuration problems and refusals by the server,
// connection_error marks network and TLS failures.
bool JuegoBillar::conectarYAutenticar(const OnlineLaunchParams& parametros) {
    if (!ajustesConexion.constanteCliente)
        throw ExceptionConnectionSetup("The client identification is not configured.");
    // Built once and sent unchanged on every repetition and reconnection. An oversized password
    // therefore fails before any network work.
    const std::array<std::uint8_t, 77> registro = registroLogin(parametros, *ajustesConexion.constanteCliente);
    // The pause can be replaced through the settings; without a replacement the calling thread
    // really sleeps.
    const auto dormir = [this](std::chrono::milliseconds pausa) {
        if (ajustesConexion.dormir)
            ajustesConexion.dormir(pausa);
        else
            std::this_thread::sleep_for(pausa);
    };
    // This name is used only for the TLS checks; the address is still resolved from
    // parametros.server. It lets a server be reached by address while its certificate carries a
    // host name.
    const std::string nombre = ajustesConexion.nombreServidor.empty() ? parametros.server : ajustesConexion.nombreServidor;

    // 1. A new context, which receives the authority before its first connection.
    ERR_clear_error();
    auto contexto = std::make_shared<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(contexto->native_handle(), TLS1_2_VERSION);
    // The flag describes the current context, not the object. Left true from an earlier log-in, it
    // would leave this new context without its authority and verification would fail.
    certificadoInstalado = false;

    // Lives outside the loop so that it counts across connections; inside, it would restart each
    // time and the limit would never be reached.
    int reconexiones = 0;
    for (;;) {
        // 2-3. The stream, connected and past its handshake.
        auto flujo = std::make_shared<FlujoTls>(contexto);
        {
            // The stream is published before it connects, so code that takes the lock can reach it
            // during the blocking steps. The lock covers only the assignment, not the network
            // work.
            std::lock_guard<std::mutex> g(cerrojoConexion);
            conexion = flujo;
        }
        try {
            // Verification mode and name check must be set before the handshake, which is when
            // they are applied.
            flujo->set_verify_mode(ssl::verify_peer);
            flujo->set_verify_callback(ssl::host_name_verification(nombre));
            // The TLS server name extension admits host names only, so it is left out when the
            // name is a literal address. The certificate is still checked against that address.
            if (!esDireccion(nombre) && SSL_set_tlsext_host_name(flujo->native_handle(), nombre.c_str()) != 1)
                throw connection_error("server name " + nombre);
            asio::ip::tcp::resolver resolutor(flujo->get_executor());
            const auto direcciones = resolutor.resolve(parametros.server, std::to_string(parametros.port));
            instalarCertificadoServidor(*contexto);
            // Tries the resolved addresses in turn until one accepts, and throws only if none
            // does.
            asio::connect(flujo->lowest_layer(), direcciones);
            flujo->handshake(ssl::stream_base::client);
        } catch (const boost::system::system_error& e) {
            throw connection_error(e.code().message());
        }

        // 4. The log-in, repeated on this connection while the server asks to wait.
        bool otraConexion = false;
        // Leaves in three ways: accepted, through the break after the switch; a new connection
        // needed, through otraConexion; or an exception. A request to wait goes round again
        // without a count of its own.
        while (!otraConexion) {
            std::uint8_t respuesta[4];
            try {
                asio::write(*flujo, asio::buffer(registro));
                leerExacto(*flujo, respuesta, sizeof respuesta, ajustesConexion.plazoLectura, "Sending user data");
            } catch (const boost::system::system_error& e) {
                throw connection_error("Sending user data: " + e.code().message());
            }
            const std::uint32_t codigo = leerU32(respuesta);
            switch (codigo) {
                case LOGIN_ACEPTADO:
                    break;
                case LOGIN_ESPERAR:
                    dormir(PAUSA_REINTENTO);
                    continue;
                case LOGIN_YA_CONECTADO_A:
                case LOGIN_YA_CONECTADO_B:
                    // The increment comes first, so five reconnections are made and the sixth such
                    // answer throws.
                    if (++reconexiones > MAXIMO_RECONEXIONES_LOGIN)
                        throw ExceptionConnectionSetup("Player already connected. Try again in a few seconds.");
                    // Closed before the pause, so that this attempt is not itself still open while
                    // the server lets go of the earlier one.
                    cerrarSocket(*flujo);
                    dormir(PAUSA_REINTENTO);
                    otraConexion = true;
                    // Applies to the inner loop, whose condition is now false. The outer loop then
                    // makes a new stream on the same context.
                    continue;
                case LOGIN_AUTENTICACION:
                    cerrarSocket(*flujo);
                    throw ExceptionConnectionSetup("Authentication failed.");
                case LOGIN_SALA_NO_DISPONIBLE:
                    throw ExceptionConnectionSetup(textosMisc.getText(25));
                case LOGIN_TIEMPO_AGOTADO:
                    throw ExceptionConnectionSetup("Connection time limit to this room has been reached.");
                case LOGIN_VERSION:
                    throw ExceptionConnectionSetup(
                        "Incorrect software version. Please, update Cuevora to the latest version.");
                case LOGIN_BLOQUEADO:
                    cerrarSocket(*flujo);
                    throw ExceptionConnectionSetup("User is temporary banned from this game room.");
                default:
                    throw ExceptionConnectionSetup(textosMisc.getText(26) + ": " + std::to_string(codigo));
            }
            break;
        }
        if (otraConexion) continue;

        // 5. The local user's record.
        DatosUsuarioSala usuario;
        try {
            // The record follows the acceptance code directly on the stream, so it must be read in
            // full before anything else is.
            leerExacto(*flujo, usuario.bytes.data(), usuario.bytes.size(), ajustesConexion.plazoLectura,
                       "Receiving local user's data");
        } catch (const boost::system::system_error&) {
            throw connection_error("Receiving local user's data.");
        }

        // 6. The local user joins the room.
        const EventoTurno estadoUsuario = cargarTacosJugador(usuario, jugadorLocal, parametros.userType, false);
        EventoTurno evento = EventoTurno::ahora(EV_USUARIO_SALA);
        // The id comes from the local player object when there is one, otherwise from the record
        // just received.
        evento.escribir<std::int32_t>(EventoTurno::EventoSala::usuario,
                                      static_cast<std::int32_t>(jugadorLocal ? jugadorLocal->getUid() : usuario.uid()));
        evento.escribir<std::int32_t>(EventoTurno::EventoSala::valor, parametros.userType);
        evento.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera, 0);
        evento.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera2, 0);
        // The joining event goes out before the state event, the same order recibirListaUsuarios
        // uses for the other users.
        notifyEvent(evento);
        notifyEvent(estadoUsuario);

        // 7.
        idSala = parametros.roomId;
        // Set last, so that code which sees the session as connected also finds the room id and
        // the user already in place.
        conectado.store(true);
        return true;
    }
}

void JuegoBillar::leerConPlazo(void* destino, std::size_t longitud, std::chrono::milliseconds plazo, FlujoTls& flujo,
                               const char* contexto) {
    // The bounded read keeps what it got across its attempts; running out of time is an error,
    // so that a late answer is never left in the stream to be taken for the next record.
    leerExacto(flujo, destino, longitud, plazo, contexto);
}

bool JuegoBillar::recibirDatosSala() {
    std::shared_ptr<FlujoTls> flujo;
    {
        std::lock_guard<std::mutex> g(cerrojoConexion);
        // The copied pointer keeps the stream alive even if another log-in replaces conexion
        // during the read, and the lock is not held while waiting for data.
        flujo = conexion;
    }
    if (!flujo) throw connection_error("Receiving room's data.");
    DatosSalaJuego sala;
    try {
        leerExacto(*flujo, sala.bytes.data(), sala.bytes.size(), ajustesConexion.plazoLectura, "Receiving room's data");
    } catch (const boost::system::system_error&) {
        throw connection_error("Receiving room's data.");
    }
    // A record that arrived but was not accepted raises runtime_error, apart from the
    // connection_error of a failed read. Results 1 and 4 carry their own suffix in the message,
    // the latter with the current state.
    switch (parsearDatosSala(sala)) {
        case 0:
            return true;
        case 1:
            throw std::runtime_error(textosMisc.getText(27) + " (5)");
        case 4:
            throw std::runtime_error(textosMisc.getText(27) + " (6) - " + std::to_string(estado.load()));
        default:
            throw std::runtime_error(textosMisc.getText(27));
    }
}

// Reads two counts and then all the records in one block, and announces each user other than the
// local one. Both reads complete before the first event, so a broken transfer announces nobody.
void JuegoBillar::recibirListaUsuarios() {
    std::shared_ptr<FlujoTls> flujo;
    {
        std::lock_guard<std::mutex> g(cerrojoConexion);
        flujo = conexion;
    }
    if (!flujo) throw connection_error("Receiving user's list size");

    // 1-2. The counts, then every record.
    std::uint8_t cuentas[8];
    try {
        leerConPlazo(cuentas, sizeof cuentas, ajustesConexion.plazoListaUsuarios, *flujo, "Receiving user's list size");
    } catch (const boost::system::system_error&) {
        throw connection_error("Receiving user's list size");
    }
    const std::uint32_t numJugadores = leerU32(cuentas);
    // Added in 64 bits because two large counts could wrap in 32: 4294967295 + 2 would become 1
    // and pass the limit below.
    const std::uint64_t total = static_cast<std::uint64_t>(numJugadores) + leerU32(cuentas + 4);
    // The counts come from the network, so they are bounded before they decide the size of the
    // allocation.
    if (total > ajustesConexion.maximoUsuarios) throw connection_error("Receiving user's list size");
    if (total == 0) return;
    constexpr std::size_t TAMANO = DatosUsuarioSala{}.bytes.size();
    std::vector<std::uint8_t> datos(static_cast<std::size_t>(total) * TAMANO);
    try {
        // One time limit covers the whole block, not each record.
        leerConPlazo(datos.data(), datos.size(), ajustesConexion.plazoListaUsuarios, *flujo, "Receiving user's list data");
    } catch (const boost::system::system_error&) {
        throw connection_error("Receiving user's list data");
    }

    // 3. Every other user, by its place among the others.
    const std::uint32_t idLocal = jugadorLocal ? jugadorLocal->getUid() : 0;
    std::uint64_t indice = 0;
    for (std::uint64_t i = 0; i < total; ++i) {
        DatosUsuarioSala usuario;
        std::memcpy(usuario.bytes.data(), datos.data() + i * TAMANO, TAMANO);
        // Testing jugadorLocal as well matters: without a local player idLocal is 0, and a record
        // with that id must not be skipped for it.
        if (jugadorLocal && usuario.uid() == idLocal) continue;
        // The position counts only the users not skipped. With numJugadores at 2, the first two
        // get type 0 and the following ones type 1.
        const std::int32_t tipo = indice >= numJugadores ? 1 : 0;
        Jugador* jugador = nullptr;
        const EventoTurno estadoUsuario = cargarTacosJugador(usuario, jugador, tipo, true);
        // The pointer starts null for each record, and the joining event is sent only if the load
        // left a player in it. The state event below is sent in either case.
        if (jugador) {
            bool competidor = false;
            // Holding the shared pointer keeps the current game alive during the query. With no
            // game in progress the flag stays 0.
            if (const std::shared_ptr<PartidaBillar> actual = getPartida()) competidor = actual->esUsuarioDePartida(usuario.uid());
            EventoTurno evento = EventoTurno::ahora(EV_USUARIO_SALA);
            evento.escribir<std::int32_t>(EventoTurno::EventoSala::usuario, static_cast<std::int32_t>(jugador->getUid()));
            evento.escribir<std::int32_t>(EventoTurno::EventoSala::valor, tipo);
            evento.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera, competidor ? 1 : 0);
            evento.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera2, 0);
            notifyEvent(evento);
        }
        notifyEvent(estadoUsuario);
        ++indice;
    }
}
