// The game server's message: 131 bytes, little-endian and packed, a 32-bit type, a 121-byte
// payload laid out per type, and a trailer that binds the message to a game, a shot and a match.
// Everything the client sends or receives during a session is one of these, sometimes followed
// on the stream by a block of attached data. The layout of every payload field lives here, as
// typed fields (`CampoNetAccion`), so that senders and receivers cannot disagree on an offset or
// a width. Payload bytes that a type does not use carry no meaning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "foundation/BinaryFields.h"
#include "foundation/ByteCursor.h"
#include "foundation/ByteVector.h"

using TipoNetAccion = std::int32_t;

/// Message types. "to server": only this client sends it; "to client": only received; "both":
/// sent by one client and relayed to the others; "local": made by the connection's reader.
namespace tipoNetAccion {
inline constexpr TipoNetAccion ACCION_CHECK = 1;                       ///< to client
inline constexpr TipoNetAccion ACCION_CHECK_ANSWER = 2;                ///< to server
inline constexpr TipoNetAccion ACCION_AIM_UPDATE = 4;                  ///< both
inline constexpr TipoNetAccion ACCION_SHOT = 5;                        ///< both
inline constexpr TipoNetAccion ACCION_BALL_POSITION = 6;               ///< both
inline constexpr TipoNetAccion ACCION_CUE_SELECTED = 7;                ///< both
inline constexpr TipoNetAccion ACCION_TURN_OPTION = 8;                 ///< both
inline constexpr TipoNetAccion ACCION_RULES_ANSWER = 9;                ///< both
inline constexpr TipoNetAccion ACCION_RULES_CHOICE = 10;               ///< both
inline constexpr TipoNetAccion ACCION_TURN_FLAG = 11;                  ///< both
inline constexpr TipoNetAccion ACCION_STATE_RECORD = 12;               ///< both
inline constexpr TipoNetAccion ACCION_TURN_STATE = 13;                 ///< to server, attached data
inline constexpr TipoNetAccion ACCION_PING = 14;                       ///< to client
inline constexpr TipoNetAccion ACCION_PING_ANSWER = 15;                ///< to server
inline constexpr TipoNetAccion ACCION_PING_ANSWER_ALT = 16;            ///< to server
inline constexpr TipoNetAccion ACCION_END_MATCH = 17;                  ///< both
inline constexpr TipoNetAccion ACCION_GAME_RESULT = 20;                ///< to server
inline constexpr TipoNetAccion ACCION_GAME_CLOSED = 21;                ///< to server
inline constexpr TipoNetAccion ACCION_MATCH_ENDED = 22;                ///< to client
inline constexpr TipoNetAccion ACCION_CHAT = 23;                       ///< both
inline constexpr TipoNetAccion ACCION_MATCH_RESULT = 24;               ///< both
inline constexpr TipoNetAccion ACCION_STATE_QUERY = 25;                ///< to client
inline constexpr TipoNetAccion ACCION_STATE_NO = 26;                   ///< to server
inline constexpr TipoNetAccion ACCION_MATCH_HASH = 28;                 ///< both
inline constexpr TipoNetAccion ACCION_RAW_DATA = 30;                   ///< to client, attached data
inline constexpr TipoNetAccion ACCION_USER_JOINED = 33;                ///< to client, + 731-byte user record
inline constexpr TipoNetAccion ACCION_USER_LEFT = 34;                  ///< to client
inline constexpr TipoNetAccion ACCION_USER_STATUS = 35;                ///< both
inline constexpr TipoNetAccion ACCION_USER_CHANGED = 36;               ///< to client
inline constexpr TipoNetAccion ACCION_ROOM_CLOSED = 37;                ///< to client
inline constexpr TipoNetAccion ACCION_MATCH_CLOSED = 38;               ///< to client
inline constexpr TipoNetAccion ACCION_RAW_STATE = 39;                  ///< to server, attached data
inline constexpr TipoNetAccion ACCION_LOCAL_CLIENT_DISSCONNECTED = 40; ///< local: the connection is lost
inline constexpr TipoNetAccion ACCION_PING_TIMEOUT = 41;               ///< local: the server is silent
inline constexpr TipoNetAccion ACCION_STATE_DIGEST = 42;               ///< to server
inline constexpr TipoNetAccion ACCION_RAW_STATE_END = 44;              ///< to server, attached data
inline constexpr TipoNetAccion ACCION_STROKE_CURVE = 47;               ///< both
inline constexpr TipoNetAccion ACCION_MATCH_CONFIGURATION = 48;        ///< both, attached data
inline constexpr TipoNetAccion ACCION_SERVER_NOTICE = 49;              ///< to client
inline constexpr TipoNetAccion ACCION_CLIENT_NOTICE = 50;              ///< to server
inline constexpr TipoNetAccion ACCION_SERVER_TIME = 51;                ///< to client

/// Whether a message of type `tipo` is followed on the stream by a u32 length and that many
/// bytes (types 13, 30, 39, 44 and 48).
constexpr bool llevaDatosAdjuntos(TipoNetAccion tipo) {
    return tipo == ACCION_TURN_STATE || tipo == ACCION_RAW_DATA || tipo == ACCION_RAW_STATE ||
           tipo == ACCION_RAW_STATE_END || tipo == ACCION_MATCH_CONFIGURATION;
}
/// Size of the user record that follows ACCION_USER_JOINED on the stream.
inline constexpr std::size_t TAMANO_REGISTRO_USUARIO = 731;
}  // namespace tipoNetAccion

