// One variation of the snooker computer opponent's chosen stroke and the trial that rates it: the
// stroke's speed and tip offsets, the aiming record that was simulated and the value of the
// position it left. Plain records, copied freely between the search and its worker threads.
#pragma once

#include <cstdint>

#include "physics/DatosApunteTiro.h"

/// A variation of a stroke: speed and tip offsets.
struct ShotVariation {
    double velocidad = 0.0;  ///< shot speed, m/s
    double desvioX = 0.0;    ///< horizontal tip offset, metres
    double desvioY = 0.0;    ///< vertical tip offset, metres (negative below the centre)
};

/// One simulated variation and its rating.
struct ShotTrial {
    /// The score of a trial that was skipped (interrupted or stopped): never chosen.
    static constexpr double PUNTUACION_OMITIDO = -10000000.0;

    ShotVariation variation;     ///< the variation tried
    double score = 0.0;          ///< value of the position it left
    DatosApunteTiro aim{};       ///< the aiming record simulated
    std::uint32_t orden = 0;     ///< index of the variation in the list it came from
};
