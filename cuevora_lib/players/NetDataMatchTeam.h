// One team of the match-start record: its name, country and avatar (for a one-player team the
// player's nickname, country code and avatar), its id (the player's user id for a one-player
// team) and the 731-byte records of its users, raw. Serialised form: the three texts (2-byte
// length and bytes), the id (int32), the number of users (uint8) and the users' bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Serializable.h"
#include "players/DatosUsuarioSala.h"

class NetDataMatchTeam : public Serializable {
public:
    NetDataMatchTeam() : Serializable(0) {}
    NetDataMatchTeam(const NetDataMatchTeam&) = default;
    NetDataMatchTeam& operator=(const NetDataMatchTeam&) = default;
    NetDataMatchTeam(NetDataMatchTeam&&) = default;
    NetDataMatchTeam& operator=(NetDataMatchTeam&&) = default;
    ~NetDataMatchTeam() override = default;

    /// Appends the team; std::length_error for more than 255 users.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads a team; BadRecord (the record unchanged) when the texts or the users run past the
    /// bytes left.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    std::string nombre;
    std::string nacionalidad;
    std::string avatarHash;
    std::int32_t id = 0;
    std::vector<DatosUsuarioSala> usuarios;
};
