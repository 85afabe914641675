#include "rules/SnookerShotFormulas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGravedad = 9.8;
// Speeds of the faster variations rise by this much, m/s.
constexpr double kPasoVelocidad = 0.15;
// The faster variations stop once this speed is reached, m/s.
constexpr double kTopeVelocidad = 7.0;
// The drawn variations stop once this speed is reached (the double just below 8.05), m/s.
constexpr double kTopeVelocidadRetroceso = 8.049999999999999;
// Most variations tried (loop passes).
constexpr int kMaxPasadas = 100;

}  // namespace

double objectBallSpeed(double d, double mus, double mur) {
    // The ball slides for the share k of its way and rolls the rest.
    const double k = (300.0 / (49.0 * kGravedad * mus)) / (25.0 / (2.0 * kGravedad * mur));
    const double e = k * d;
    return 1.14 * std::sqrt(19.6 * (mus * e + mur * (d - e)));
}

DatosApunteTiro drawStrokeForDistance(const Vector3d& p, const Vector3d& q, double r, double b, double mus) {
    const double s = std::fabs(b);
    const double d = p.difference(q).length();
    const double v = std::sqrt(d * 98.0 * mus * kGravedad / (24.0 + 50.0 * s - 25.0 * s * s));
    // The lower the tip, the less the stroke must be raised over the distance's own speed.
    double f;
    if (s < 0.2) f = 2.2 - (s - 0.05) * 0.7 / 0.15;
    else if (s < 0.3) f = 1.5 - (s - 0.2) * 0.25 / 0.1;
    else f = 1.25 - (s - 0.3) * 0.18 / 0.2;
    DatosApunteTiro a{};
    a.velocidad = f * v;
    a.desvioX = 0.0;
    a.desvioY = -s * r;
    return a;
}

std::vector<ShotVariation> makeVariations(double r, bool draw, const DatosApunteTiro& base) {
    const double b = base.velocidad, d = base.desvioY, x = base.desvioX;
    const double m = 0.4 * r;
    std::vector<ShotVariation> lista;
    double v = b, t = d;
    int fase = 1;
    for (int pasada = 0; pasada < kMaxPasadas && fase < 3; ++pasada) {
        if (draw) {
            // Phase 1 raises the tip at the base speed; phase 2 strikes faster at the top.
            if (fase == 1) {
                if (t < m) {
                    t = std::min(t + 0.05 * r, m);
                    lista.push_back({v, x, t});
                    continue;
                }
                v = b;
                t = d;
                fase = 2;
            }
            if (v < kTopeVelocidad) {
                v += kPasoVelocidad;
                t = m;
                lista.push_back({v, x, t});
            } else {
                fase = 3;
            }
        } else {
            // Phase 1 strikes faster with the base tip; phase 2 faster with full draw.
            if (fase == 1) {
                if (v < kTopeVelocidad) {
                    v += kPasoVelocidad;
                    lista.push_back({v, x, t});
                    continue;
                }
                v = b;
                t = d;
                fase = 2;
            }
            if (v < kTopeVelocidadRetroceso) {
                v += kPasoVelocidad;
                t = -m;
                lista.push_back({v, x, t});
            } else {
                fase = 3;
            }
        }
    }
    return lista;
}

double trialKey(const ShotTrial& trial) { return 1000.0 - 100.0 * trial.variation.velocidad + trial.score; }
