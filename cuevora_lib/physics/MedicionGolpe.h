// Measurement of the player's stroke speed from the mouse samples of the forward push: the
// samples that the cue controller records, the process-wide locks that guard them and the
// list of speed estimates, and the two measurements the cue strike reads (a list of estimates
// over the sample window, newest first, and one speed over the estimate interval). Samples
// that span no time give no speed (0, or no estimate), never an infinite one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

/// One mouse sample of a forward push: program clock time and the advance in mouse counts.
struct MuestraGolpe {
    std::uint32_t tiempo = 0;  ///< milliseconds of the program clock
    double avance = 0.0;       ///< mouse counts moved forward since the previous sample
};

/// One stroke speed estimate.
struct EstimacionVelocidad {
    std::uint32_t tiempo = 0;  ///< milliseconds of the program clock (the end of its span)
    double velocidad = 0.0;    ///< m/s
};

/// Room kept in the estimates list, and the most estimates one measurement makes.
inline constexpr std::size_t kMaxEstimaciones = 500;

/// The cue lock: one process-wide lock held for every change and read of any cue's stroke
/// samples. Recursive, so that a holder (the strike) may copy a cue.
std::recursive_mutex& cerrojoTacos();

/// The estimates lock, held by the users of estimacionesVelocidad.
std::mutex& cerrojoEstimaciones();

/// The process-wide list of stroke speed estimates (guarded by cerrojoEstimaciones).
std::vector<EstimacionVelocidad>& estimacionesVelocidad();

/// One entry of the cue-strike table: a point of the stroke-speed curve fit.
struct PuntoAjusteGolpe {
    double tiempo = 0.0;     ///< ms from the newest estimate (0 or less)
    double velocidad = 0.0;  ///< m/s
};

/// Entries of the cue-strike table.
inline constexpr std::size_t kEntradasTablaGolpe = 375;

/// The cue-strike table: 375 pairs of 64-bit values, all zero when the program starts. The
/// strike's curve fit writes its points into it, the newest estimate first, and fits the curve
/// through what it wrote; guarded by the estimates lock.
extern std::array<PuntoAjusteGolpe, kEntradasTablaGolpe> cueStrikeTable;

/// Fills `estimaciones` from `muestras`: walks from the newest sample back while samples lie
/// within `ventana` ms of the newest and fewer than 500 estimates exist, cutting an estimate
/// each time the span since the last cut reaches `intervalo` ms (and is longer than 0 ms):
/// `factor` (metres per count) × counts / span in seconds. The newest estimate comes first; the
/// list keeps room for 500.
void estimarVelocidadesMuestras(const std::vector<MuestraGolpe>& muestras, std::uint32_t ventana,
                                std::uint32_t intervalo, double factor,
                                std::vector<EstimacionVelocidad>& estimaciones);

/// Speed over the newest samples, m/s: the advances of the samples within `intervalo` ms of
/// the newest plus the first sample beyond it, times `factor`, over the time from that sample
/// to the newest. 0 with fewer than two samples or when that time is not positive.
double velocidadVentanaMuestras(const std::vector<MuestraGolpe>& muestras, std::uint32_t intervalo,
                                double factor);
