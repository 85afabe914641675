// The snooker opponent's stroke formulas: the variations tried around a chosen stroke, the
// object-ball speed, the drawn stroke over a distance and the trial order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rules/SnookerShotFormulas.h"

namespace {

constexpr double R = 0.02625;  // a snooker ball's radius, metres

DatosApunteTiro base(double velocidad, double desvioX, double desvioY) {
    DatosApunteTiro a{};
    a.velocidad = velocidad;
    a.desvioX = desvioX;
    a.desvioY = desvioY;
    a.direccion = 123.0;
    return a;
}

}  // namespace

TEST(SnookerVariations, DrawStrokeRaisesTheTipThenStrikesFasterAtTheTop) {
    const auto v = makeVariations(R, true, base(3.0, 0.001, -0.2 * R));
    ASSERT_EQ(v.size(), 39u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(v[i].velocidad, 3.0) << i;
        EXPECT_NEAR(v[i].desvioY, (-0.15 + 0.05 * i) * R, 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(v[11].desvioY, 0.4 * R);
    for (int i = 12; i < 39; ++i) {
        EXPECT_NEAR(v[i].velocidad, 3.0 + 0.15 * (i - 11), 1e-9) << i;
        EXPECT_DOUBLE_EQ(v[i].desvioY, 0.4 * R) << i;
    }
    for (const auto& x : v) EXPECT_DOUBLE_EQ(x.desvioX, 0.001);
}

TEST(SnookerVariations, PlainStrokeStrikesFasterThenWithFullDraw) {
    struct Caso {
        double velocidad;
        std::size_t rapidas, conRetroceso;
        double primeraRetroceso, ultimaRetroceso;
    };
    for (const Caso& c : {Caso{1.78816, 35, 42, 1.93816, 8.08816}, Caso{7.5, 0, 4, 7.65, 8.1}}) {
        const auto v = makeVariations(R, false, base(c.velocidad, 0.0, 0.003));
        ASSERT_EQ(v.size(), c.rapidas + c.conRetroceso) << c.velocidad;
        for (std::size_t i = 0; i < c.rapidas; ++i) {
            EXPECT_NEAR(v[i].velocidad, c.velocidad + 0.15 * (i + 1), 1e-9);
            EXPECT_DOUBLE_EQ(v[i].desvioY, 0.003);
        }
        for (std::size_t i = c.rapidas; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i].desvioY, -0.4 * R);
        EXPECT_NEAR(v[c.rapidas].velocidad, c.primeraRetroceso, 1e-9);
        EXPECT_NEAR(v.back().velocidad, c.ultimaRetroceso, 1e-9);
    }
}

TEST(SnookerVariations, NeverMoreThanAHundred) {
    EXPECT_EQ(makeVariations(R, false, base(0.0, 0.0, 0.0)).size(), 100u);
    EXPECT_LE(makeVariations(R, true, base(0.0, 0.0, -0.85 * R)).size(), 100u);
}

TEST(SnookerStrokeFormulas, ObjectBallSpeedOfAKnownCloth) {
    EXPECT_NEAR(objectBallSpeed(1.0, 0.2, 0.01), 0.6109379019180263, 1e-12);
    EXPECT_DOUBLE_EQ(objectBallSpeed(0.0, 0.2, 0.01), 0.0);
    // Four times as far needs twice the speed.
    EXPECT_NEAR(objectBallSpeed(4.0, 0.2, 0.01), 2.0 * objectBallSpeed(1.0, 0.2, 0.01), 1e-12);
}

TEST(SnookerStrokeFormulas, DrawnStrokeFactorFallsWithTheTipRatio) {
    const Vector3d p(0.1, -0.5, 0.0), q(0.1, 0.5, 0.0);  // one metre apart
    const double mus = 0.2;
    struct Caso {
        double b, factor;
    };
    for (const Caso& c : {Caso{0.05, 2.2}, Caso{-0.2, 1.5}, Caso{0.3, 1.25}, Caso{-0.5, 1.07}}) {
        const double s = std::fabs(c.b);
        const double v = std::sqrt(98.0 * mus * 9.8 / (24.0 + 50.0 * s - 25.0 * s * s));
        const DatosApunteTiro a = drawStrokeForDistance(p, q, R, c.b, mus);
        EXPECT_NEAR(a.velocidad, c.factor * v, 1e-9) << c.b;
        EXPECT_DOUBLE_EQ(a.desvioY, -s * R) << c.b;
        EXPECT_EQ(a.desvioX, 0.0);
        EXPECT_EQ(a.direccion, 0.0);
        EXPECT_EQ(a.elevacion, 0.0);
        EXPECT_EQ(a.puntoApunte[0], 0.0);
    }
}

TEST(SnookerStrokeFormulas, TrialKeyPrefersTheSofterOfEqualPositions) {
    ShotTrial suave, fuerte, mejor;
    suave.variation.velocidad = 2.0;
    suave.score = 60.0;
    fuerte.variation.velocidad = 3.0;
    fuerte.score = 60.0;
    mejor.variation.velocidad = 3.0;
    mejor.score = 160.5;
    EXPECT_DOUBLE_EQ(trialKey(suave), 860.0);
    EXPECT_GT(trialKey(suave), trialKey(fuerte));
    EXPECT_GT(trialKey(mejor), trialKey(suave));
}
