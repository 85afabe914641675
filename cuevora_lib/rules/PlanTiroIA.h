// A pocket candidate turned into a shot by the computer opponent: the candidate it came from,
// the current ghost point and desired object-ball direction that the aim refinement works on,
// the aiming record of the shot, and the score the chooser gives it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Vector3d.h"
#include "physics/DatosApunteTiro.h"
#include "rules/CandidatoTronera.h"

struct PlanTiroIA {
    /// The plan of candidate `c` (shared with the chooser's list), with no shot yet.
    explicit PlanTiroIA(std::shared_ptr<const CandidatoTronera> c = nullptr) : candidato(std::move(c)) {}

    std::shared_ptr<const CandidatoTronera> candidato;  ///< the pocket candidate
    Vector3d fantasma;            ///< ghost point the shot aims at now, metres
    Vector3d direccionObjetivo;   ///< direction the object ball is aimed along now (horizontal)
    DatosApunteTiro apunte;       ///< the shot
    std::int32_t puntuacion = -1000;  ///< the chooser's score
};
