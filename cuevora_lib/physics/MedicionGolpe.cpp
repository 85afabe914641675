#include "physics/MedicionGolpe.h"

namespace {

/// Milliseconds from `antes` to `despues` on the wrapping 32-bit program clock (negative when
/// `antes` is the later one).
std::int64_t lapso(std::uint32_t despues, std::uint32_t antes) {
    return static_cast<std::int32_t>(despues - antes);
}

}  // namespace

std::recursive_mutex& cerrojoTacos() {
    static std::recursive_mutex cerrojo;
    return cerrojo;
}

std::mutex& cerrojoEstimaciones() {
    static std::mutex cerrojo;
    return cerrojo;
}

// Static storage: zero before any code of the program runs.
std::array<PuntoAjusteGolpe, kEntradasTablaGolpe> cueStrikeTable{};

std::vector<EstimacionVelocidad>& estimacionesVelocidad() {
    static std::vector<EstimacionVelocidad> lista = [] {
        std::vector<EstimacionVelocidad> l;
        l.reserve(kMaxEstimaciones);
        return l;
    }();
    return lista;
}

void estimarVelocidadesMuestras(const std::vector<MuestraGolpe>& muestras, std::uint32_t ventana,
                                std::uint32_t intervalo, double factor,
                                std::vector<EstimacionVelocidad>& estimaciones) {
    estimaciones.clear();
    if (estimaciones.capacity() < kMaxEstimaciones) estimaciones.reserve(kMaxEstimaciones);
    if (muestras.empty()) return;

    const std::uint32_t masNueva = muestras.back().tiempo;
    std::uint32_t corte = masNueva;
    double suma = 0.0;
    for (auto it = muestras.rbegin(); it != muestras.rend(); ++it) {
        if (lapso(masNueva, it->tiempo) > static_cast<std::int64_t>(ventana)) break;
        if (estimaciones.size() >= kMaxEstimaciones) break;
        const std::int64_t span = lapso(corte, it->tiempo);
        // A span of no time measures no speed: the samples wait for a later cut.
        if (span > 0 && span >= static_cast<std::int64_t>(intervalo)) {
            estimaciones.push_back({corte, factor * suma / (static_cast<double>(span) * 0.001)});
            corte = it->tiempo;
            suma = 0.0;
        }
        suma += it->avance;
    }
}

double velocidadVentanaMuestras(const std::vector<MuestraGolpe>& muestras, std::uint32_t intervalo,
                                double factor) {
    if (muestras.size() < 2) return 0.0;
    const std::uint32_t a = muestras.back().tiempo;
    std::uint32_t b = a;
    double suma = 0.0;
    for (auto it = muestras.rbegin(); it != muestras.rend(); ++it) {
        suma += it->avance;
        b = it->tiempo;
        if (lapso(a, it->tiempo) > static_cast<std::int64_t>(intervalo)) break;
    }
    const std::int64_t span = lapso(a, b);
    if (span <= 0) return 0.0;
    return factor * suma / (static_cast<double>(span) * 0.001);
}
