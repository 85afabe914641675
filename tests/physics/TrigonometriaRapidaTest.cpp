// The motion step's sine and cosine against the library's: within a unit in the last place
// over the arguments the step meets (half turns of a spinning ball, fifty times a position on
// the table) and far beyond, the quadrant boundaries included; arguments out of its range go to
// the library itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "physics/TrigonometriaRapida.h"

namespace {

using trigonometria_rapida::senoCoseno;

// |a - b| in units of the last place of b (of the smallest normal number near zero).
double ulps(double a, double b) {
    const double unidad = std::max(std::fabs(std::nextafter(b, std::numeric_limits<double>::infinity()) - b),
                                   std::numeric_limits<double>::denorm_min());
    return std::fabs(a - b) / unidad;
}

TEST(TrigonometriaRapida, SineAndCosineAreWithinAUnitInTheLastPlaceOfTheLibrarys) {
    std::mt19937_64 generador(20261215);
    for (const double alcance : {0.8, 4.0, 100.0, trigonometria_rapida::kLimite}) {
        std::uniform_real_distribution<double> argumento(-alcance, alcance);
        double peorSeno = 0.0;
        double peorCoseno = 0.0;
        for (int i = 0; i < 200000; ++i) {
            const double x = argumento(generador);
            double s = 0.0;
            double c = 0.0;
            senoCoseno(x, s, c);
            ASSERT_EQ(s, trigonometria_rapida::seno(x)) << x;
            // Near a zero of the function the error is measured against its largest value.
            peorSeno = std::max(peorSeno, std::min(ulps(s, std::sin(x)), ulps(s - std::sin(x) + 1.0, 1.0)));
            peorCoseno = std::max(peorCoseno, std::min(ulps(c, std::cos(x)), ulps(c - std::cos(x) + 1.0, 1.0)));
        }
        EXPECT_LE(peorSeno, 1.0) << alcance;
        EXPECT_LE(peorCoseno, 1.0) << alcance;
    }
}

TEST(TrigonometriaRapida, QuadrantBoundariesAndSmallArgumentsKeepTheirValues) {
    const double pi = std::numbers::pi;
    for (const double x : {0.0, -0.0, 1e-300, -1e-300, 1e-8, pi / 4.0, -pi / 4.0, pi / 2.0, pi, 1.5 * pi, 2.0 * pi,
                           -pi / 2.0, -pi, 0.5 * 50.0 * pi, 60.0, -75.0}) {
        double s = 0.0;
        double c = 0.0;
        senoCoseno(x, s, c);
        EXPECT_NEAR(s, std::sin(x), 2.3e-16) << x;
        EXPECT_NEAR(c, std::cos(x), 2.3e-16) << x;
    }
    // No turn is no turn, and a tiny angle is its own sine.
    double s = 1.0;
    double c = 0.0;
    senoCoseno(0.0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(trigonometria_rapida::seno(1e-9), 1e-9);
}

TEST(TrigonometriaRapida, ArgumentsOutOfRangeGoToTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {2.0 * trigonometria_rapida::kLimite, -1e12, 1e300}) {
        double s = 0.0;
        double c = 0.0;
        senoCoseno(x, s, c);
        EXPECT_EQ(s, std::sin(x)) << x;
        EXPECT_EQ(c, std::cos(x)) << x;
        EXPECT_EQ(trigonometria_rapida::seno(x), std::sin(x)) << x;
    }
    for (const double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        double s = 0.0;
        double c = 0.0;
        senoCoseno(x, s, c);
        EXPECT_TRUE(std::isnan(s)) << x;
        EXPECT_TRUE(std::isnan(c)) << x;
        EXPECT_TRUE(std::isnan(trigonometria_rapida::seno(x))) << x;
    }
}

}  // namespace
