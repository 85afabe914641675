// The match-start record: the random seed of the match (the physics generator is seeded with it
// at the start of each series), the match number, the start mode (0 a match under way is
// resumed, 1 a new match), two texts kept for the replay's name, and the teams. A locally built
// record has the time in seconds × 1213 as seed, match number 0, start mode 1 and empty texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Serializable.h"
#include "players/NetDataMatchTeam.h"

class NetDatInitPartidoClient : public Serializable {
public:
    NetDatInitPartidoClient() : Serializable(0) {}
    NetDatInitPartidoClient(const NetDatInitPartidoClient&) = default;
    NetDatInitPartidoClient& operator=(const NetDatInitPartidoClient&) = default;
    ~NetDatInitPartidoClient() override = default;

    /// Appends the record, each team as a nested record; std::length_error beyond 255 teams.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads a record; the teams held before are replaced by those read. BadRecord (the record
    /// unchanged) when a text, a team or a count runs past the bytes left.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    /// The seed of a locally built record: `segundos` (time now, seconds) × 1213.
    static std::int32_t semillaLocal(std::int64_t segundos);

    std::int32_t semilla = 0;
    std::int16_t numeroPartido = 0;
    std::int32_t modoInicio = 1;
    std::string textoA;
    std::string textoB;
    std::int16_t valorC = 0;
    std::vector<NetDataMatchTeam> equipos;
};
