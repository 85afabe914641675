// Ball sets built in memory for the tests: copies of one ball numbered by index, ball 0 the
// cue ball, every ball on the table at the origin until a test places it. Header only: the
// programs that use it link the physics library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "physics/Bola.h"
#include "physics/RackBolas.h"

namespace cuevora::test {

/// `n` copies of `modelo` (a standard pool ball unless told) numbered 0 to n - 1; ball 0 is the
/// cue ball.
inline RackBolas juegoBolas(std::size_t n, const Bola& modelo = Bola()) {
    RackBolas bolas;
    bolas.balls.assign(n, modelo);
    for (std::size_t i = 0; i < n; ++i) bolas.balls[i].number = static_cast<std::int32_t>(i);
    bolas.cueBallIndex = 0;
    return bolas;
}

}  // namespace cuevora::test
