// Closed-form motion of the event-driven stepper and its root finders: the quartic of a ball
// pair, the quadratic of a cushion line, the bisection of a contact, and a ball's slide, roll,
// stop, spin decay and flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "physics/Bola.h"
#include "physics/MovimientoAnalitico.h"

namespace {

std::vector<double> raicesOrdenadas(double c0, double c1, double c2, double c3, double c4) {
    std::array<double, 4> r{};
    const int n = resolverCuartica(c0, c1, c2, c3, c4, r);
    std::vector<double> v(r.begin(), r.begin() + n);
    std::sort(v.begin(), v.end());
    return v;
}

// Coefficients c0..c4 of the product of (t - r) over `raices` times the quadratic factor
// (t^2 + k) (k = 0 leaves it out).
std::array<double, 5> producto(const std::vector<double>& raices, double k) {
    std::vector<double> c{1.0};  // highest power last
    auto multiplicar = [&](const std::vector<double>& f) {
        std::vector<double> r(c.size() + f.size() - 1, 0.0);
        for (std::size_t i = 0; i < c.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j) r[i + j] += c[i] * f[j];
        c = r;
    };
    for (double x : raices) multiplicar({-x, 1.0});
    if (k != 0.0) multiplicar({k, 0.0, 1.0});
    std::array<double, 5> out{};
    for (std::size_t i = 0; i < c.size(); ++i) out[i] = c[i];
    return out;
}

struct CasoCuartica {
    const char* nombre;
    std::vector<double> reales;  // the real roots, ascending
    double k;                    // a factor t^2 + k with k > 0 adds two complex roots
};

class Cuartica : public ::testing::TestWithParam<CasoCuartica> {};

TEST_P(Cuartica, DevuelveLasRaicesReales) {
    const CasoCuartica& caso = GetParam();
    const auto c = producto(caso.reales, caso.k);
    const auto r = raicesOrdenadas(c[0], c[1], c[2], c[3], c[4]);
    ASSERT_EQ(r.size(), caso.reales.size()) << caso.nombre;
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], caso.reales[i], 1e-9) << caso.nombre;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Cuartica,
    ::testing::Values(CasoCuartica{"cuatro reales", {1.0, 2.0, 3.0, 4.0}, 0.0},
                      CasoCuartica{"dos reales y dos complejas", {-5.0, 2.0}, 1.0},
                      CasoCuartica{"bicuadrada", {-2.0, -1.0, 1.0, 2.0}, 0.0},
                      CasoCuartica{"raices pequenas y grandes", {0.0125, 0.5, 40.0, 90.0}, 0.0},
                      CasoCuartica{"raiz en cero", {-3.0, 0.0, 0.25, 7.0}, 0.0}),
    [](const auto& info) { return std::string("caso") + std::to_string(info.index); });

TEST(CuarticaTest, SinRaicesRealesDevuelveNinguna) {
    // (t^2 + 1)(t^2 + 4) = t^4 + 5 t^2 + 4.
    EXPECT_TRUE(raicesOrdenadas(4.0, 0.0, 5.0, 0.0, 1.0).empty());
    // (t^2 - 2t + 2)(t^2 + 6t + 10) = t^4 + 4t^3 - 8t + 20: complex pairs off the axis.
    EXPECT_TRUE(raicesOrdenadas(20.0, -8.0, 0.0, 4.0, 1.0).empty());
}

TEST(CuarticaTest, CoeficientesPrincipalesNulosBajanElGrado) {
    // c4 = c3 = 0: (t - 1)(t - 3) = t^2 - 4t + 3.
    EXPECT_EQ(raicesOrdenadas(3.0, -4.0, 1.0, 0.0, 0.0), (std::vector<double>{1.0, 3.0}));
    // c4 = 0: (t - 1)(t - 2)(t + 1) = t^3 - 2t^2 - t + 2.
    const auto r = raicesOrdenadas(2.0, -1.0, -2.0, 1.0, 0.0);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0], -1.0, 1e-12);
    EXPECT_NEAR(r[1], 1.0, 1e-12);
    EXPECT_NEAR(r[2], 2.0, 1e-12);
    // Linear, and nothing at all.
    EXPECT_EQ(raicesOrdenadas(-2.0, 4.0, 0.0, 0.0, 0.0), (std::vector<double>{0.5}));
    EXPECT_TRUE(raicesOrdenadas(1.0, 0.0, 0.0, 0.0, 0.0).empty());
}

