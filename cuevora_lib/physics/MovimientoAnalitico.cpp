#include "physics/MovimientoAnalitico.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Quaternion.h"
#include "physics/Bola.h"

namespace {

// Below this squared slip speed (m^2/s^2) a ball rolls.
constexpr double kRodandoSlip2 = 1e-12;
// Half the square the balls may roam before they are reset, metres.
constexpr double kLimiteCuadrado = 2.0;

// Slip velocity of the contact point, u = v + r (n x w) with n = (0, 0, 1), horizontal.
Vector3d deslizamiento(const Vector3d& v, const Vector3d& w, double r) {
    return {v.x - r * w.y, v.y + r * w.x, 0.0};
}

double longitudHorizontal2(const Vector3d& v) { return v.x * v.x + v.y * v.y; }

// The kinematic state that the closed form changes; the ball's other fields stay.
struct Cinematica {
    Vector3d p;
    Vector3d v;
    Vector3d w;
};

// Decay of the spin about the vertical over t seconds on the cloth: never changes its sign.
double decaerGiroVertical(const FriccionAnalitica& f, double wz, double r, double t) {
    if (wz == 0.0) return wz;
    const double delta = f.rodadura * 5.0 * 0.96 * kGravedadAnalitica / (2.0 * r) * t;
    if (delta > std::abs(wz)) return 0.0;
    return wz > 0.0 ? wz - delta : wz + delta;
}

// The closed form proper, for a ball that moves, over t > 0.
void avanzarCinematica(const FriccionAnalitica& f, double t, double r, Cinematica& c) {
    Vector3d& p = c.p;
    Vector3d& v = c.v;
    Vector3d& w = c.w;
    if (std::fabs(p.z) > kToleranciaTapete) {
        // Off the cloth: straight flight under gravity.
        p += v * t;
        v.z -= kGravedadAnalitica * t;
        return;
    }
    const double vz = v.z;
    const double wz = w.z;
    v.z = 0.0;
    const Vector3d u = deslizamiento(v, w, r);
    const double u2 = longitudHorizontal2(u);
    if (u2 < kRodandoSlip2) {
        // Rolling: constant deceleration along the velocity until the ball stops.
        const double D = f.rodadura * kGravedadAnalitica;
        const double rapidez = v.length();
        const double ts = rapidez / D;
        if (rapidez > 0.0) {
            const double te = std::min(t, ts);
            const Vector3d dir = v / rapidez;
            p += v * te - dir * (0.5 * D * te * te);
            if (t >= ts) {
                v = Vector3d();
                w = Vector3d();
            } else {
                v -= dir * (D * t);
                const double nueva = v.length();
                if (nueva > 0.0) {
                    const Vector3d dv = v / nueva;
                    w = Vector3d(-dv.y, dv.x, 0.0) * (nueva / r);
                } else {
                    w = Vector3d();
                }
            }
        } else {
            v = Vector3d();
            w = Vector3d();
        }
    } else {
        // Sliding: constant friction against the slip, which also spins the ball up.
        const double lu = std::sqrt(u2);
        const Vector3d uh = u / lu;
        const double mg = f.deslizamiento * kGravedadAnalitica;
        p += v * t - uh * (0.5 * mg * t * t);
        w += Vector3d(-uh.y, uh.x, 0.0) * (5.0 * mg * t / (2.0 * r));
        v -= uh * (mg * t);
    }
    w.z = decaerGiroVertical(f, wz, r, t);
    v.z = vz;
    if (vz != 0.0) {
        p.z = std::max(0.0, vz * t - 0.5 * kGravedadAnalitica * t * t);
        v.z = vz - kGravedadAnalitica * t;
    }
}

bool avanzable(const Bola& b, double t) { return t != 0.0 && !b.pocketed && !b.offTable && bolaSeMueve(b); }

bool fueraDelCuadrado(const Vector3d& p) {
    return !(p.x >= -kLimiteCuadrado && p.x <= kLimiteCuadrado && p.y >= -kLimiteCuadrado && p.y <= kLimiteCuadrado);
}

// The ball's orientation turned by the spin w over t: the rotation of angle |w| t about w,
// applied on the left.
void girarOrientacion(Quaternion& q, const Vector3d& w, double t) {
    const double rapidez = w.length();
    if (rapidez == 0.0) return;
    q = Quaternion::fromAxisAngle({w.x, w.y, w.z, rapidez * t}).multiply(q);
}

// Position after t seconds (for the gap of a pair): the closed form without the orientation.
Vector3d posicionTras(const FriccionAnalitica& f, const Bola& b, double t) {
    if (!avanzable(b, t)) return b.position;
    Cinematica c{b.position, b.velocity, b.spin};
    avanzarCinematica(f, t, b.radius, c);
    return c.p;
}

// Real roots of y^2 + B y + C = 0, appended to `raices` from `n`; returns the new count.
int raicesCuadraticaMonica(double B, double C, std::array<double, 4>& raices, int n) {
    const double disc = B * B - 4.0 * C;
    if (disc < 0.0) return n;
    const double s = std::sqrt(disc);
    // The root of larger magnitude first, the other from the product of the roots.
    const double q = -0.5 * (B + (B >= 0.0 ? s : -s));
    if (q == 0.0) {
        raices[n++] = 0.0;
        raices[n++] = 0.0;
        return n;
    }
    raices[n++] = q;
    raices[n++] = C / q;
    return n;
}

// Real roots of m^3 + a m^2 + b m + c = 0 in the order found: three from the trigonometric
// form when there are three, else Cardano's one with real cube roots.
int resolverCubica(double a, double b, double c, std::array<double, 3>& raices) {
    const double a3 = a / 3.0;
    const double p = b - a * a3;
    const double q = 2.0 * a3 * a3 * a3 - a3 * b + c;
    const double disc = 0.25 * q * q + p * p * p / 27.0;
    if (disc < 0.0) {
        const double radio = 2.0 * std::sqrt(-p / 3.0);
        const double coseno = std::clamp(1.5 * q / p * std::sqrt(-3.0 / p), -1.0, 1.0);
        const double phi = std::acos(coseno) / 3.0;
        for (int k = 0; k < 3; ++k) raices[k] = radio * std::cos(phi - 2.0 * std::numbers::pi * k / 3.0) - a3;
        return 3;
    }
    // The cube root of larger magnitude, then its partner from their product -p/3.
    const double C = -std::cbrt(0.5 * q + (q >= 0.0 ? 1.0 : -1.0) * std::sqrt(disc));
    const double D = C == 0.0 ? 0.0 : -p / (3.0 * C);
    raices[0] = C + D - a3;
    return 1;
}

}  // namespace

