// The game-server stand-in's match start, for tests: on a test's request it pings the clients
// of a room, sends the start record it builds from the room's teams to those that wait for a
// start (answer 15), collects every such client's match hash and gives each the verdict (0 when
// all agree, a scripted player counting as agreeing), then the configuration block. It also
// builds the room messages a server sends on its own: users joining, leaving and changing and
// their status, the room closed, the state query, notices, the server time and configurations.
// Like the rest of the stand-in it encodes everything itself and shares no code with the client.
#pragma once

#include "online/standin/ServidorJuegoPrueba.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cuevora::test {

/// One team of the start record: its texts and its users' 731-byte records.
struct EquipoInicioPrueba {
    std::string nombre;
    std::string nacionalidad;
    std::vector<std::vector<std::uint8_t>> usuarios;
};

/// The match-start record as the stand-in lays it out: its version word 0, the seed, the match
/// number, the start mode, the two texts (u16 length + bytes), a 16-bit value, the teams (a u8
/// count; each behind its version word 0: name, nationality, avatar digest, id, a u8 user count
/// and the records).
struct RegistroInicioPrueba {
    std::int32_t semilla = 1213;
    std::int16_t numeroPartida = 7;
    std::int32_t modoInicio = 1;
    std::string textoA = "Round 1";
    std::string textoB = "Table 3";
    std::vector<EquipoInicioPrueba> equipos;

    std::vector<std::uint8_t> codificar() const;
};

/// Choices of one match start.
struct AjustesInicioPrueba {
    /// The record's bytes; when empty the stand-in encodes `registro`.
    std::vector<std::uint8_t> bytesRegistro;
    RegistroInicioPrueba registro;
    /// The hash the scripted player holds; none: it agrees with the clients.
    std::optional<std::string> hashGuionizado;
    /// The verdict sent when the hashes differ.
    std::uint32_t veredictoDistinto = 1;
    /// The configuration block's values.
    std::vector<std::uint32_t> configuracion;
    /// The line is closed after the answer to the ping, before the record.
    bool cerrarTrasRespuesta = false;
    /// The line is closed after the record, before the hash arrives (a failed hash write or
    /// verdict read on the client).
    bool cerrarTrasRegistro = false;
};

/// What one client did in the start.
struct ClienteInicioPrueba {
    std::int32_t respuesta = 0;  ///< 15, 16, or 0 when no answer came
    std::string hash;            ///< the 32 characters of its ACCION_MATCH_HASH; empty: none
    std::uint32_t veredicto = 0;
};

/// Runs a match start with `clientes` (bounded waits throughout) and reports what each did.
std::vector<ClienteInicioPrueba> iniciarPartida(std::vector<ConexionPrueba> clientes, const AjustesInicioPrueba& ajustes);

/// Room messages of the server (session trailer).
MensajeServidor usuarioEntraPrueba(std::int32_t tipoUsuario, std::uint32_t id, const std::vector<std::uint8_t>& registro);
MensajeServidor usuarioSalePrueba(std::int32_t tipoUsuario, std::uint32_t id);
MensajeServidor usuarioCambiaPrueba(std::int32_t tipoUsuario, std::uint32_t id, float valor);
MensajeServidor estadoUsuarioPrueba(std::uint32_t id, std::uint8_t estado);
MensajeServidor horaServidorPrueba(std::int32_t milisegundos);
MensajeServidor configuracionPrueba(std::vector<std::uint8_t> bytes);

}  // namespace cuevora::test