/// A number of type T at a fixed message offset.
template <class T>
struct CampoNetAccion {
    static_assert(std::is_arithmetic_v<T>, "plain numbers only");
    std::size_t offset;
};

/// A block of raw bytes (texts, digests, statistics) at a fixed message offset.
struct BloqueNetAccion {
    std::size_t offset;
    std::size_t longitud;
};

class NetAccion {
public:
    static constexpr std::size_t TAMANO = 131;
    static constexpr std::size_t INICIO_CARGA = 4;     ///< first payload byte
    static constexpr std::size_t TAMANO_CARGA = 121;   ///< payload bytes, offsets 4 to 124

    static constexpr std::uint8_t JUEGO_LIBRE = 0xFF;      ///< game index: not bound to a game
    static constexpr std::uint8_t JUEGO_SIN_LLENAR = 0xFE; ///< game index of a receive buffer
    static constexpr std::int16_t NINGUNO = -1;            ///< shot or match number: not bound
    static constexpr std::int16_t SIN_LLENAR = -2;         ///< shot or match number of a receive buffer

    static constexpr CampoNetAccion<std::int32_t> TIPO{0};
    static constexpr CampoNetAccion<std::uint8_t> INDICE_JUEGO{125};
    static constexpr CampoNetAccion<std::int16_t> NUMERO_TIRO{126};
    static constexpr CampoNetAccion<std::int16_t> NUMERO_PARTIDA{128};
    static constexpr CampoNetAccion<std::uint8_t> RESERVADO{130};

    /// A message whose 131 bytes are all zero (type 0).
    NetAccion() = default;
    /// A zeroed message of type `tipo` carrying the session trailer: game index 0xFF, shot -1,
    /// match -1, reserved 0 (chat, pings and their answers, status, configuration, hash).
    static NetAccion deSesion(TipoNetAccion tipo);
    /// A zeroed message of type `tipo` stamped with a game index, shot and match number.
    static NetAccion deMatch(TipoNetAccion tipo, std::uint8_t indiceJuego, std::int16_t numeroTiro,
                             std::int16_t numeroPartida);
    /// A receive buffer: every byte zero but the trailer, preset to "not filled" (0xFE, -2, -2,
    /// 0), so that a message the reader makes up itself carries it.
    static NetAccion paraRecibir();

    TipoNetAccion tipo() const { return leer(TIPO); }
    void setTipo(TipoNetAccion tipo) { escribir(TIPO, tipo); }
    /// Games of the match already decided when the sender's current game began; 0xFF and
    /// 0xFE match any game.
    std::uint8_t indiceJuego() const { return leer(INDICE_JUEGO); }
    /// The sender's shot counter in its current game (low 16 bits); -1 or -2: no shot.
    std::int16_t numeroTiro() const { return leer(NUMERO_TIRO); }
    /// The match number of the match-start record; -1 or -2: not tied to a match.
    std::int16_t numeroPartida() const { return leer(NUMERO_PARTIDA); }
    /// Writes the whole trailer, reserved byte 0 included.
    void setTrailer(std::uint8_t indiceJuego, std::int16_t numeroTiro, std::int16_t numeroPartida);
    /// True when the match number is -1 or -2: the message skips every ordering test.
    bool sinPartida() const { return numeroPartida() == NINGUNO || numeroPartida() == SIN_LLENAR; }
    /// True when the game index is 0xFF or 0xFE: the message matches any game.
    bool cualquierJuego() const { return indiceJuego() == JUEGO_LIBRE || indiceJuego() == JUEGO_SIN_LLENAR; }

