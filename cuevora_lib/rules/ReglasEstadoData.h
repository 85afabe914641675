// The rules state record: everything that decides the game in progress (the game result, the
// opening lag, who breaks, who shoots, the called ball and pocket, the break and foul flags,
// the last foul and message). Every rule set derives its own record from it and appends its
// fields; records travel serialised with every shot (game-server messages, replays), base
// fields first. `tamano` holds a constant of each rule set (203 for the base record), written
// by the constructors only.
//
// Serial form: the game result and the lag, each behind its 4-byte version word, then
// modoInicio, bolaObjetivo, jugador, jugadorAnterior, the 12 turn-option keys, the five bytes
// from juegoTerminado to tiempoAgotado, tamano, textoFalta, mensajeId, mensajeMs, falta and
// mensajePendiente. The called ball and pocket do not travel: reading leaves them as they are.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/Serializable.h"
#include "rules/LagInfo.h"
#include "rules/ReglasBillar.h"
#include "players/ResultadoPartida.h"

class ReglasBillar::ReglasEstadoData : public Serializable {
public:
    /// The record-size constant of the base record.
    static constexpr std::int32_t TAMANO_BASE = 203;
    /// Bytes of the base record's serial form.
    static constexpr std::size_t TAMANO_SERIE = 4 + ResultadoPartida::TAMANO_SERIE + 4 + LagInfo::TAMANO_SERIE + 4 + 3 +
                                                12 + 5 + 16 + 2;

    /// The reset values, a fresh game result (points flag 0), no call, and tamano 203.
    ReglasEstadoData();
    ReglasEstadoData(const ReglasEstadoData&) = default;
    ReglasEstadoData& operator=(const ReglasEstadoData&) = default;
    ~ReglasEstadoData() override = default;

    /// Back to the reset values: the game result reset (its points flag kept), the lag reset,
    /// ball 1 the target, no call, side 0 to shoot, the break to come, no foul and no message.
    /// modoInicio, tamano and mensajeMs are left as they are.
    void reiniciar();

    /// Appends the base fields (a derived record appends its own after calling this).
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the base fields. BadRecord (the record left as it was) for short bytes, a side
    /// outside 0 and 1, an unknown break mode, or the nested records' errors.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    ResultadoPartida resultado;                ///< the current game's result
    LagInfo sorteo;                            ///< the opening lag
    std::int32_t modoInicio = 0;               ///< who breaks the first game: 0 side 0, 1 side 1, 2 lag,
                                               ///< 3 random, 4 highest rating, 5 lowest rating
    std::int8_t bolaObjetivo = 1;              ///< ball the cue turns towards when a turn begins
    std::int8_t bolaNominada = -1;             ///< called ball, -1 none (does not travel)
    std::int8_t troneraNominada = -1;          ///< called pocket (1-based), -1 none (does not travel)
    std::int8_t jugador = 0;                   ///< the side to shoot
    std::int8_t jugadorAnterior = 0;           ///< the side that shot the previous shot
    std::array<std::uint8_t, 12> clavesOpcionesTurno{};  ///< offered keys, 0xFF after the last
                                               ///< (filled in the serialised copy only)
    std::uint8_t juegoTerminado = 0;           ///< the game is over
    std::uint8_t ultimoSaque = 0;              ///< the side that broke this game; cleared on reset.
                                               ///< Noted by the series when a game starts afresh, it
                                               ///< travels with the state, so that a resumed game keeps it
    std::uint8_t bolaEnManoCocina = 0;         ///< the coming shot is taken from behind the head string
    std::uint8_t saque = 1;                    ///< the coming shot is a break
    std::uint8_t tiempoAgotado = 0;            ///< the shot being judged ran out of time
    std::int32_t tamano = TAMANO_BASE;         ///< the record-size constant of the rule set
    std::int32_t textoFalta = 0;               ///< text id of the last foul
    std::int32_t mensajeId = 0;                ///< text id of a message for the players
    std::int32_t mensajeMs = 0;                ///< how long that message shows, milliseconds
    std::uint8_t falta = 0;                    ///< a foul was called on the shot being judged
    std::uint8_t mensajePendiente = 0;         ///< mensajeId is to be shown
};
