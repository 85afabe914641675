/*
 * Advances a fading value by the elapsed time, choosing rise or fall from how recently its input
 * moved.
 */
#include "render/SmoothingRecord.h"

#include <algorithm>
#include <cmath>

double smoothingStep(SmoothingRecord& r, std::uint32_t t, double entrada, bool puedeBajar) {
    // Returning here also keeps d above zero for the division below.
    if (t == r.ultimoTiempo) return r.valor;
    const double d = static_cast<std::uint32_t>(t - r.ultimoTiempo) * 0.001;
    if (std::fabs(entrada - r.ultimaEntrada) / d > r.umbralVelocidad) r.ultimoMovimiento = t;
    if (puedeBajar && static_cast<std::uint32_t>(t - r.ultimoMovimiento) > r.espera)
        r.valor = std::max(r.minimo, r.valor - d * r.ritmoBajada);
    else
        r.valor = std::min(r.maximo, r.valor + d * r.ritmoSubida);
    r.ultimoTiempo = t;
    r.ultimaEntrada = entrada;
    return r.valor;
}
