// A failure while setting up the game-server connection of a session (log-in refused, the room
// could not be loaded...). The online session shows its text and does not retry.
#pragma once

#include <stdexcept>
#include <string>

class ExceptionConnectionSetup : public std::runtime_error {
public:
    explicit ExceptionConnectionSetup(const std::string& texto) : std::runtime_error(texto) {}
};
