// Raised inside a computer opponent's search when the match asked it to stop thinking; the
// search's caller catches it.
#pragma once

#include <stdexcept>

class ShotThinkingInterrupted : public std::runtime_error {
public:
    ShotThinkingInterrupted() : std::runtime_error("Shot thinking interrupted") {}
};
