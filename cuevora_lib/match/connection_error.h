// The game-server connection failed (lost, refused, closed by the other side, silent for too
// long). The online session reconnects after it; whoever notices it on the Graphics thread hands
// it to the running match, which ends with that message.
#pragma once

#include <stdexcept>
#include <string>

class connection_error : public std::runtime_error {
public:
    /// "Connection error: " followed by `texto`, or by "(empty)" when `texto` is empty.
    explicit connection_error(const std::string& texto)
        : std::runtime_error("Connection error: " + (texto.empty() ? std::string("(empty)") : texto)) {}
};
