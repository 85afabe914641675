// Smooths the remote player's aim on the screen: the shown bearing, elevation and two tip
// offsets move toward the last received values at bounded speeds (the bearing faster the
// farther it has to go, both angles the shorter way round), never past them. Plain values,
// Graphics thread.
#pragma once

#include <cstdint>

/// One aim: bearing and elevation in degrees, the two tip offsets in metres.
struct ValoresApunte {
    double rumbo = 0.0;
    double elevacion = 0.0;
    double desvioX = 0.0;
    double desvioY = 0.0;
    bool operator==(const ValoresApunte&) const = default;
};

class AimSmoother {
public:
    /// Starts from `actual` toward `objetivo` at program time `ahora` (ms).
    void reiniciar(const ValoresApunte& actual, const ValoresApunte& objetivo, std::uint32_t ahora);
    /// Moves the current values toward the targets over the time since the last step that moved
    /// anything (ms of the program clock): the bearing at 180 log10((g + 13.96) 2e-7) + 1000
    /// degrees per second (g the angle still to go the shorter way round) and brought into
    /// [0, 360), the elevation the shorter way at 180 degrees per second, each offset at
    /// |d| 25 + 0.0001 per second. A move that would pass its target ends on it, and a value
    /// less than 0.00001 from its target takes it. When every value is on its target nothing
    /// changes, `lastTime` included. Returns the current values.
    const ValoresApunte& step(std::uint32_t ahora);
    /// Whether the current values equal the targets in all four components.
    bool alcanzado() const { return current == target; }

    ValoresApunte current;
    ValoresApunte target;
    std::uint32_t lastTime = 0;  ///< program time of the last step that moved anything, ms
};
