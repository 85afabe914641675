// A pocket candidate turned into a shot by the computer opponent: the object ball and the
// candidate it came from, how far the cue ball is from that ball, the current ghost point and
// desired object-ball direction that the aim refinement works on, the aiming record of the shot,
// and the score the chooser gives it. Copying a plan shares its candidate.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Vector3d.h"
#include "physics/DatosApunteTiro.h"
#include "rules/CandidatoTronera.h"

struct PlanTiroIA {
    /// The score of a plan not scored yet.
    static constexpr float SIN_PUNTUAR = -1000.0f;

    /// The plan of candidate `c` (shared with the chooser's list), with no shot yet.
    explicit PlanTiroIA(std::shared_ptr<const CandidatoTronera> c = nullptr) : candidato(std::move(c)) {}

    std::shared_ptr<const CandidatoTronera> candidato;  ///< the pocket candidate (may be empty)
    std::int32_t bolaObjetivo = 0;   ///< number of the object ball
    double distanciaCuadrado = 0.0;  ///< squared cue-ball to object-ball distance, m^2
    Vector3d fantasma;            ///< ghost point the shot aims at now, metres
    Vector3d direccionObjetivo;   ///< direction the object ball is aimed along now (horizontal)
    DatosApunteTiro apunte;       ///< the shot
    float puntuacion = SIN_PUNTUAR;  ///< the chooser's score
};
