// The per-side record of one game's statistics (32 bytes, written raw inside the game result):
// what each rule set counts for a side (balls pocketed, shots, visits, fouls, runs ...). Every
// rule set counts fouls in `fouls`; the other fields are filled by the rule sets that keep
// them and cleared by their normalisation of the record.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/ByteCursor.h"
#include "foundation/ByteVector.h"

struct RegistroJugador {
    /// Bytes of the record in the serialised game result.
    static constexpr std::size_t TAMANO = 32;

    std::int32_t ballsPocketed = -1;         ///< offset 0: object balls pocketed
    std::int32_t shotsMade = 0;              ///< offset 4: shots played
    std::int32_t turns = 0;                  ///< offset 8: visits to the table
    std::uint8_t fouls = 0;                  ///< offset 12: fouls
    std::uint8_t reservado = 0xFF;           ///< offset 13: not used by the rules
    std::int16_t breakGame = 0;              ///< offset 14: the side broke this game
    std::uint8_t ballsOnBreak = 0xFF;        ///< offset 16: balls pocketed on the break
    std::uint8_t shotsSpecialBall = 0xFF;    ///< offset 17: shots at the money ball
    std::int16_t madeSpecialBall = 0x7FFF;   ///< offset 18: won by pocketing the money ball
    std::int16_t specialBallOnBreak = 0x7FFF;///< offset 20: won with the money ball on the break
    std::int32_t maxRun = 0;                 ///< offset 22: best run in one visit
    std::int32_t serieActual = 0;            ///< offset 26: the current run
    std::int16_t isRunout = 0;               ///< offset 30: the winner ran out the game

    /// The 32 bytes, little-endian, fields back to back.
    std::array<std::uint8_t, TAMANO> bytes() const;
    /// The record of 32 bytes laid out as `bytes` writes them.
    static RegistroJugador desdeBytes(const std::array<std::uint8_t, TAMANO>& bytes);

    /// Appends the 32 bytes to `out`; returns `out`.
    ByteVector& serialize(ByteVector& out) const;
    /// Reads 32 bytes at the cursor (BadRecord when fewer are left).
    static RegistroJugador leer(ByteCursor& cursor);

    bool operator==(const RegistroJugador&) const = default;
};
