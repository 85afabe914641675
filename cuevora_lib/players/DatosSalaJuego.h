// The game room's record: 665 fixed bytes, little-endian and packed, naming everything a match
// of the room is played with (rule set, table, cloth and its colour and wear, ball set, cue ball,
// venue), the match settings (sets, games, breaker, break policy, the 15 rules option values,
// the shot clock), the venue's brands, the server's ping interval and a short JSON text of room
// data. The game server sends it after log-in; the local set-up screen builds one the same way.
// Texts are read up to their first NUL and never past their field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "players/MatchTimeoutCfg.h"
#include "players/RegistroFijo.h"

class DatosSalaJuego : public RegistroFijo<665> {
public:
    /// Number of rules option slots.
    static constexpr std::size_t NUM_OPCIONES = 15;

    // Offsets of the fields and widths of the texts.
    static constexpr std::size_t REGLAS = 4, MESA = 54, TAPETE = 104, COLOR_TAPETE = 154, USO_TAPETE = 204,
                                 JUEGO_BOLAS = 207, BOLA_BLANCA = 257, SUCIEDAD = 307, ESCENARIO = 309,
                                 SETS = 359, JUEGOS = 361, SAQUE_INICIAL = 367, POLITICA_SAQUE = 371,
                                 OPCIONES = 377, TEMPORIZADOR = 437, MARCAS = 485, INTERVALO_PING = 533,
                                 DATOS_SALA = 537;
    static constexpr std::size_t ANCHO_NOMBRE = 50, ANCHO_DATOS_SALA = 128, ANCHO_MARCA = 4;

    /// A record before reading: the shot clock's two times at 30 s, every other byte 0.
    DatosSalaJuego();

    // ---- reading --------------------------------------------------------------------------
    std::string nombreReglas() const { return texto(REGLAS, ANCHO_NOMBRE); }
    std::string nombreMesa() const { return texto(MESA, ANCHO_NOMBRE); }
    std::string nombreTapete() const { return texto(TAPETE, ANCHO_NOMBRE); }
    std::string nombreColorTapete() const { return texto(COLOR_TAPETE, ANCHO_NOMBRE); }
    /// The cloth's wear, percent.
    std::uint16_t usoTapete() const { return leer<std::uint16_t>(USO_TAPETE); }
    std::string nombreJuegoBolas() const { return texto(JUEGO_BOLAS, ANCHO_NOMBRE); }
    std::string nombreBolaBlanca() const { return texto(BOLA_BLANCA, ANCHO_NOMBRE); }
    /// The balls' dirt level.
    std::int16_t suciedadBolas() const { return leer<std::int16_t>(SUCIEDAD); }
    std::string nombreEscenario() const { return texto(ESCENARIO, ANCHO_NOMBRE); }
    std::int16_t setsPorPartido() const { return leer<std::int16_t>(SETS); }
    std::int16_t juegosPorSet() const { return leer<std::int16_t>(JUEGOS); }
    std::int32_t saqueInicial() const { return leer<std::int32_t>(SAQUE_INICIAL); }
    std::int32_t politicaSaque() const { return leer<std::int32_t>(POLITICA_SAQUE); }
    /// The 4 bytes of option slot `i` (0..14) as an int32 (a float travels as its bits).
    std::int32_t valorOpcion(std::size_t i) const;
    /// The shot clock's fields (offsets 441 to 465) copied into `cfg`: the two words into its
    /// base words, then enabled, seconds, extensions, secondsExt and saveExt.
    void leerTemporizador(MatchTimeoutCfg& cfg) const;
    /// The venue's brand names with their group (1 to 3), in slot order; empty slots skipped.
    std::vector<std::pair<std::string, std::int32_t>> marcasEscenario() const;
    /// The server's ping interval, seconds.
    std::int32_t intervaloPing() const { return leer<std::int32_t>(INTERVALO_PING); }
    /// The room-data text when its field holds a NUL and the text is at least 3 characters.
    std::optional<std::string> datosSala() const;

    // ---- building (the local set-up screen; texts and numbers: setTexto, escribir) ----------
    /// The shot clock's fields from `cfg` (the inverse of leerTemporizador).
    void escribirTemporizador(const MatchTimeoutCfg& cfg);
};
