// The chalk marks a cue ball carries well into a match, for benchmarks that measure what the
// marks cost a shot.
#pragma once

#include "foundation/Quaternion.h"
#include "physics/Bola.h"

namespace cuevora::bench {

/// Adds `n` chalk spots of a stroke's size and rising strength to `blanca`, made at
/// orientations spread over the ball (19 is about what it carries from the twentieth stroke on).
inline void marcarBlanca(Bola& blanca, int n) {
    for (int i = 0; i < n; ++i) {
        Bola::Marca m;
        m.size = 0.004f;
        m.strength = 0.3f + 0.03f * static_cast<float>(i);
        m.spotOrientation = Quaternion::fromAxisAngle({0.0, 0.0, 1.0, 0.7 * i});
        m.ballOrientation = Quaternion::fromAxisAngle({1.0, 0.5 * i, 0.2, 0.45 * i});
        m.shapeSeed = 1000 + i;
        m.colour = {4.0f, 48.0f, 129.0f};
        blanca.anadirMarca(m);
    }
}

}  // namespace cuevora::bench
