// The program clock: milliseconds since the process's clock origin, from a monotonic clock.
// Event times, shot start times, frame times, fades and animations are all read from it.
// Tests may stand a fixed time in for it (setFakeProgramClock), so that fades and timers
// are stepped to exact moments.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

/// Milliseconds elapsed since the clock origin (taken when the program's globals start), or
/// the fake time while one is set.
std::int32_t programClockMs();

/// Milliseconds of the monotonic system clock, without the origin subtracted.
std::int64_t systemClockMs();

/// Makes programClockMs answer `ms` until called again; std::nullopt gives the real clock back.
/// For tests only; safe to call from any thread.
void setFakeProgramClock(std::optional<std::int32_t> ms);

}  // namespace platform
