// The game-server connection failed (lost, refused, closed by the other side). Whoever notices
// it on the Graphics thread hands it to the running match, which ends with that message.
#pragma once

#include <stdexcept>

class connection_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
