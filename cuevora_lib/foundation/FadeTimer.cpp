#include "foundation/FadeTimer.h"

#include <algorithm>

#include "platform/Clock.h"

namespace {

std::uint32_t now() { return static_cast<std::uint32_t>(platform::programClockMs()); }

}  // namespace

FadeTimer::FadeTimer(float max_, float min_, std::int32_t hold_, std::int32_t fadeIn_, std::int32_t fadeOut_)
    : fadeInMs(fadeIn_), fadeOutMs(fadeOut_), start(now()), max(max_), min(min_), hold(hold_ < 0 ? -1 : hold_) {
    fadeIn();
    fadeOut();
}

std::int64_t FadeTimer::elapsed(std::uint32_t nowMs) const { return static_cast<std::uint32_t>(nowMs - start); }

std::int64_t FadeTimer::remaining(std::int64_t elapsedMs, std::int64_t holdMs) const {
    return holdMs + std::int64_t{fadeInMs} + std::int64_t{fadeOutMs} - elapsedMs;
}

float FadeTimer::value() {
    const std::int64_t holdMs = hold < 0 ? FOREVER_MS : hold;
    if (hold < 0) hold = -1;
    const std::int64_t e = elapsed(now());
    if (e < fadeInMs) return std::min(max, static_cast<float>(e) / static_cast<float>(fadeInMs) * max);
    const std::int64_t r = remaining(e, holdMs);
    if (r < fadeOutMs) return std::max(min, static_cast<float>(r) / static_cast<float>(fadeOutMs) * max);
    return max;
}

void FadeTimer::fadeIn() {
    const std::uint32_t t = now();
    const std::int64_t e = elapsed(t);
    const std::int64_t r = remaining(e, hold);
    if (e > fadeInMs && r > fadeOutMs) {
        // Holding at max: the hold starts again from now.
        start = t - static_cast<std::uint32_t>(fadeInMs);
    } else if (r < fadeOutMs) {
        // Falling or at rest: rise again from the current value.
        const float current = value();
        const float back = max != 0.0f ? current * static_cast<float>(fadeInMs) / max : 0.0f;
        start = t - static_cast<std::uint32_t>(static_cast<std::int64_t>(back));
    }
}

void FadeTimer::fadeOut() {
    const std::uint32_t t = now();
    const std::int64_t e = elapsed(t);
    const float x = e < fadeInMs ? static_cast<float>(e) / static_cast<float>(fadeInMs) * static_cast<float>(fadeOutMs)
                                 : static_cast<float>(fadeOutMs);
    const std::int64_t back = std::int64_t{fadeInMs} + fadeOutMs + FOREVER_MS - static_cast<std::int64_t>(x);
    start = t - static_cast<std::uint32_t>(back);
}
