// The camera tour: the renderer's drifting venue views. Each stop poses a live camera from its
// start pose and slides it at a constant velocity for its duration; then a random next stop
// takes over (never the current one, nor with three or more stops the previous one). Graphics
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/Camara.h"

namespace utiles_random {
class RandomGeneratorUInt;
}

/// One stop of the tour.
struct CameraTourEntry {
    std::shared_ptr<Camara> camera;  ///< the live camera that is moved
    std::shared_ptr<Camara> start;   ///< the pose the stop starts from
    float duration = 0.0f;           ///< seconds the stop lasts
    Vec3f velocity{};                ///< metres per second added to the start position
    std::uint32_t startTime = 0;     ///< program ms when the stop began
};

/// One frame of the tour at program time `nowMs`. Nothing for no stops. `current` is clamped
/// into the list first. When the current stop's time is up the next one is drawn from
/// `generator`, becomes current (the old one previous), starts now and has its camera assigned
/// from its start pose; nothing moves on that frame. Otherwise the live camera's eye is the
/// start's eye plus the elapsed seconds times the velocity, its view marked stale and its angles
/// re-derived from it (yaw-pitch-roll cameras keep theirs and slide).
void advanceCameraTour(std::vector<CameraTourEntry>& entries, std::int32_t& current, std::int32_t& previous,
                       utiles_random::RandomGeneratorUInt& generator, std::uint32_t nowMs);
