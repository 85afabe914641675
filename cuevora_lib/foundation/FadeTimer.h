// A trapezoid timer on the program clock: the value rises from 0 to `max` over `fadeIn` ms,
// holds at `max` for `hold` ms (or for ever), then falls over `fadeOut` ms and rests at `min`.
// fadeIn and fadeOut move the start so that a rise or a fall continues from the current value.
// Panels, the chat, animated buttons, the head-up display and the crowd ambience own one each.
//
// Clock times are compared through unsigned 32-bit differences and summed in 64 bits, so the
// timer keeps working when the clock wraps and after days of running.
#pragma once

#include <cstdint>

class FadeTimer {
public:
    /// The hold that `fadeOut` jumps over: a timer that holds for ever falls from here.
    static constexpr std::int64_t FOREVER_MS = 1431655765;

    /// A timer resting at its low end: stores the fields, starts now, then fadeIn and fadeOut.
    /// `hold` < 0 holds for ever (stored as -1). Durations in ms.
    FadeTimer(float max, float min, std::int32_t hold, std::int32_t fadeIn, std::int32_t fadeOut);

    /// The value now: rising (from 0, not from min), holding at max, falling, or at min.
    float value();
    /// Starts or continues the rise: from the current value when falling or at rest; a timer
    /// holding at max holds again from now; a rising timer goes on.
    void fadeIn();
    /// Starts the fall from the current value (at once to min when the hold is finite).
    void fadeOut();

    std::int32_t fadeInMs;   ///< length of the rise, ms
    std::int32_t fadeOutMs;  ///< length of the fall, ms
    std::uint32_t start;     ///< program clock when the rise began, ms
    float max;               ///< value when fully on
    float min;               ///< floor of the falling value
    std::int32_t hold;       ///< time at max, ms; -1 for ever

private:
    // Milliseconds since start, as an unsigned clock difference.
    std::int64_t elapsed(std::uint32_t now) const;
    // Time left of the hold and the fall, with the hold as given.
    std::int64_t remaining(std::int64_t elapsedMs, std::int64_t holdMs) const;
};
