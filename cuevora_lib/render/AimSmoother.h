// Smooths the remote player's aim on the screen: the shown bearing, elevation and two tip
// offsets move toward the last received values at bounded speeds (the bearing faster the
// farther it has to go, the shorter way round), never past them. Plain values, Graphics thread.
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
    /// Moves the current values toward the targets over the time since the last step (ms of the
    /// program clock): the bearing at log10((|d| + 13.96) 2e-7) 180 + 1000 degrees per second
    /// the shorter way (d its distance), the elevation at 180 degrees per second, each offset at
    /// |d| 25 + 0.0001 per second. Returns the current values.
    const ValoresApunte& step(std::uint32_t ahora);
    /// Whether the current values equal the targets in all four components.
    bool alcanzado() const { return actual == objetivo; }

    ValoresApunte actual;
    ValoresApunte objetivo;
    std::uint32_t ultimo = 0;  ///< program time of the last step, ms
};
