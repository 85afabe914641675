#include "physics/Spline.h"

#include "foundation/RegistroPrograma.h"

#include <algorithm>
#include <cmath>
#include <iostream>

bool Spline::puntosValidos(const std::vector<double>& X, const std::vector<double>& Y,
                           const char** motivo) {
    const char* falta = nullptr;
    if (X.size() != Y.size()) {
        falta = "X and Y must be the same size ";
    } else if (X.size() < 3) {
        falta = "Must have at least three points for interpolation";
    } else if (!std::all_of(X.begin(), X.end(), [](double v) { return std::isfinite(v); }) ||
               !std::all_of(Y.begin(), Y.end(), [](double v) { return std::isfinite(v); })) {
        falta = "Curve points must be finite numbers";
    } else {
        // A repeated or falling x gives a zero or negative interval, which the sweep below
        // would divide by.
        for (std::size_t i = 1; i < X.size(); ++i) {
            if (!(X[i] > X[i - 1])) {
                falta = "X values must strictly increase";
                break;
            }
        }
    }
    if (motivo) *motivo = falta;
    return falta == nullptr;
}

Spline::Spline(const std::vector<double>& X, const std::vector<double>& Y) {
    const char* motivo = nullptr;
    if (!puntosValidos(X, Y, &motivo)) {
        anotarDiagnostico(motivo);
        return;
    }

    // Natural cubic spline through n + 1 points: tridiagonal sweep for the second-order
    // coefficients c, then b and d from them; c at both ends is 0.
    const std::size_t n = X.size() - 1;
    std::vector<double> h(n), alpha(n + 1, 0.0), l(n + 1, 0.0), mu(n + 1, 0.0), z(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) h[i] = X[i + 1] - X[i];
    for (std::size_t i = 1; i < n; ++i)
        alpha[i] = 3.0 * (Y[i + 1] - Y[i]) / h[i] - 3.0 * (Y[i] - Y[i - 1]) / h[i - 1];

    l[0] = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
        l[i] = 2.0 * (X[i + 1] - X[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }

    std::vector<double> c(n + 1, 0.0), b(n, 0.0), d(n, 0.0);
    for (std::size_t k = n; k-- > 0;) {
        c[k] = z[k] - mu[k] * c[k + 1];
        b[k] = (Y[k + 1] - Y[k]) / h[k] - h[k] * (c[k + 1] + 2.0 * c[k]) / 3.0;
        d[k] = (c[k + 1] - c[k]) / (3.0 * h[k]);
    }

    segmentos.resize(n);
    for (std::size_t j = 0; j < n; ++j) segmentos[j] = Segmento{X[j], Y[j], b[j], c[j], d[j]};
}

double Spline::evaluar(double x) const {
    if (segmentos.empty()) return 0.0;
    // The last piece whose x0 lies below x; at or below the first x0 the first piece.
    auto despues = std::lower_bound(segmentos.begin(), segmentos.end(), x,
                                    [](const Segmento& s, double v) { return s.x0 < v; });
    const Segmento& s = despues == segmentos.begin() ? segmentos.front() : *(despues - 1);
    const double dx = x - s.x0;
    return s.a + s.b * dx + s.c * dx * dx + s.d * dx * dx * dx;
}
