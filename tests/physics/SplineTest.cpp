#include "physics/Spline.h"
#include "support/RegistroCapturado.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double derivada(const Spline::Segmento& s, double dx) { return s.b + 2 * s.c * dx + 3 * s.d * dx * dx; }
double segunda(const Spline::Segmento& s, double dx) { return 2 * s.c + 6 * s.d * dx; }

}  // namespace

TEST(Spline, ThreePointsGiveTheKnownNaturalSpline) {
    const Spline s({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
    ASSERT_EQ(s.getSegmentos().size(), 2u);
    const auto& a = s.getSegmentos()[0];
    const auto& b = s.getSegmentos()[1];
    EXPECT_DOUBLE_EQ(a.b, 1.5);
    EXPECT_DOUBLE_EQ(a.c, 0.0);
    EXPECT_DOUBLE_EQ(a.d, -0.5);
    EXPECT_DOUBLE_EQ(b.x0, 1.0);
    EXPECT_DOUBLE_EQ(b.a, 1.0);
    EXPECT_DOUBLE_EQ(b.b, 0.0);
    EXPECT_DOUBLE_EQ(b.c, -1.5);
    EXPECT_DOUBLE_EQ(b.d, 0.5);
    EXPECT_DOUBLE_EQ(s.evaluar(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(s.evaluar(1.5), 0.6875);
}

TEST(Spline, InterpolatesWithContinuousSlopeAndCurvatureAndFlatEnds) {
    const std::vector<double> X{0.0, 0.1, 0.35, 0.5, 0.8, 1.0};
    const std::vector<double> Y{0.18, 0.19, 0.21, 0.2, 0.26, 0.3};
    const Spline s(X, Y);
    const auto& seg = s.getSegmentos();
    ASSERT_EQ(seg.size(), X.size() - 1);
    for (std::size_t i = 0; i < X.size(); ++i) EXPECT_NEAR(s.evaluar(X[i]), Y[i], 1e-12) << i;
    for (std::size_t i = 1; i < seg.size(); ++i) {
        const double h = X[i] - X[i - 1];
        EXPECT_NEAR(derivada(seg[i - 1], h), derivada(seg[i], 0), 1e-10) << i;
        EXPECT_NEAR(segunda(seg[i - 1], h), segunda(seg[i], 0), 1e-10) << i;
    }
    EXPECT_NEAR(segunda(seg.front(), 0), 0.0, 1e-12);
    EXPECT_NEAR(segunda(seg.back(), X.back() - X[X.size() - 2]), 0.0, 1e-10);
}

TEST(Spline, EvaluatesOutsideTheKnotsWithTheEndPieces) {
    const Spline s({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
    // Below the first knot the first cubic, beyond the last the last cubic, both extended.
    EXPECT_DOUBLE_EQ(s.evaluar(-1.0), -1.5 + 0.5);
    EXPECT_DOUBLE_EQ(s.evaluar(3.0), 1.0 - 1.5 * 4 + 0.5 * 8);
    // Exactly at an inner knot the piece ending there is used; both agree in value.
    EXPECT_DOUBLE_EQ(s.evaluar(1.0), 1.0);
}

TEST(Spline, CopiesItsPieces) {
    const Spline s({0.0, 0.5, 1.0}, {0.2, 0.25, 0.3});
    const Spline copia(s);
    EXPECT_EQ(copia.getSegmentos().size(), s.getSegmentos().size());
    EXPECT_DOUBLE_EQ(copia.evaluar(0.7), s.evaluar(0.7));
}

TEST(Spline, MalformedPointsLeaveAnEmptyCurveAndSaySo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        std::vector<double> X, Y;
        const char* mensaje;
    };
    const Caso casos[] = {
        {{0, 1, 2}, {0, 1}, "X and Y must be the same size \n"},
        {{0, 1}, {0, 1}, "Must have at least three points for interpolation\n"},
        {{0, 1, 1}, {0, 1, 2}, "X values must strictly increase\n"},
        {{0, 2, 1}, {0, 1, 2}, "X values must strictly increase\n"},
        {{0, 1, 2}, {0, nan, 2}, "Curve points must be finite numbers\n"},
    };
    // The reason goes to the program's log.
    for (const Caso& c : casos) {
        cuevora::test::RegistroCapturado registro;
        const Spline s(c.X, c.Y);
        EXPECT_TRUE(s.vacia());
        EXPECT_EQ(s.evaluar(0.5), 0.0);
        EXPECT_EQ(registro.texto(), c.mensaje);
    }
    EXPECT_EQ(Spline().evaluar(3.0), 0.0);
}