TEST(CuarticaTest, ContactoDeUnParRodandoCoincideConLaDistancia) {
    // A cue ball rolling at 1 m/s towards a resting ball 1 m ahead on a cloth with rolling
    // resistance 0.01: the contact quartic's first root is where the gap closes.
    FriccionAnalitica f{0.2, 0.01};
    Bola a, b;
    a.velocity = {0.0, 1.0, 0.0};
    a.spin = {-1.0 / a.radius, 0.0, 0.0};  // rolling along +y
    b.position = {0.0, 1.0, 0.0};
    const FrenadoBola fa = frenadoBola(f, a);
    const FrenadoBola fb = frenadoBola(f, b);
    const Vector3d dp = b.position - a.position;
    const Vector3d dv = b.velocity - a.velocity;
    const Vector3d Bh = fb.d * (-4.9 * fb.mu) - fa.d * (-4.9 * fa.mu);
    const double r2 = 4.0 * a.radius * a.radius;
    const auto r = raicesOrdenadas(dp.dot(dp) - r2, 2.0 * dv.dot(dp), dv.dot(dv) + 2.0 * Bh.dot(dp),
                                   2.0 * Bh.dot(dv), Bh.dot(Bh));
    ASSERT_FALSE(r.empty());
    const double t = *std::find_if(r.begin(), r.end(), [](double x) { return x >= 0.0; });
    EXPECT_NEAR(distanciaEntreBolas(f, a, b, t), 0.0, 1e-12);
    // The closed form: 1 - t + 0.049 t^2 = 2r.
    EXPECT_NEAR(1.0 - t + 0.049 * t * t, 2.0 * a.radius, 1e-12);
}

TEST(CruceLineaTest, SoloCrucesHaciaFuera) {
    // f = 0.5 t^2 - 1.5 t + 1 = 0.5 (t - 1)(t - 2): falls through zero at 1, rises at 2.
    EXPECT_DOUBLE_EQ(tiempoCruceLinea(0.5, -1.5, 1.0, -1.0), 1.0);
    EXPECT_DOUBLE_EQ(tiempoCruceLinea(0.5, -1.5, 1.0, 1.0), 2.0);
    // A ball lying on the line (d = 0) moving back off it does not meet it at t = 0; moving
    // into it, it does.
    EXPECT_EQ(tiempoCruceLinea(0.98, -0.668, 0.0, 1.0), 0.668 / 0.98);  // only when it would return
    EXPECT_EQ(tiempoCruceLinea(-0.98, 0.668, 0.0, 1.0), 0.0);
    EXPECT_EQ(tiempoCruceLinea(0.0, -1.0, 0.0, 1.0), kSinEvento);
    // Roots -1 and 2, both directions.
    EXPECT_DOUBLE_EQ(tiempoCruceLinea(0.5, -0.5, -1.0, 1.0), 2.0);
    EXPECT_EQ(tiempoCruceLinea(0.5, -0.5, -1.0, -1.0), kSinEvento);
    // No real roots, a double root (the path only touches the line), both roots past.
    EXPECT_EQ(tiempoCruceLinea(1.0, 0.0, 1.0, 1.0), kSinEvento);
    EXPECT_EQ(tiempoCruceLinea(1.0, -2.0, 1.0, 1.0), kSinEvento);
    EXPECT_EQ(tiempoCruceLinea(1.0, 3.0, 2.0, -1.0), kSinEvento);
    // Moving straight along the other axis (a = 0, v = 0): never.
    EXPECT_EQ(tiempoCruceLinea(0.0, 0.0, -0.5, 1.0), kSinEvento);
    // Linear: 2 t - 1 = 0 crosses upwards at 0.5.
    EXPECT_DOUBLE_EQ(tiempoCruceLinea(0.0, 2.0, -1.0, 1.0), 0.5);
    EXPECT_EQ(tiempoCruceLinea(0.0, 2.0, -1.0, -1.0), kSinEvento);
    // A tiny deceleration keeps its precision (no cancellation).
    EXPECT_NEAR(tiempoCruceLinea(-1e-12, 1.0, -0.5, 1.0), 0.5, 1e-12);
}