FrenadoBola frenadoBola(const FriccionAnalitica& f, const Bola& b) {
    FrenadoBola frenado;
    if (b.position.z > kToleranciaTapete) return frenado;
    const Vector3d u = deslizamiento(b.velocity, b.spin, b.radius);
    const double u2 = longitudHorizontal2(u);
    if (u2 < kRodandoSlip2) {
        frenado.mu = f.rodadura;
        const Vector3d vh(b.velocity.x, b.velocity.y, 0.0);
        const double l = vh.length();
        if (l > 0.0) frenado.d = vh / l;
    } else {
        frenado.mu = f.deslizamiento;
        frenado.d = u / std::sqrt(u2);
    }
    return frenado;
}

double tiempoCambioMovimiento(const FriccionAnalitica& f, const Bola& b) {
    if (!b.estaEnJuego() || !bolaSeMueve(b) || b.position.z > kToleranciaTapete) return kSinEvento;
    const Vector3d u = deslizamiento(b.velocity, b.spin, b.radius);
    const double u2 = longitudHorizontal2(u);
    if (u2 < kRodandoSlip2) {
        const double rapidez = std::sqrt(longitudHorizontal2(b.velocity));
        if (rapidez == 0.0) return kSinEvento;
        return rapidez / (f.rodadura * kGravedadAnalitica);
    }
    return 2.0 * std::sqrt(u2) / (f.deslizamiento * 7.0 * kGravedadAnalitica);
}

