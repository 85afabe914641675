// How an online session reaches its game server: the certificate authority the server's
// certificate must chain to, the name it must carry, the 32-byte client identification of the
// log-in record, and the one time source of the session's waits (tests replace it so that the
// 3-second pauses cost nothing). The installation's settings file provides the first three.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct AjustesConexionJuego {
    /// PEM file of the authority that signs the game servers' certificates.
    std::filesystem::path autoridad;
    /// The 32 bytes every client of this build sends when it logs in; none when not configured.
    std::optional<std::array<std::uint8_t, 32>> constanteCliente;
    /// The name the server's certificate must carry; empty: the launch record's server.
    std::string nombreServidor;
    /// Waits of the session (between log-in attempts, reconnections): sleeps by default.
    std::function<void(std::chrono::milliseconds)> dormir;
    /// Longest wait for any one answer of the server during the log-in and for the room record.
    std::chrono::milliseconds plazoLectura{10000};
    /// Longest wait for the counts, then for the records, of the room's user list.
    std::chrono::milliseconds plazoListaUsuarios{10000};
    /// Most users a room's list may announce; more is a connection error before any allocation.
    std::uint32_t maximoUsuarios = 1000;
};

/// This installation's settings: "game_server_ca_file", "client_constant" (64 hexadecimal
/// digits) and "game_server_name" of its settings file; the waits sleep.
AjustesConexionJuego ajustesConexionInstalacion();

/// The 32 bytes written as 64 hexadecimal digits in `texto`; none for any other text.
std::optional<std::array<std::uint8_t, 32>> constanteDesdeHex(const std::string& texto);