TEST(BiseccionTest, AceptaOAgota) {
    bool agotado = true;
    int evaluaciones = 0;
    // Gap 1 - t: positive before 1. Accept within 1e-6 above zero.
    const double t = biseccion(
        0.0, 3.0, [&](double x) { ++evaluaciones; return 1.0 - x; },
        [](double g) { return g > 0.0 && g < 1e-6; }, 1000000, agotado);
    EXPECT_FALSE(agotado);
    EXPECT_GT(1.0 - t, 0.0);
    EXPECT_LT(1.0 - t, 1e-6);
    EXPECT_LT(evaluaciones, 60);

    // A test that never accepts runs out; the interval stops shrinking long before a million
    // evaluations, and the result is the point it converged to.
    evaluaciones = 0;
    const double u = biseccion(
        0.0, 3.0, [&](double x) { ++evaluaciones; return 1.0 - x; }, [](double) { return false; }, 1000000,
        agotado);
    EXPECT_TRUE(agotado);
    EXPECT_NEAR(u, 1.0, 1e-15);
    EXPECT_LT(evaluaciones, 100);

    // The evaluation limit.
    evaluaciones = 0;
    biseccion(0.0, 3.0, [&](double x) { ++evaluaciones; return 1.0 - x; }, [](double) { return false; }, 5,
              agotado);
    EXPECT_TRUE(agotado);
    EXPECT_EQ(evaluaciones, 5);
}

// A ball on the cloth moving along +y at `v` m/s, rolling.
Bola bolaRodando(double v) {
    Bola b;
    b.velocity = {0.0, v, 0.0};
    b.spin = {-v / b.radius, 0.0, 0.0};
    return b;
}

TEST(MovimientoAnaliticoTest, BolaRodandoSeParaEnSuTiempoYDistancia) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b = bolaRodando(0.4);
    const double ts = tiempoCambioMovimiento(f, b);
    EXPECT_NEAR(ts, 0.4 / 0.098, 1e-12);
    // Half way: speed halved, still rolling.
    Bola mitad = b;
    avanzarBolaAnalitica(f, ts / 2.0, mitad);
    EXPECT_NEAR(mitad.velocity.y, 0.2, 1e-12);
    EXPECT_NEAR(mitad.spin.x, -0.2 / mitad.radius, 1e-9);
    EXPECT_NEAR(frenadoBola(f, mitad).mu, 0.01, 0.0);
    // Any time from the stop on: stopped 0.816 m further, spin gone.
    for (double t : {ts, ts * 1.5, 100.0}) {
        Bola c = b;
        avanzarBolaAnalitica(f, t, c);
        EXPECT_NEAR(c.position.y, 0.4 * 0.4 / (2.0 * 0.098), 1e-12);
        EXPECT_FALSE(bolaSeMueve(c));
        EXPECT_EQ(tiempoCambioMovimiento(f, c), kSinEvento);
    }
}

TEST(MovimientoAnaliticoTest, BolaDeslizandoRuedaEnSuTiempo) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b;
    b.velocity = {1.0, 0.5, 0.0};  // struck without spin: slides
    b.spin = {0.0, 0.0, 3.0};
    const double ts = tiempoCambioMovimiento(f, b);
    EXPECT_NEAR(ts, 2.0 * std::sqrt(1.25) / (0.2 * 68.6), 1e-15);
    Bola c = b;
    avanzarBolaAnalitica(f, ts, c);
    // Rolls now (slip below 1e-6 m/s) at 5/7 of the speed, along the same line.
    const Vector3d u(c.velocity.x - c.radius * c.spin.y, c.velocity.y + c.radius * c.spin.x, 0.0);
    EXPECT_LT(u.x * u.x + u.y * u.y, 1e-12);
    EXPECT_NEAR(c.velocity.length(), 5.0 / 7.0 * std::sqrt(1.25), 1e-12);
    EXPECT_NEAR(c.velocity.y / c.velocity.x, 0.5, 1e-12);
    // Position: v t - 0.5 mu g t^2 along the slip direction.
    EXPECT_NEAR(c.position.x, ts - 0.5 * 0.2 * 9.8 * ts * ts / std::sqrt(1.25), 1e-12);
    // The vertical spin decayed by roll x 5 x 0.96 x 9.8 / (2 r) per second.
    EXPECT_NEAR(c.spin.z, 3.0 - 0.01 * 5.0 * 0.96 * 9.8 / (2.0 * c.radius) * ts, 1e-12);
}

