/*
 * Advances a tour of drifting cameras by one frame, either sliding the current stop's camera or
 * handing over to another stop. The indices and start times live with the caller and carry the
 * state between frames.
 */
#include "render/CameraTour.h"

#include "foundation/RandomGeneratorUInt.h"

#include <algorithm>

void advanceCameraTour(std::vector<CameraTourEntry>& entries, std::int32_t& current, std::int32_t& previous,
                       utiles_random::RandomGeneratorUInt& generator, std::uint32_t nowMs) {
    if (entries.empty()) return;
    const auto n = static_cast<std::int32_t>(entries.size());
    current = std::clamp(current, 0, n - 1);
    CameraTourEntry& entry = entries[static_cast<std::size_t>(current)];
    // Unsigned subtraction stays right when the millisecond clock wraps: a start at 4294967290 and
    // a time of 10 give 16 ms.
    const auto elapsed = static_cast<float>(static_cast<double>(nowMs - entry.startTime) * 0.001);
    if (elapsed >= entry.duration) {
        std::int32_t next = static_cast<std::int32_t>((generator.draw() + 1u) % static_cast<std::uint32_t>(n));
        // At most two stops are excluded, so with three or more the search ends.
        if (n >= 3) {
            while (next == current || next == previous) next = (next + 1) % n;
        } else if (next == current) {
            next = (next + 1) % n;  // two stops alternate; one stop starts itself again
        }
        previous = current;
        current = next;
        CameraTourEntry& nueva = entries[static_cast<std::size_t>(next)];
        nueva.startTime = nowMs;
        *nueva.camera = *nueva.start;
        return;
    }
    CameraHandlingParams& p = entry.camera->params();
    const Vec3f& desde = entry.start->params().position;
    // Measured from the start pose, not the last frame, so rounding does not build up.
    for (std::size_t k = 0; k < 3; ++k) p.position[k] = desde[k] + elapsed * entry.velocity[k];
    p.viewMatrixValid = false;
    p.syncFromPosition();
}
