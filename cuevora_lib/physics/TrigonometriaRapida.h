// Sine and cosine for the motion step's hot paths: the argument reduced by pi/2 in two parts,
// then the classic minimax polynomials on |x| <= pi/4. Within about one unit in the last place
// of the library's sin and cos, several times cheaper than their general routines, and
// deterministic as plain multiplies and adds (the build contracts none of them into fused
// operations). Arguments too large for the two-part reduction, and ones that are not finite
// numbers, go to the library.
#pragma once

#include <cmath>

namespace trigonometria_rapida {

/// sin x for |x| <= pi/4 (a little beyond is still accurate).
inline double senoNucleo(double x) {
    constexpr double S1 = -1.66666666666666324348e-01;
    constexpr double S2 = 8.33333333332248946124e-03;
    constexpr double S3 = -1.98412698298579493134e-04;
    constexpr double S4 = 2.75573137070700676789e-06;
    constexpr double S5 = -2.50507602534068634195e-08;
    constexpr double S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + z * x * (S1 + z * r);
}

/// cos x for |x| <= pi/4 (a little beyond is still accurate); 1 - x^2/2 is summed in two parts
/// so that its rounding does not spoil the result.
inline double cosenoNucleo(double x) {
    constexpr double C1 = 4.16666666666666019037e-02;
    constexpr double C2 = -1.38888888888741095749e-03;
    constexpr double C3 = 2.48015872894767294178e-05;
    constexpr double C4 = -2.75573143513906633035e-07;
    constexpr double C5 = 2.08757232129817482790e-09;
    constexpr double C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z * r);
}

/// Largest |x| reduced here: the quadrant count stays far below 2^20, so that its product with
/// the first part of pi/2 (33 significant bits) is exact.
inline constexpr double kLimite = 1e5;

/// x - n pi/2 with n the nearest integer to x / (pi/2); `cuadrante` gets n mod 4. |x| <= kLimite.
inline double reducir(double x, int& cuadrante) {
    constexpr double dosSobrePi = 6.36619772367581382433e-01;
    constexpr double pioMedios1 = 1.57079632673412561417e+00;   // the first 33 bits of pi/2
    constexpr double pioMedios1t = 6.07710050650619224932e-11;  // pi/2 - pioMedios1
    // Rounded to the nearest integer by adding and taking away 1.5 * 2^52.
    constexpr double redondeo = 6755399441055744.0;
    const double n = (x * dosSobrePi + redondeo) - redondeo;
    cuadrante = static_cast<int>(n) & 3;
    return (x - n * pioMedios1) - n * pioMedios1t;
}

/// sin x.
inline double seno(double x) {
    if (!(std::fabs(x) <= kLimite)) return std::sin(x);
    int cuadrante = 0;
    const double r = reducir(x, cuadrante);
    switch (cuadrante) {
        case 0: return senoNucleo(r);
        case 1: return cosenoNucleo(r);
        case 2: return -senoNucleo(r);
        default: return -cosenoNucleo(r);
    }
}

/// sin x and cos x.
inline void senoCoseno(double x, double& s, double& c) {
    if (!(std::fabs(x) <= kLimite)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    int cuadrante = 0;
    const double r = reducir(x, cuadrante);
    const double sr = senoNucleo(r);
    const double cr = cosenoNucleo(r);
    switch (cuadrante) {
        case 0: s = sr; c = cr; return;
        case 1: s = cr; c = -sr; return;
        case 2: s = -sr; c = -cr; return;
        default: s = -cr; c = sr; return;
    }
}

}  // namespace trigonometria_rapida
