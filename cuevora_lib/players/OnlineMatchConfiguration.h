// The room's line-up as the online configuration panel sets it: the players (user id and a
// flag) and the teams as lists of user ids; a user in the i-th list plays in team i (from 1), a
// user in no list has no team. Serialised form: the player count (uint32) and each player as a
// nested record (version word, id, flag), then the team count (uint32) and per team a count
// (uint32) and the ids (int32).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Serializable.h"

class OnlineMatchConfigurationPlayer : public Serializable {
public:
    OnlineMatchConfigurationPlayer() : Serializable(0) {}
    OnlineMatchConfigurationPlayer(const OnlineMatchConfigurationPlayer&) = default;
    OnlineMatchConfigurationPlayer& operator=(const OnlineMatchConfigurationPlayer&) = default;
    ~OnlineMatchConfigurationPlayer() override = default;

    ByteVector& serialize(ByteVector& out) const override;
    /// BadRecord (the record unchanged) on fewer than 5 bytes.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    std::int32_t uid = 0;
    std::uint8_t bandera = 0;
};

class OnlineMatchConfiguration : public Serializable {
public:
    OnlineMatchConfiguration() : Serializable(0) {}
    OnlineMatchConfiguration(const OnlineMatchConfiguration&) = default;
    OnlineMatchConfiguration& operator=(const OnlineMatchConfiguration&) = default;
    ~OnlineMatchConfiguration() override = default;

    ByteVector& serialize(ByteVector& out) const override;
    /// Fills the players and the teams. A count larger than the bytes left is refused with
    /// BadRecord before anything is allocated; the record is unchanged on any error.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    /// The team (from 1) of `uid`; 0 when it is in no list.
    std::int32_t equipoDe(std::int32_t uid) const;

    std::vector<OnlineMatchConfigurationPlayer> jugadores;
    std::vector<std::vector<std::int32_t>> equipos;
};
