#include "render/SmaaTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace smaa {

namespace {

/// Integral of the straight line through (x0, y0) and (x1, y1) over [a, b] (inside [x0, x1]),
/// split into its parts above and below zero.
std::pair<double, double> integrate(double x0, double y0, double x1, double y1, double a, double b) {
    if (b <= a || x1 <= x0) return {0.0, 0.0};
    const auto y = [&](double x) { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); };
    const auto trozo = [&](double u, double v) {
        const double area = (y(u) + y(v)) * 0.5 * (v - u);
        return area >= 0.0 ? std::pair{area, 0.0} : std::pair{0.0, -area};
    };
    const double ya = y(a), yb = y(b);
    if ((ya < 0.0) != (yb < 0.0) && ya != yb) {
        const double cero = a + (b - a) * ya / (ya - yb);
        const auto [p1, n1] = trozo(a, cero);
        const auto [p2, n2] = trozo(cero, b);
        return {p1 + p2, n1 + n2};
    }
    return trozo(a, b);
}

/// Adds the line's part over [a, b] clipped to [x0, x1].
void add(std::pair<double, double>& total, double x0, double y0, double x1, double y1, double a, double b) {
    const auto [p, n] = integrate(x0, y0, x1, y1, std::max(a, x0), std::min(b, x1));
    total.first += p;
    total.second += n;
}

int turnOf(int code) { return code == 1 ? 1 : code == 3 ? -1 : 0; }

}  // namespace

std::pair<double, double> lineArea(int nearTurn, int farTurn, double length, double pixel, double offset) {
    std::pair<double, double> total{0.0, 0.0};
    if (nearTurn == 0 && farTurn == 0) return total;
    const double a = pixel, b = pixel + 1.0, mitad = length * 0.5;
    const double h0 = 0.5 * nearTurn + offset, h1 = 0.5 * farTurn + offset;
    if (nearTurn != 0 && farTurn != 0 && nearTurn != farTurn) {
        add(total, 0.0, h0, length, h1, a, b);  // a step through the whole line
        return total;
    }
    if (nearTurn != 0) add(total, 0.0, h0, mitad, offset, a, b);
    if (farTurn != 0) add(total, mitad, offset, length, h1, a, b);
    return total;
}

const std::vector<std::uint8_t>& areaTable() {
    static const std::vector<std::uint8_t> tabla = [] {
        std::vector<std::uint8_t> t(static_cast<std::size_t>(kAreaWidth * kAreaHeight * 2), 0);
        const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        for (int banda = 0; banda < 7; ++banda)
            for (int cercano = 0; cercano < 5; ++cercano)
                for (int lejano = 0; lejano < 5; ++lejano)
                    for (int i = 0; i < kAreaBlock; ++i)
                        for (int j = 0; j < kAreaBlock; ++j) {
                            const double dCerca = i * i, dLejos = j * j;
                            const auto [propio, opuesto] =
                                lineArea(turnOf(cercano), turnOf(lejano), dCerca + dLejos + 1.0, dCerca, kSubsampleOffsets[banda]);
                            const int x = cercano * kAreaBlock + i;
                            const int y = banda * kAreaBand + lejano * kAreaBlock + j;
                            const auto k = static_cast<std::size_t>((y * kAreaWidth + x) * 2);
                            t[k] = byte(propio);
                            t[k + 1] = byte(opuesto);
                        }
        return t;
    }();
    return tabla;
}

const std::vector<std::uint8_t>& searchTable() {
    static const std::vector<std::uint8_t> tabla = [] {
        std::vector<std::uint8_t> t(static_cast<std::size_t>(kSearchWidth * kSearchHeight), 0);
        for (int v = 0; v < kSearchHeight; ++v)
            for (int m = 0; m < kSearchWidth; ++m) {
                int corrida = 0;
                while (corrida < std::min(v, 6) && (m >> corrida & 1) != 0) ++corrida;
                t[static_cast<std::size_t>(v * kSearchWidth + m)] = static_cast<std::uint8_t>(corrida * 32);
            }
        return t;
    }();
    return tabla;
}

}  // namespace smaa
