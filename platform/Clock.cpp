#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Taken once, when the program's globals are initialised.
const std::int64_t clockOrigin = nowMs();

std::atomic<bool> fakeSet{false};
std::atomic<std::int32_t> fakeValue{0};

}  // namespace

std::int32_t programClockMs() {
    if (fakeSet.load(std::memory_order_acquire)) return fakeValue.load(std::memory_order_relaxed);
    return static_cast<std::int32_t>(nowMs() - clockOrigin);
}

std::int64_t systemClockMs() { return nowMs(); }

void setFakeProgramClock(std::optional<std::int32_t> ms) {
    if (ms) fakeValue.store(*ms, std::memory_order_relaxed);
    fakeSet.store(ms.has_value(), std::memory_order_release);
}

}  // namespace platform
