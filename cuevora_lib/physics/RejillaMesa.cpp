#include "physics/RejillaMesa.h"

#include "physics/ContactGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

std::int32_t cuentaPar(double extension, double celda) {
    auto n = static_cast<std::int32_t>(std::ceil(extension / celda));
    return n % 2 != 0 ? n + 1 : n;
}

// The index along one axis: trunc(v / cell + n / 2), or -1 when it falls outside [0, n).
int indiceEje(double v, double celda, int n) {
    const double f = std::trunc(v / celda + n * 0.5);
    if (!(f >= 0.0 && f < n)) return -1;
    return static_cast<int>(f);
}

}  // namespace

void RejillaMesa::construir(double radio, double ancho, double largo) {
    if (!(std::isfinite(radio) && radio > 0.0) || !(std::isfinite(ancho) && ancho > 0.0) ||
        !(std::isfinite(largo) && largo > 0.0)) {
        throw std::invalid_argument("Contact grid needs a positive ball radius and playing area");
    }
    const double celda = 2.0 * radio;
    const double nz = std::ceil(0.7 / celda), ny = std::ceil((largo + 0.45) / celda),
                 nx = std::ceil((ancho + 0.45) / celda);
    if (nx * ny * nz > 16.0e6) throw std::invalid_argument("Contact grid too large for this ball radius");
    liberar();
    radio_ = radio;
    celda_ = celda;
    nz_ = cuentaPar(0.7, celda);
    ny_ = cuentaPar(largo + 0.45, celda);
    nx_ = cuentaPar(ancho + 0.45, celda);
    celdas_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) * static_cast<std::size_t>(nz_));
}

void RejillaMesa::liberar() {
    celdas_.clear();
    celdas_.shrink_to_fit();
    nx_ = ny_ = nz_ = 0;
    celda_ = 0.0;
    radio_ = 0.0;
}

void RejillaMesa::insertar(const ElementoFisicoMesa& elemento, int tipo) {
    if (celdas_.empty() || tipo < 0 || tipo >= CeldaMesa::kTipos) return;
    const int m = std::max({nx_, ny_, nz_});
    int h = static_cast<int>(m * 0.5);
    if (h % 2 != 0) ++h;
    int f = 1;
    while (f < h) f *= 2;
    descender(elemento, tipo, 0.0f, 0.0f, 0.0f, static_cast<float>(2.0 * radio_ * f));
}

void RejillaMesa::descender(const ElementoFisicoMesa& e, int tipo, float cx, float cy, float cz, float mitad) {
    // The cube's half-edge halves exactly from 2 r f down to r, both in single precision: a
    // leaf is exactly one cell.
    if (mitad <= static_cast<float>(radio_)) {
        const double celda = 2.0 * radio_;
        const double fx = std::trunc(cx / celda + nx_ * 0.5), fy = std::trunc(cy / celda + ny_ * 0.5),
                     fz = std::trunc(cz / celda + nz_ * 0.5);
        if (fx >= 0 && fx < nx_ && fy >= 0 && fy < ny_ && fz >= 0 && fz < nz_) {
            const auto indice = (static_cast<std::size_t>(fz) * static_cast<std::size_t>(ny_) +
                                 static_cast<std::size_t>(fy)) * static_cast<std::size_t>(nx_) +
                                static_cast<std::size_t>(fx);
            celdas_[indice].listas[static_cast<std::size_t>(tipo)].push_back(&e);
        }
        return;
    }
    const float q = mitad / 2;
    static constexpr int kHijos[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                         {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
    const Vector3d mitades(q, q, q);
    for (const auto& s : kHijos) {
        const float hx = cx + s[0] * q, hy = cy + s[1] * q, hz = cz + s[2] * q;
        if (triangleBoxOverlap(Vector3d(hx, hy, hz), mitades, e.plane.p0, e.plane.p1, e.plane.p2)) {
            descender(e, tipo, hx, hy, hz, q);
        }
    }
}

bool RejillaMesa::indices(double x, double y, double z, int& ix, int& iy, int& iz) const {
    if (celdas_.empty()) return false;
    ix = indiceEje(x, celda_, nx_);
    iy = indiceEje(y, celda_, ny_);
    iz = indiceEje(z, celda_, nz_);
    return ix >= 0 && iy >= 0 && iz >= 0;
}

const CeldaMesa& RejillaMesa::celdaEn(double x, double y, double z) const {
    int ix, iy, iz;
    if (!indices(x, y, z, ix, iy, iz)) return vacia_;
    return celda(ix, iy, iz);
}

bool RejillaMesa::celdasVecinas(double x, double y, double z, Vecinas& celdas) const {
    int ix, iy, iz;
    if (!indices(x, y, z, ix, iy, iz)) return false;
    vecinasDe(ix, iy, iz, celdas);
    return true;
}

void RejillaMesa::vecinasDe(int ix, int iy, int iz, Vecinas& celdas) const {
    std::size_t k = 0;
    for (int dz = -1; dz <= 1; ++dz) {
        const int cz = std::clamp(iz + dz, 0, nz_ - 1);
        for (int dy = -1; dy <= 1; ++dy) {
            const int cy = std::clamp(iy + dy, 0, ny_ - 1);
            for (int dx = -1; dx <= 1; ++dx) {
                celdas[k++] = &celda(std::clamp(ix + dx, 0, nx_ - 1), cy, cz);
            }
        }
    }
}

bool RejillaMesa::indiceCelda(double x, double y, double z, std::size_t& indice) const {
    int ix, iy, iz;
    if (!indices(x, y, z, ix, iy, iz)) return false;
    indice = static_cast<std::size_t>((iz * ny_ + iy) * nx_ + ix);
    return true;
}

bool RejillaMesa::celdasRecorrido(double x, double y, double z, double r, const Vector3d& recorrido,
                                  Rango& rango) const {
    int ix, iy, iz;
    if (!indices(x, y, z, ix, iy, iz)) return false;
    // One axis: the block around the cell, widened to the cells between the sphere's extremes
    // over the sweep (the centre lies r above the lowest point), clamped to the grid.
    const auto eje = [this, r](int i, double centro, double d, int n, int& desde, int& hasta) {
        const auto indice = [this, n](double v) {
            return static_cast<int>(std::clamp(std::floor(v / celda_ + n * 0.5), 0.0, n - 1.0));
        };
        desde = std::max(0, std::min(i - 1, indice(std::min(centro, centro + d) - r)));
        hasta = std::min(n - 1, std::max(i + 1, indice(std::max(centro, centro + d) + r)));
    };
    eje(ix, x, recorrido.x, nx_, rango.x0, rango.x1);
    eje(iy, y, recorrido.y, ny_, rango.y0, rango.y1);
    eje(iz, z + r, recorrido.z, nz_, rango.z0, rango.z1);
    return true;
}
