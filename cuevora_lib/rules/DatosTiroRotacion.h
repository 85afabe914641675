// What the rotation games (nine-ball, ten-ball) gather from one shot's billiards events before
// they judge it: the balls pocketed (and in which pocket), sent off the table, sent to a
// cushion (before or after the first ball contact) and, during the break, driven across the
// head string; the first ball the cue ball met and the number of contacts. Indexed by ball
// number, sized to the ball set; emptied before every evaluation.
//
// Event data comes from the simulator or from a replay: a ball number outside the set is
// ignored rather than trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EventoTurno;

struct DatosTiroRotacion {
    /// Rows of the table's zone grid on the head side of the head string (rows 0 to 3).
    static constexpr std::int32_t ULTIMA_FILA_CABECERA = 3;

    /// Sizes every per-ball list to `numBolas` balls and empties the record.
    void dimensionar(std::size_t numBolas);
    /// Back to an empty shot, keeping the size.
    void reiniciar();
    /// Records one event of the shot; `esSaque` tells whether the shot is the break (only then
    /// do balls crossing the head string count). Types other than 0, 1, 2, 3 and 6 are ignored.
    void registrar(const EventoTurno& evento, bool esSaque);

    /// Number of balls the record holds.
    std::size_t numBolas() const { return bolasEmbocadas.size(); }
    /// True when `bola` is a ball of the record.
    bool valida(std::int64_t bola) const { return bola >= 0 && static_cast<std::size_t>(bola) < numBolas(); }
    /// Whether ball `bola` was pocketed (false for a number outside the record).
    bool embocada(std::int64_t bola) const { return valida(bola) && bolasEmbocadas[static_cast<std::size_t>(bola)]; }
    /// Whether ball `bola` left the table (false for a number outside the record).
    bool fueraMesa(std::int64_t bola) const { return valida(bola) && bolasFueraMesa[static_cast<std::size_t>(bola)]; }
    /// The 1-based pocket of ball `bola`, 0 when not pocketed or outside the record.
    std::int32_t tronera(std::int64_t bola) const { return valida(bola) ? troneraDeBola[static_cast<std::size_t>(bola)] : 0; }
    /// Whether ball `bola` touched a cushion after the first ball contact.
    bool bandaTrasContacto(std::int64_t bola) const {
        return valida(bola) && bolasBandaTrasContacto[static_cast<std::size_t>(bola)];
    }

    std::vector<std::uint8_t> bolasEmbocadas;          ///< pocketed, by ball number
    std::vector<std::uint8_t> troneraDeBola;           ///< pocket (1-based), by ball number
    std::uint8_t numEmbocadas = 0;                     ///< object balls pocketed
    std::vector<std::uint8_t> bolasFueraMesa;          ///< left the table, by ball number
    std::uint8_t numFueraMesa = 0;                     ///< balls that left the table
    std::uint8_t primeraBolaTocada = 0;                ///< the object ball of the first contact (0 none)
    std::int16_t numContactos = 0;                     ///< ball-ball contacts
    std::vector<std::uint8_t> bolasConBanda;           ///< touched a cushion, by ball number
    std::vector<std::uint8_t> bolasBandaTrasContacto;  ///< touched a cushion after a ball contact
    std::int16_t numBolasBanda = 0;                    ///< object balls to a cushion after a contact
    std::vector<std::uint8_t> bolasCruzanLinea;        ///< crossed the head string on the break
    std::int16_t numCruzanLinea = 0;                   ///< object balls across the head string
};
