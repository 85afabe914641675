// The game-server message on the wire: every type's fields at the offsets of the protocol, both
// ways over real TLS against the stand-in (which lays bytes out and reads them with its own
// code); the blocking reads with their deadline and their limit on attached data; closing the
// stream; the error texts.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/asio/error.hpp>

#include "match/NetAccion.h"
#include "match/connection_error.h"
#include "online/ClientePrueba.h"
#include "support/Esperas.h"

namespace {

using namespace cuevora::test;
namespace campos = camposNetAccion;
namespace tipos = tipoNetAccion;

/// One field of a type: the bytes the protocol puts at `offset` (little-endian, encoded here),
/// and how the client reads and writes that field through its own field descriptor.
struct Campo {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    std::function<void(const NetAccion&)> comprobarLectura;
    std::function<void(NetAccion&)> escribir;
};

template <class T>
std::vector<std::uint8_t> codificar(T valor) {
    using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                 std::conditional_t<sizeof(T) == 2, std::uint16_t,
                 std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    const auto bits = std::bit_cast<Bits>(valor);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

/// A number of type T at `offset` of the protocol's table, read through `descriptor`.
template <class T>
Campo numero(std::size_t offset, CampoNetAccion<T> descriptor, T valor) {
    return {offset, codificar(valor),
            [=](const NetAccion& accion) { EXPECT_EQ(accion.leer(descriptor), valor) << "field at " << offset; },
            [=](NetAccion& accion) { accion.escribir(descriptor, valor); }};
}

/// A block of `longitud` bytes at `offset`, read through `descriptor`.
Campo bloque(std::size_t offset, std::size_t longitud, BloqueNetAccion descriptor) {
    std::vector<std::uint8_t> bytes(longitud);
    for (std::size_t i = 0; i < longitud; ++i) bytes[i] = static_cast<std::uint8_t>(0x30 + i % 64);
    return {offset, bytes,
            [=](const NetAccion& accion) {
                const auto leido = accion.bloque(descriptor);
                EXPECT_EQ(std::vector<std::uint8_t>(leido.begin(), leido.end()), bytes) << "block at " << offset;
            },
            [=](NetAccion& accion) { accion.escribirBloque(descriptor, bytes); }};
}

struct Caso {
    TipoNetAccion tipo;
    std::uint8_t indiceJuego;
    std::int16_t numeroTiro;
    std::int16_t numeroPartida;
    std::vector<Campo> campos;
    std::size_t adjunto = 0;  // attached bytes, or the user record's size for type 33
};

// Values whose every byte is non-zero, so that a field read too narrow or too wide shows.
constexpr std::int32_t I32 = -0x12345679;
constexpr std::int16_t I16 = 0x1F2E;
constexpr std::uint16_t U16 = 0xA1B2;
constexpr std::uint8_t U8 = 0xC3;

std::vector<Campo> resultado() {
    return {numero(4, campos::VALOR_RESULTADO, 0x01020304), numero(8, campos::GANADOR, I32),
            numero(12, campos::PUNTOS, 0x11121314), numero(16, NetAccion::elemento(campos::PUNTOS, 1), 0x21222324),
            bloque(20, 32, campos::ESTADISTICAS_0), bloque(52, 32, campos::ESTADISTICAS_1),
            numero(84, campos::SEGUNDO_VALOR, 0x31323334),
            numero(88, NetAccion::elemento(campos::SEGUNDO_VALOR, 1), 0x41424344), numero(92, campos::POR_PUNTOS, U8)};
}

std::vector<Campo> cabeceraEstado() {
    return {numero(4, campos::PARTIDA_ESTADO, U16),       numero(6, campos::JUEGO_ESTADO, U8),
            numero(7, campos::TIRO_ESTADO, std::uint16_t{0x1D2C}), numero(9, campos::PRIMERA_BANDERA, std::uint8_t{0x11}),
            numero(10, campos::SEGUNDA_BANDERA, std::uint8_t{0x22}), numero(11, campos::BANDO_EN_TURNO, 0x01020304),
            numero(15, campos::MIEMBRO_EN_TURNO, I32)};
}

std::vector<Campo> apunte(bool conTiro) {
    std::vector<Campo> lista{numero(4, campos::ELEVACION, 12.5), numero(12, campos::EFECTO_X, -0.25),
                             numero(20, campos::EFECTO_Y, 0.1875), numero(28, campos::DIRECCION, 271.75),
                             numero(104, campos::NUMERO_TACO, I16)};
    if (!conTiro) {
        lista.push_back(numero(84, campos::POSICION_GOLPE, -0.0625));
        return lista;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        lista.push_back(numero(36 + 8 * i, NetAccion::elemento(campos::VELOCIDAD, i), 1.5 + static_cast<double>(i)));
        lista.push_back(numero(60 + 8 * i, NetAccion::elemento(campos::VELOCIDAD_ANGULAR, i), -40.0 - static_cast<double>(i)));
    }
    lista.push_back(numero(92, campos::BOLA_NOMINADA, I32));
    lista.push_back(numero(96, campos::TRONERA_NOMINADA, 0x05060708));
    lista.push_back(numero(100, campos::INICIO_TURNO, 0x6A5B4C3D));
    lista.push_back(numero(106, campos::FALLO_GOLPE, std::uint8_t{1}));
    return lista;
}

std::vector<Campo> usuario(bool conValor) {
    std::vector<Campo> lista{numero(4, campos::TIPO_USUARIO, 0x01010101), numero(8, campos::ID_USUARIO, I32)};
    if (conValor) lista.push_back(numero(12, campos::VALOR_USUARIO, -3.75f));
    return lista;
}

std::vector<Campo> curva() {
    std::vector<Campo> lista;
    for (std::size_t i = 0; i < campos::MAXIMO_MUESTRAS_CURVA; ++i) {
        lista.push_back(numero(4 + 4 * i, NetAccion::elemento(campos::TIEMPO_CURVA, i), 0.01f * static_cast<float>(i + 1)));
        lista.push_back(numero(64 + 4 * i, NetAccion::elemento(campos::POSICION_CURVA, i), -0.1f * static_cast<float>(i + 1)));
    }
    lista.push_back(numero(124, campos::MUESTRAS_CURVA, std::uint8_t{15}));
    return lista;
}

std::vector<Caso> casos() {
    const std::uint8_t libre = 0xFF;
    return {
        {tipos::ACCION_CHECK, 2, 9, 4, {}},
        {tipos::ACCION_CHECK_ANSWER, 3, -1, 7, {}},
        {tipos::ACCION_AIM_UPDATE, 1, 12, 300, apunte(false)},
        {tipos::ACCION_SHOT, 1, 13, 300, apunte(true)},
        {tipos::ACCION_BALL_POSITION, 0, 2, 5,
         {numero(4, campos::INDICE_BOLA, I32), numero(8, campos::POSICION_BOLA, 0.635),
          numero(16, NetAccion::elemento(campos::POSICION_BOLA, 1), -1.27),
          numero(24, NetAccion::elemento(campos::POSICION_BOLA, 2), 0.028575)}},
        {tipos::ACCION_CUE_SELECTED, 0, 3, 5, {numero(4, campos::TACO_ELEGIDO, U16)}},
        {tipos::ACCION_TURN_OPTION, 0, 3, 5, {numero(4, campos::CLAVE_OPCION, I32), numero(8, campos::VALOR_OPCION, U8)}},
        {tipos::ACCION_RULES_ANSWER, 0, 3, 5, {numero(4, campos::RESPUESTA_REGLAS, I32)}},
        {tipos::ACCION_RULES_CHOICE, 0, 3, 5, {numero(4, campos::BOLA_ELEGIDA, 0x0A0B0C0D)}},
        {tipos::ACCION_TURN_FLAG, 0, 3, 5, {}},
        {tipos::ACCION_STATE_RECORD, 0, 3, 5,
         {numero(4, campos::LONGITUD_DATOS_RAW, std::uint32_t{0x60616263}), bloque(8, 96, campos::DATOS_RAW)}},
        {tipos::ACCION_TURN_STATE, 0, 3, 5, cabeceraEstado(), 40},
        {tipos::ACCION_PING, libre, -1, -1, {}},
        {tipos::ACCION_PING_ANSWER, libre, -1, -1, {}},
        {tipos::ACCION_PING_ANSWER_ALT, libre, -1, -1, {}},
        {tipos::ACCION_END_MATCH, 1, 8, 5, {numero(4, campos::MOTIVO_FIN, I32), numero(8, campos::GANADOR_FIN, I16)}},
        {tipos::ACCION_GAME_RESULT, 1, -1, 5, resultado()},
        {tipos::ACCION_GAME_CLOSED, libre, -1, 5, {}},
        {tipos::ACCION_MATCH_ENDED, 1, 8, 5, {numero(4, campos::MOTIVO_FIN, 0x02030405), numero(8, campos::GANADOR_FIN, I16)}},
        {tipos::ACCION_CHAT, libre, -1, -1, {bloque(4, 91, campos::FRAGMENTO_CHAT)}},
        {tipos::ACCION_MATCH_RESULT, libre, -1, -1, resultado()},
        {tipos::ACCION_STATE_QUERY, libre, -1, -1, {}},
        {tipos::ACCION_STATE_NO, libre, -1, -1, {}},
        {tipos::ACCION_MATCH_HASH, libre, -1, -1, {bloque(4, 32, campos::HASH_PARTIDA)}},
        {tipos::ACCION_RAW_DATA, 2, 6, 5, {numero(19, campos::ETIQUETA_RAW, U16)}, 1000},
        {tipos::ACCION_USER_JOINED, libre, -1, -1, usuario(false), 731},
        {tipos::ACCION_USER_LEFT, libre, -1, -1, usuario(true)},
        {tipos::ACCION_USER_STATUS, libre, -1, -1,
         {numero(4, campos::ID_USUARIO_ESTADO, I32), numero(8, campos::ESTADO_USUARIO, U8)}},
        {tipos::ACCION_USER_CHANGED, libre, -1, -1, usuario(true)},
        {tipos::ACCION_ROOM_CLOSED, libre, -1, -1, {}},
        {tipos::ACCION_MATCH_CLOSED, libre, -1, -1, {}},
        {tipos::ACCION_RAW_STATE, 0, 3, 5, cabeceraEstado(), 1},
        {tipos::ACCION_STATE_DIGEST, 0, 3, 5,
         {numero(4, campos::PARTIDA_ESTADO, U16), numero(6, campos::JUEGO_ESTADO, U8),
          numero(7, campos::TIRO_ESTADO, std::uint16_t{0x1D2C}), bloque(9, 33, campos::RESUMEN_ESTADO)}},
        {tipos::ACCION_RAW_STATE_END, 0, 3, 5, cabeceraEstado(), 0},
        {tipos::ACCION_STROKE_CURVE, 0, 4, 5, curva()},
        {tipos::ACCION_MATCH_CONFIGURATION, libre, -1, -1, {}, 300},
        {tipos::ACCION_SERVER_NOTICE, libre, -1, -1, {}},
        {tipos::ACCION_CLIENT_NOTICE, libre, -1, -1, {numero(4, campos::ID_USUARIO_AUSENTE, I32)}},
        {tipos::ACCION_SERVER_TIME, libre, -1, -1, {numero(4, campos::MILISEGUNDOS_SERVIDOR, 0x00C0FFEE)}},
    };
}

std::vector<std::uint8_t> adjuntoDe(const Caso& caso) {
    std::vector<std::uint8_t> datos(caso.adjunto);
    for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<std::uint8_t>(i * 7 + caso.tipo);
    return datos;
}

TEST(NetAccionTest, IsExactly131PackedBytesAndEveryBuiltMessageStartsZeroed) {
    static_assert(sizeof(NetAccion) == 131);
    const NetAccion vacio;
    EXPECT_TRUE(std::all_of(vacio.bytes.begin(), vacio.bytes.end(), [](std::uint8_t b) { return b == 0; }));

    const NetAccion sesion = NetAccion::deSesion(tipos::ACCION_CHAT);
    const NetAccion recepcion = NetAccion::paraRecibir();
    const std::array<std::uint8_t, 6> trailerSesion{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    const std::array<std::uint8_t, 6> trailerRecepcion{0xFE, 0xFE, 0xFF, 0xFE, 0xFF, 0x00};
    EXPECT_TRUE(std::equal(trailerSesion.begin(), trailerSesion.end(), sesion.bytes.begin() + 125));
    EXPECT_TRUE(std::equal(trailerRecepcion.begin(), trailerRecepcion.end(), recepcion.bytes.begin() + 125));
    EXPECT_EQ(sesion.bytes[0], 23);
    EXPECT_TRUE(std::all_of(sesion.bytes.begin() + 1, sesion.bytes.begin() + 125, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(sesion.sinPartida() && sesion.cualquierJuego() && recepcion.sinPartida() && recepcion.cualquierJuego());
    EXPECT_FALSE(NetAccion::deMatch(tipos::ACCION_SHOT, 0, 3, 0).sinPartida());

    NetAccion accion;
    EXPECT_THROW(accion.escribir(CampoNetAccion<std::int32_t>{128}, 1), std::out_of_range);
    EXPECT_THROW(accion.escribirTexto(campos::HASH_PARTIDA, std::string(33, 'a')), std::length_error);
    accion.escribirTexto(campos::RESUMEN_ESTADO, "abc");
    EXPECT_EQ(accion.texto(campos::RESUMEN_ESTADO), "abc");
}

// Both ways over TLS: the stand-in lays every type out byte by byte at the table's offsets
// (other payload bytes 0xA5, so a field read too wide shows) and the client reads it field by
// field, with its attached data; the client builds every type from a zeroed message and the
// stand-in finds each field at its offset and every other byte 0.
TEST(NetAccionTest, EveryTypeCarriesItsFieldsAtTheirOffsetsBothWays) {
    ConexionEstablecida red;
    for (const Caso& caso : casos()) {
        SCOPED_TRACE("type " + std::to_string(caso.tipo));
        MensajeServidor enviado = MensajeServidor::nuevo(caso.tipo);
        std::fill(enviado.bytes.begin() + 4, enviado.bytes.begin() + 125, std::uint8_t{0xA5});
        for (const Campo& campo : caso.campos) std::copy(campo.bytes.begin(), campo.bytes.end(), enviado.bytes.begin() + campo.offset);
        enviado.bytes[125] = caso.indiceJuego;
        enviado.poner(126, 2, static_cast<std::uint16_t>(caso.numeroTiro));
        enviado.poner(128, 2, static_cast<std::uint16_t>(caso.numeroPartida));
        enviado.adjunto = adjuntoDe(caso);
        ASSERT_TRUE(red.conexion.enviarMensaje(enviado));

        const NetAccion leido = leerNetAccion(*red.flujo);
        EXPECT_EQ(leido.tipo(), caso.tipo);
        EXPECT_EQ(leido.indiceJuego(), caso.indiceJuego);
        EXPECT_EQ(leido.numeroTiro(), caso.numeroTiro);
        EXPECT_EQ(leido.numeroPartida(), caso.numeroPartida);
        EXPECT_EQ(leido.bytes[130], 0);
        for (const Campo& campo : caso.campos) campo.comprobarLectura(leido);
        if (caso.tipo == tipos::ACCION_USER_JOINED) {
            std::vector<std::uint8_t> registro(tipos::TAMANO_REGISTRO_USUARIO);
            leerExacto(*red.flujo, registro.data(), registro.size(), std::chrono::milliseconds(2000));
            EXPECT_EQ(registro, enviado.adjunto);
        } else if (tipos::llevaDatosAdjuntos(caso.tipo)) {
            EXPECT_EQ(leerDatosAdjuntos(*red.flujo), enviado.adjunto);
        }

        if (caso.tipo == tipos::ACCION_USER_JOINED) continue;  // only servers send it
        NetAccion propio = NetAccion::deMatch(caso.tipo, caso.indiceJuego, caso.numeroTiro, caso.numeroPartida);
        for (const Campo& campo : caso.campos) campo.escribir(propio);
        if (tipos::llevaDatosAdjuntos(caso.tipo)) enviarNetAccion(*red.flujo, propio, enviado.adjunto);
        else enviarNetAccion(*red.flujo, propio);
        const std::optional<MensajeServidor> recibido = red.conexion.esperarMensaje();
        ASSERT_TRUE(recibido.has_value());
        EXPECT_EQ(recibido->tipo(), caso.tipo);
        EXPECT_EQ(recibido->indiceJuego(), caso.indiceJuego);
        EXPECT_EQ(recibido->numeroTiro(), caso.numeroTiro);
        EXPECT_EQ(recibido->numeroPartida(), caso.numeroPartida);
        EXPECT_EQ(recibido->reservado(), 0);
        std::array<bool, 131> ocupado{};
        std::fill(ocupado.begin(), ocupado.begin() + 4, true);
        std::fill(ocupado.begin() + 125, ocupado.end(), true);
        for (const Campo& campo : caso.campos) {
            EXPECT_TRUE(std::equal(campo.bytes.begin(), campo.bytes.end(), recibido->bytes.begin() + campo.offset))
                << "field at " << campo.offset;
            std::fill(ocupado.begin() + campo.offset, ocupado.begin() + campo.offset + campo.bytes.size(), true);
        }
        for (std::size_t i = 0; i < ocupado.size(); ++i)
            if (!ocupado[i]) {
                EXPECT_EQ(recibido->bytes[i], 0) << "byte " << i;
            }
        if (tipos::llevaDatosAdjuntos(caso.tipo)) {
            EXPECT_EQ(recibido->adjunto, enviado.adjunto);
        }
    }
}

TEST(NetAccionTest, BlockingReadsFailWithTheirContextAndNeverYieldAPartMessage) {
    {  // the server stalls after 60 bytes: the deadline runs out
        ConexionEstablecida red;
        ASSERT_TRUE(red.conexion.enviar(std::vector<std::uint8_t>(60, 0x05)));
        try {
            leerNetAccion(*red.flujo, LimitesRed{std::chrono::milliseconds(300)});
            ADD_FAILURE() << "a part of a message was taken as whole";
        } catch (const boost::system::system_error& error) {
            EXPECT_EQ(error.code(), boost::asio::error::timed_out);
            EXPECT_EQ(std::string(error.what()).rfind("read: ", 0), 0u) << error.what();
        }
    }
    {  // the server closes after 60 bytes
        ConexionEstablecida red;
        ASSERT_TRUE(red.conexion.enviar(std::vector<std::uint8_t>(60, 0x05)));
        red.conexion.cerrar();
        try {
            leerNetAccion(*red.flujo);
            ADD_FAILURE() << "a part of a message was taken as whole";
        } catch (const boost::system::system_error& error) {
            EXPECT_NE(error.code(), boost::asio::error::timed_out);
            EXPECT_EQ(std::string(error.what()).rfind("read: ", 0), 0u) << error.what();
        }
    }
}

TEST(NetAccionTest, AnAttachedLengthAboveTheLimitIsRefusedBeforeAnythingIsRead) {
    ConexionEstablecida red;
    MensajeServidor mensaje = MensajeServidor::nuevo(tipos::ACCION_RAW_DATA);
    std::vector<std::uint8_t> bytes(mensaje.bytes.begin(), mensaje.bytes.end());  // lengths written by hand
    for (std::uint32_t longitud : {(1u << 20) + 1, 0xFFFFFFFFu})
        for (std::size_t i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(longitud >> (8 * i)));
    ASSERT_TRUE(red.conexion.enviar(bytes));

    leerNetAccion(*red.flujo);
    EXPECT_THROW(leerDatosAdjuntos(*red.flujo), std::length_error);
    EXPECT_THROW(leerDatosAdjuntos(*red.flujo, LimitesRed{std::chrono::milliseconds(1000), 0xFFFFFFFEu}),
                 std::length_error);

    MensajeServidor pequeno = MensajeServidor::nuevo(tipos::ACCION_RAW_DATA);
    pequeno.adjunto.assign(64, 0x42);
    ASSERT_TRUE(red.conexion.enviarMensaje(pequeno));
    leerNetAccion(*red.flujo);
    EXPECT_THROW(leerDatosAdjuntos(*red.flujo, LimitesRed{std::chrono::milliseconds(1000), 63}), std::length_error);
}

TEST(NetAccionTest, ClosingTheSocketNeverRaises) {
    {  // a healthy stream: the server sees the client go, and a second close does nothing
        ConexionEstablecida red;
        EXPECT_NO_THROW(cerrarSocket(*red.flujo));
        EXPECT_FALSE(red.flujo->lowest_layer().is_open());
        EXPECT_TRUE(red.conexion.esperarCierreCliente());
        EXPECT_NO_THROW(cerrarSocket(*red.flujo));
    }
    {  // the TLS shutdown fails: the server has reset the connection
        ConexionEstablecida red;
        red.conexion.reiniciar();
        EXPECT_THROW(leerNetAccion(*red.flujo), boost::system::system_error);
        EXPECT_NO_THROW(cerrarSocket(*red.flujo));
        EXPECT_FALSE(red.flujo->lowest_layer().is_open());
    }
    {  // the TLS shutdown fails: the socket's own sending side is shut already
        ConexionEstablecida red;
        red.flujo->lowest_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both);
        EXPECT_NO_THROW(cerrarSocket(*red.flujo));
        EXPECT_FALSE(red.flujo->lowest_layer().is_open());
    }
    {  // a stream that never connected
        auto contexto = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
        FlujoTls flujo(contexto);
        EXPECT_NO_THROW(cerrarSocket(flujo));
    }
}

// The stand-in's other certificates, for the tests of refused servers: a client that trusts one
// authority refuses a server whose certificate another authority signed.
TEST(NetAccionTest, AServerCertifiedByAnotherAuthorityIsRefused) {
    ServidorJuegoPrueba servidor(AjustesServidorPrueba{CertificadoServidor::OTRA_AUTORIDAD});
    EXPECT_THROW(conectarCliente(servidor.puerto()), boost::system::system_error);
    EXPECT_TRUE(esperarQue([&] { return servidor.handshakesFallidos() == 1; }));
    EXPECT_NO_THROW(conectarCliente(servidor.puerto(), certificadosPrueba().otraAutoridadPem));
    EXPECT_TRUE(servidor.esperarConexion().has_value());
}

TEST(NetAccionTest, ErrorTexts) {
    EXPECT_STREQ(connection_error("").what(), "Connection error: (empty)");
    EXPECT_STREQ(connection_error("Receiving room's data.").what(), "Connection error: Receiving room's data.");
    const boost::system::system_error lectura(boost::system::error_code(104, boost::system::system_category()), "read");
    EXPECT_EQ(textoErrorSistema(lectura), "(104) read: " + boost::system::error_code(104, boost::system::system_category()).message());
}

}  // namespace