    /// The number at the field's offset, little-endian.
    template <class T>
    T leer(CampoNetAccion<T> campo) const {
        comprobarRango(campo.offset, sizeof(T));
        ByteCursor cursor(bytes.data() + campo.offset, sizeof(T));
        return cursor.read<T>();
    }
    /// Stores `valor` at the field's offset, little-endian.
    template <class T>
    void escribir(CampoNetAccion<T> campo, T valor) {
        comprobarRango(campo.offset, sizeof(T));
        ByteVector codificado;
        writeValue(codificado, valor);
        std::memcpy(bytes.data() + campo.offset, codificado.data(), sizeof(T));
    }
    /// Element `indice` of an array of numbers that starts at the field's offset.
    template <class T>
    static CampoNetAccion<T> elemento(CampoNetAccion<T> primero, std::size_t indice) {
        return {primero.offset + indice * sizeof(T)};
    }

    /// The block's bytes, in place.
    std::span<const std::uint8_t> bloque(BloqueNetAccion campo) const;
    /// Copies `datos` into the block; bytes past `datos` are zeroed. Throws std::length_error
    /// when `datos` is longer than the block.
    void escribirBloque(BloqueNetAccion campo, std::span<const std::uint8_t> datos);
    /// The block read as a text up to its first NUL byte, never past its end.
    std::string texto(BloqueNetAccion campo) const;
    /// Writes the text into the block, NUL-padded; throws std::length_error when it does not
    /// fit (a text as long as the block fits, without a terminator).
    void escribirTexto(BloqueNetAccion campo, const std::string& texto);

    std::array<std::uint8_t, TAMANO> bytes{};

private:
    static void comprobarRango(std::size_t offset, std::size_t ancho);
};
static_assert(sizeof(NetAccion) == NetAccion::TAMANO, "the message is sent as its bytes");
static_assert(std::is_standard_layout_v<NetAccion>);

/// A received message as it is queued and handed to handlers: the message and the block of
/// data attached to it (empty in what the reader thread builds; handlers of types with
/// attached data read it from the stream themselves).
struct MessageData {
    NetAccion accion;
    std::shared_ptr<ByteVector> datos;
};