TEST(MovimientoAnaliticoTest, GiroVerticalDecaeSinCambiarDeSigno) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b;
    b.spin = {0.0, 0.0, -5.0};  // spinning in place
    // Nothing to come of it for the paths: no motion change.
    EXPECT_EQ(tiempoCambioMovimiento(f, b), kSinEvento);
    EXPECT_TRUE(bolaSeMueve(b));
    Bola c = b;
    avanzarBolaAnalitica(f, 0.1, c);
    EXPECT_NEAR(c.spin.z, -5.0 + 0.01 * 5.0 * 0.96 * 9.8 / (2.0 * c.radius) * 0.1, 1e-12);
    EXPECT_EQ(c.position, b.position);
    avanzarBolaAnalitica(f, 10.0, c);
    EXPECT_EQ(c.spin.z, 0.0);
    EXPECT_FALSE(bolaSeMueve(c));
}

TEST(MovimientoAnaliticoTest, BolaEnElAireVuelaRecta) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b;
    b.position = {0.0, 0.0, 0.01};
    b.velocity = {1.0, 0.0, 2.0};
    b.spin = {0.0, 7.0, 0.0};
    EXPECT_EQ(frenadoBola(f, b).mu, 0.0);
    EXPECT_EQ(tiempoCambioMovimiento(f, b), kSinEvento);
    avanzarBolaAnalitica(f, 0.1, b);
    EXPECT_DOUBLE_EQ(b.position.x, 0.1);
    EXPECT_DOUBLE_EQ(b.position.z, 0.01 + 0.2);
    EXPECT_DOUBLE_EQ(b.velocity.z, 2.0 - 0.98);
    EXPECT_EQ(b.spin, Vector3d(0.0, 7.0, 0.0));
}

TEST(MovimientoAnaliticoTest, VelocidadVerticalEnElTapeteLevantaLaBola) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b = bolaRodando(1.0);
    b.velocity.z = 1.0;
    avanzarBolaAnalitica(f, 0.1, b);
    EXPECT_NEAR(b.position.z, 0.1 - 4.9 * 0.01, 1e-15);
    EXPECT_NEAR(b.velocity.z, 1.0 - 0.98, 1e-15);
}

TEST(MovimientoAnaliticoTest, BolasQueNoSeMuevenSeQuedan) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola quieta;
    quieta.position = {0.3, 0.2, 0.0};
    Bola embocada = bolaRodando(1.0);
    embocada.pocketed = true;
    Bola fuera = bolaRodando(1.0);
    fuera.offTable = true;
    for (Bola b : {quieta, embocada, fuera}) {
        const Bola antes = b;
        avanzarBolaAnalitica(f, 1.0, b);
        EXPECT_EQ(b.position, antes.position);
        EXPECT_EQ(b.velocity, antes.velocity);
    }
    Bola b = bolaRodando(1.0);
    avanzarBolaAnalitica(f, 0.0, b);
    EXPECT_EQ(b.velocity.y, 1.0);
}

TEST(MovimientoAnaliticoTest, BolaQueSaleDelCuadradoSeReinicia) {
    const FriccionAnalitica f{0.2, 0.01};
    Bola b = bolaRodando(3.0);
    b.position = {0.0, 1.9, 0.0};
    b.clusterMark = 4;
    avanzarBolaAnalitica(f, 0.1, b);
    EXPECT_GT(b.position.y, 2.0);  // stopped where it went out
    EXPECT_FALSE(bolaSeMueve(b));
    EXPECT_EQ(b.clusterMark, 0);
    EXPECT_TRUE(b.atRest);
}

TEST(MovimientoAnaliticoTest, LaOrientacionGiraConElGiro) {
    const FriccionAnalitica f{0.2, 0.0};
    Bola b;
    b.orientation = {};
    b.spin = {0.0, 0.0, 2.0};
    b.velocity = {1e-9, 0.0, 0.0};  // keeps it moving; sliding because of the slip
    avanzarBolaAnalitica(f, 0.25, b);
    // Half a radian about z.
    EXPECT_NEAR(b.orientation.w, std::cos(0.25), 1e-12);
    EXPECT_NEAR(b.orientation.z, std::sin(0.25), 1e-12);
}

TEST(MovimientoAnaliticoTest, DistanciaEntreBolasNoCambiaLasBolas) {
    const FriccionAnalitica f{0.2, 0.01};
    const Bola a = bolaRodando(1.0);
    Bola b;
    b.position = {0.0, 0.5, 0.0};
    EXPECT_NEAR(distanciaEntreBolas(f, a, b, 0.0), 0.5 - 2.0 * a.radius, 1e-15);
    const double t = 0.3;
    EXPECT_NEAR(distanciaEntreBolas(f, a, b, t), 0.5 - (t - 0.049 * t * t) - 2.0 * a.radius, 1e-12);
    EXPECT_EQ(a.velocity.y, 1.0);
}

}  // namespace
