#include "render/AimSmoother.h"

#include <algorithm>
#include <cmath>

namespace {

// `valor` moved toward `objetivo` by at most `paso` (>= 0).
double acercar(double valor, double objetivo, double paso) {
    const double d = objetivo - valor;
    if (std::fabs(d) <= paso) return objetivo;
    return valor + (d > 0.0 ? paso : -paso);
}

}  // namespace

void AimSmoother::reiniciar(const ValoresApunte& a, const ValoresApunte& o, std::uint32_t ahora) {
    actual = a;
    objetivo = o;
    ultimo = ahora;
}

const ValoresApunte& AimSmoother::step(std::uint32_t ahora) {
    const double t = static_cast<double>(static_cast<std::uint32_t>(ahora - ultimo)) * 0.001;
    ultimo = ahora;
    // The bearing the shorter way round: the difference brought into (-180, 180].
    double d = std::fmod(objetivo.rumbo - actual.rumbo, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    const double velocidad = std::max(0.0, std::log10((std::fabs(d) + 13.96) * 2e-7) * 180.0 + 1000.0);
    if (std::fabs(d) <= velocidad * t)
        actual.rumbo = objetivo.rumbo;
    else
        actual.rumbo += d > 0.0 ? velocidad * t : -velocidad * t;
    actual.elevacion = acercar(actual.elevacion, objetivo.elevacion, 180.0 * t);
    actual.desvioX = acercar(actual.desvioX, objetivo.desvioX, (std::fabs(objetivo.desvioX - actual.desvioX) * 25.0 + 0.0001) * t);
    actual.desvioY = acercar(actual.desvioY, objetivo.desvioY, (std::fabs(objetivo.desvioY - actual.desvioY) * 25.0 + 0.0001) * t);
    return actual;
}
