// The match data of a room: two values the session gives meaning to, the games a competitor
// must win to take a set, the sets it must win to take the match, the break policy, the initial
// breaker and the shot clock's settings. Serialised form: 21 bytes, then the clock settings as
// a nested record (its version word and 14 bytes).
#pragma once

#include <cstdint>

#include "foundation/Serializable.h"
#include "players/MatchTimeoutCfg.h"

class DatosPartido : public Serializable {
public:
    /// Bytes of the serialised form without the nested clock settings.
    static constexpr std::size_t TAMANO_PROPIO = 21;

    /// The defaults: one game per set, one set per match, the other values 0, the clock's defaults.
    DatosPartido() : Serializable(0) {}
    DatosPartido(const DatosPartido&) = default;
    DatosPartido& operator=(const DatosPartido&) = default;
    ~DatosPartido() override = default;

    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the 21 bytes and the nested settings; BadRecord (the record unchanged) on short bytes.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    std::int32_t valorA = 0;          ///< 0 when built by the match manager
    std::uint8_t valorB = 0;          ///< 0 when built by the match manager
    std::int32_t juegosPorSet = 1;    ///< games a competitor must win to take a set
    std::int32_t setsPorPartido = 1;  ///< sets a competitor must win to take the match
    std::int32_t politicaSaque = 0;   ///< break policy, 0 to 4
    std::int32_t saqueInicial = 0;    ///< the competitor who breaks the first game
    MatchTimeoutCfg temporizador;     ///< the shot clock's settings
};
