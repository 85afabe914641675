// One way for the computer opponent to pot one ball in one pocket: the pocket, how thin the cut
// is, where the cue ball must be at contact (the ghost ball), how open the pocket's mouth is
// seen from the ball, and the pocket's aim point. A plain record the shot choosers rank.
#pragma once

#include <cstdint>

#include "foundation/Vector3d.h"

struct CandidatoTronera {
    std::int32_t tronera = 0;       ///< 1-based pocket number
    double anguloCorte = 0.0;       ///< angle at the object ball between pocket and cue ball, radians (pi: straight)
    Vector3d fantasma;              ///< ghost-ball position (cue ball at contact), metres
    double factorBoca = 0.0;        ///< mouth width seen from the ball over the ball's diameter
    double distanciaTronera = 0.0;  ///< object ball to pocket aim point, metres
    Vector3d puntoTronera;          ///< the pocket's aim point, metres, z = 0
};
