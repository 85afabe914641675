// Stands a fixed program-clock time in for one test (platform::setFakeProgramClock) and gives
// the real clock back when it ends; `avanzar` moves the fake time on.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class RelojFalso {
public:
    explicit RelojFalso(std::int32_t ahora = 1000) : ahora_(ahora) { platform::setFakeProgramClock(ahora_); }
    ~RelojFalso() { platform::setFakeProgramClock(std::nullopt); }
    RelojFalso(const RelojFalso&) = delete;
    RelojFalso& operator=(const RelojFalso&) = delete;

    /// Moves the fake time on by `ms` (wrapping as the 32-bit clock does).
    void avanzar(std::int32_t ms) { fijar(static_cast<std::int32_t>(static_cast<std::uint32_t>(ahora_) + static_cast<std::uint32_t>(ms))); }
    /// Sets the fake time.
    void fijar(std::int32_t ms) {
        ahora_ = ms;
        platform::setFakeProgramClock(ahora_);
    }
    std::int32_t ahora() const { return ahora_; }

private:
    std::int32_t ahora_;
};