void avanzarBolaAnalitica(const FriccionAnalitica& f, double t, Bola& b) {
    if (!avanzable(b, t)) return;
    const Vector3d giro = b.spin;
    Cinematica c{b.position, b.velocity, b.spin};
    avanzarCinematica(f, t, b.radius, c);
    b.position = c.p;
    b.velocity = c.v;
    b.spin = c.w;
    girarOrientacion(b.orientation, giro, t);
    if (fueraDelCuadrado(b.position)) b.reiniciar();
}

double distanciaEntreBolas(const FriccionAnalitica& f, const Bola& a, const Bola& b, double t) {
    const Vector3d pa = posicionTras(f, a, t);
    const Vector3d pb = posicionTras(f, b, t);
    return (pa - pb).length() - (a.radius + b.radius);
}

double tiempoCruceLinea(double a, double v, double d, double sentido) {
    auto cruza = [&](double t) { return t >= 0.0 && sentido * (2.0 * a * t + v) > 0.0; };
    if (a == 0.0) {
        if (v == 0.0) return kSinEvento;
        const double t = -d / v;
        return cruza(t) ? t : kSinEvento;
    }
    const double disc = v * v - 4.0 * a * d;
    if (!(disc > 0.0)) return kSinEvento;  // no root, or f only touches zero
    const double s = std::sqrt(disc);
    // Both roots without cancellation: q / a and d / q.
    const double q = -0.5 * (v + (v >= 0.0 ? s : -s));
    double t1 = q / a;
    double t2 = d / q;
    if (t1 > t2) std::swap(t1, t2);
    if (cruza(t1)) return t1;
    if (cruza(t2)) return t2;
    return kSinEvento;
}

int resolverCuartica(double c0, double c1, double c2, double c3, double c4, std::array<double, 4>& raices) {
    if (c4 == 0.0) {
        if (c3 != 0.0) {
            std::array<double, 3> r{};
            const int n = resolverCubica(c2 / c3, c1 / c3, c0 / c3, r);
            for (int i = 0; i < n; ++i) raices[i] = r[i];
            return n;
        }
        if (c2 != 0.0) return raicesCuadraticaMonica(c1 / c2, c0 / c2, raices, 0);
        if (c1 != 0.0) {
            raices[0] = -c0 / c1;
            return 1;
        }
        return 0;
    }
    // Monic, then depressed with t = y - a / 4: y^4 + p y^2 + q y + r = 0.
    const double a = c3 / c4, b = c2 / c4, c = c1 / c4, d = c0 / c4;
    const double a2 = a * a;
    const double p = b - 3.0 * a2 / 8.0;
    const double q = c - a * b / 2.0 + a2 * a / 8.0;
    const double r = d - a * c / 4.0 + a2 * b / 16.0 - 3.0 * a2 * a2 / 256.0;
    const double desplazamiento = a / 4.0;

    // Resolvent: m^3 + p m^2 + (p^2 / 4 - r) m - q^2 / 8 = 0; any positive root splits the
    // quartic into (y^2 + p/2 + m)^2 = 2m (y - q / (4m))^2. The largest is the best conditioned.
    std::array<double, 3> resolvente{};
    const int nr = resolverCubica(p, p * p / 4.0 - r, -q * q / 8.0, resolvente);
    double m = 0.0;
    for (int i = 0; i < nr; ++i) m = std::max(m, resolvente[i]);

    int n = 0;
    if (m > 0.0) {
        const double s = std::sqrt(2.0 * m);
        const double k = q / (2.0 * s);
        n = raicesCuadraticaMonica(-s, p / 2.0 + m + k, raices, n);
        n = raicesCuadraticaMonica(s, p / 2.0 + m - k, raices, n);
    } else {
        // No positive root only when q = 0: y^4 + p y^2 + r = 0 in y^2.
        std::array<double, 4> z{};
        const int nz = raicesCuadraticaMonica(p, r, z, 0);
        for (int i = 0; i < nz; ++i) {
            if (z[i] < 0.0) continue;
            const double y = std::sqrt(z[i]);
            raices[n++] = y;
            raices[n++] = -y;
            if (n == 4) break;
        }
    }
    for (int i = 0; i < n; ++i) raices[i] -= desplazamiento;
    return n;
}
