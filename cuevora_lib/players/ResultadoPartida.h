// The result of one game: each side's score and game statistics, the winner and whether a
// side conceded. The rules state record owns one; the rule sets fill it while the game runs,
// the match engine writes a concession into it, and the match result counts the game for the
// winner. Serialised form (85 bytes): the two scores, the two concession words, the two
// 32-byte statistics records, the points flag, the winner.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/Serializable.h"
#include "players/RegistroJugador.h"

class ResultadoPartida : public Serializable {
public:
    /// Bytes of the serialised form.
    static constexpr std::size_t TAMANO_SERIE = 85;

    /// Reset values with the points flag 0.
    ResultadoPartida();
    ResultadoPartida(const ResultadoPartida&) = default;
    ResultadoPartida& operator=(const ResultadoPartida&) = default;
    ~ResultadoPartida() override = default;

    /// Scores and concessions 0, both statistics records empty, no winner (-1); the points
    /// flag is left as it is.
    void reiniciar();

    /// Appends the 85 bytes: puntos, abandono, the two records, porPuntos, ganador.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the 85 bytes; throws BadRecord (leaving the record as it was) when they are
    /// short or name a winner other than -1, 0 or 1.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    std::array<std::int32_t, 2> puntos{};          ///< each side's score (rule sets with points)
    std::uint8_t porPuntos = 0;                     ///< the game is decided on points
    std::int32_t ganador = -1;                      ///< side that won the game, -1 undecided
    std::array<std::int32_t, 2> abandono{};         ///< 1 for a side that conceded the game
    std::array<RegistroJugador, 2> registros{};     ///< each side's statistics
};