/// The payload fields of every type, by the type that carries them.
namespace camposNetAccion {
// ACCION_AIM_UPDATE (4) and, the first four, ACCION_SHOT (5)
inline constexpr CampoNetAccion<double> ELEVACION{4};        ///< cue elevation, degrees
inline constexpr CampoNetAccion<double> EFECTO_X{12};        ///< tip offset x
inline constexpr CampoNetAccion<double> EFECTO_Y{20};        ///< tip offset y, height-corrected
inline constexpr CampoNetAccion<double> DIRECCION{28};       ///< aim direction, degrees
inline constexpr CampoNetAccion<double> POSICION_GOLPE{84};  ///< stroke position of the cue (type 4)
inline constexpr CampoNetAccion<std::int16_t> NUMERO_TACO{104}; ///< selected cue index + 1 (types 4, 5)
// ACCION_SHOT (5): the strike record, the calls and the turn's start
inline constexpr CampoNetAccion<double> VELOCIDAD{36};          ///< cue-ball velocity x; y, z follow
inline constexpr CampoNetAccion<double> VELOCIDAD_ANGULAR{60};  ///< cue-ball spin x; y, z follow
inline constexpr CampoNetAccion<std::uint8_t> FALLO_GOLPE{106}; ///< flag byte of the strike record
inline constexpr CampoNetAccion<std::int32_t> BOLA_NOMINADA{92};    ///< -1 none
inline constexpr CampoNetAccion<std::int32_t> TRONERA_NOMINADA{96}; ///< -1 none
inline constexpr CampoNetAccion<std::int32_t> INICIO_TURNO{100};    ///< seconds of the system time
// ACCION_BALL_POSITION (6)
inline constexpr CampoNetAccion<std::int32_t> INDICE_BOLA{4};
inline constexpr CampoNetAccion<double> POSICION_BOLA{8};  ///< x; y at 16, z at 24
// ACCION_CUE_SELECTED (7)
inline constexpr CampoNetAccion<std::uint16_t> TACO_ELEGIDO{4};
// ACCION_TURN_OPTION (8)
inline constexpr CampoNetAccion<std::int32_t> CLAVE_OPCION{4};
inline constexpr CampoNetAccion<std::uint8_t> VALOR_OPCION{8};
// ACCION_RULES_ANSWER (9), ACCION_RULES_CHOICE (10)
inline constexpr CampoNetAccion<std::int32_t> RESPUESTA_REGLAS{4};
inline constexpr CampoNetAccion<std::int32_t> BOLA_ELEGIDA{4};
// ACCION_STATE_RECORD (12): `NetDatosRaw`, a length (at most 96) and the clock's bytes
inline constexpr CampoNetAccion<std::uint32_t> LONGITUD_DATOS_RAW{4};
inline constexpr BloqueNetAccion DATOS_RAW{8, 96};
// Raw-state header of ACCION_TURN_STATE (13), ACCION_RAW_STATE (39), ACCION_RAW_STATE_END (44),
// whose first three fields ACCION_STATE_DIGEST (42) shares
inline constexpr CampoNetAccion<std::uint16_t> PARTIDA_ESTADO{4};
inline constexpr CampoNetAccion<std::uint8_t> JUEGO_ESTADO{6};
inline constexpr CampoNetAccion<std::uint16_t> TIRO_ESTADO{7};
inline constexpr CampoNetAccion<std::uint8_t> PRIMERA_BANDERA{9};
inline constexpr CampoNetAccion<std::uint8_t> SEGUNDA_BANDERA{10};
inline constexpr CampoNetAccion<std::int32_t> BANDO_EN_TURNO{11};
inline constexpr CampoNetAccion<std::int32_t> MIEMBRO_EN_TURNO{15};
inline constexpr BloqueNetAccion RESUMEN_ESTADO{9, 33};  ///< type 42: 32 hex characters and a NUL
// ACCION_END_MATCH (17), ACCION_MATCH_ENDED (22)
inline constexpr CampoNetAccion<std::int32_t> MOTIVO_FIN{4};
inline constexpr CampoNetAccion<std::int16_t> GANADOR_FIN{8};
// Result fields of ACCION_GAME_RESULT (20) and ACCION_MATCH_RESULT (24)
inline constexpr CampoNetAccion<std::int32_t> VALOR_RESULTADO{4};  ///< results so far (20), 0 (24)
inline constexpr CampoNetAccion<std::int32_t> GANADOR{8};
inline constexpr CampoNetAccion<std::int32_t> PUNTOS{12};          ///< competitor 0; competitor 1 at 16
inline constexpr BloqueNetAccion ESTADISTICAS_0{20, 32};
inline constexpr BloqueNetAccion ESTADISTICAS_1{52, 32};
inline constexpr CampoNetAccion<std::int32_t> SEGUNDO_VALOR{84};   ///< competitor 0; competitor 1 at 88
inline constexpr CampoNetAccion<std::uint8_t> POR_PUNTOS{92};
// ACCION_CHAT (23): one chat fragment from offset 4
inline constexpr BloqueNetAccion FRAGMENTO_CHAT{4, 91};
// ACCION_MATCH_HASH (28)
inline constexpr BloqueNetAccion HASH_PARTIDA{4, 32};
// ACCION_RAW_DATA (30)
inline constexpr CampoNetAccion<std::uint16_t> ETIQUETA_RAW{19};
// ACCION_USER_JOINED (33), ACCION_USER_LEFT (34), ACCION_USER_CHANGED (36)
inline constexpr CampoNetAccion<std::int32_t> TIPO_USUARIO{4};  ///< 0 player, other values spectator
inline constexpr CampoNetAccion<std::int32_t> ID_USUARIO{8};
inline constexpr CampoNetAccion<float> VALOR_USUARIO{12};       ///< types 34 and 36
// ACCION_USER_STATUS (35)
inline constexpr CampoNetAccion<std::int32_t> ID_USUARIO_ESTADO{4};
inline constexpr CampoNetAccion<std::uint8_t> ESTADO_USUARIO{8};  ///< 0 present, others away
// ACCION_STROKE_CURVE (47): up to 15 samples
inline constexpr std::size_t MAXIMO_MUESTRAS_CURVA = 15;
inline constexpr CampoNetAccion<float> TIEMPO_CURVA{4};      ///< seconds, 15 of them
inline constexpr CampoNetAccion<float> POSICION_CURVA{64};   ///< stroke positions, 15 of them
inline constexpr CampoNetAccion<std::uint8_t> MUESTRAS_CURVA{124};
// ACCION_CLIENT_NOTICE (50)
inline constexpr CampoNetAccion<std::int32_t> ID_USUARIO_AUSENTE{4};
// ACCION_SERVER_TIME (51)
inline constexpr CampoNetAccion<std::int32_t> MILISEGUNDOS_SERVIDOR{4};
}  // namespace camposNetAccion
