#include "render/AimSmoother.h"

#include <cmath>

namespace {

constexpr double kCasiNada = 0.00001;

/// `valor` brought into [0, 360).
double envolver(double valor) {
    double r = std::fmod(valor, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    return r;
}

/// An angle moved toward `objetivo` the shorter way round at `velocidad(g)` degrees per second
/// over `t` seconds, g being the angle still to go.
template <typename Velocidad>
double acercarAngulo(double valor, double objetivo, double t, Velocidad velocidad) {
    double desde = valor, hasta = objetivo;
    const double d = objetivo - valor;
    if (std::fabs(d) > 180.0) {
        // Across 0/360: the target below the current value (moving down) or the current value
        // below the target (moving up).
        if (d > 0.0) hasta -= 360.0;
        else desde -= 360.0;
    }
    const double g = std::fabs(hasta - desde);
    if (g < kCasiNada) return objetivo;
    const double sentido = hasta > desde ? 1.0 : -1.0;
    const double nuevo = desde + sentido * t * velocidad(g);
    if ((nuevo - hasta) * sentido >= 0.0) return objetivo;  // it would pass the target
    return envolver(nuevo);
}

/// A plain value moved toward `objetivo` at (|d| 25 + 0.0001) per second over `t` seconds.
double acercarValor(double valor, double objetivo, double t) {
    const double d = objetivo - valor;
    if (std::fabs(d) < kCasiNada) return objetivo;
    const double paso = (std::fabs(d) * 25.0 + 0.0001) * t;
    if (paso >= std::fabs(d)) return objetivo;
    return valor + (d > 0.0 ? paso : -paso);
}

}  // namespace

void AimSmoother::reiniciar(const ValoresApunte& a, const ValoresApunte& o, std::uint32_t ahora) {
    current = a;
    target = o;
    lastTime = ahora;
}

const ValoresApunte& AimSmoother::step(std::uint32_t ahora) {
    if (current == target) return current;
    const double t = static_cast<double>(static_cast<std::uint32_t>(ahora - lastTime)) * 0.001;
    current.rumbo = acercarAngulo(current.rumbo, target.rumbo, t,
                                  [](double g) { return 180.0 * std::log10((g + 13.96) * 2e-7) + 1000.0; });
    current.elevacion = acercarAngulo(current.elevacion, target.elevacion, t, [](double) { return 180.0; });
    current.desvioX = acercarValor(current.desvioX, target.desvioX, t);
    current.desvioY = acercarValor(current.desvioY, target.desvioY, t);
    lastTime = ahora;
    return current;
}
