// The six values that identify one online match: read from the command line at start-up or
// handed over by a web page's launch action, and copied by the match manager for the session
// that joins it. The password is a secret: it goes to the game server's log-in and nowhere
// else (never to a log or a message).
#pragma once

#include <cstdint>
#include <string>

struct OnlineLaunchParams {
    std::string server;            ///< the game server's address
    std::int32_t roomId = 0;       ///< the game room to join
    std::int32_t playerId = 0;     ///< the local player's user id
    std::int32_t userType = 0;     ///< the local user's type in the room
    std::string password;          ///< the room password of the local player
    std::int32_t port = 0;         ///< the game server's TCP port
};
