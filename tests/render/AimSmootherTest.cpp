// The shown remote aim: both angles move the shorter way round across 0/360, a step with nothing
// to do changes nothing (its time included), a step that would pass a target lands on it, and
// the bearing's speed grows with the angle still to go.
#include "render/AimSmoother.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

AimSmoother desde(const ValoresApunte& actual, const ValoresApunte& objetivo, std::uint32_t ahora = 1000) {
    AimSmoother s;
    s.reiniciar(actual, objetivo, ahora);
    return s;
}

TEST(AimSmoother, BothAnglesTakeTheShorterWayAcrossZero) {
    struct Caso {
        double desde, hacia;
        double minimo, maximo;  // where the first short step of the bearing lands
        double elevacion;       // and that of the elevation (9 degrees in 50 ms)
    };
    // 20 degrees to go at about 70 degrees per second: 50 ms moves the bearing about 3.5 degrees.
    for (const Caso c : {Caso{350.0, 10.0, 350.5, 356.0, 359.0}, Caso{10.0, 350.0, 4.0, 9.5, 1.0}}) {
        AimSmoother s = desde({c.desde, c.desde, 0, 0}, {c.hacia, c.hacia, 0, 0});
        const ValoresApunte v = s.step(1050);
        EXPECT_GT(v.rumbo, c.minimo) << c.desde;
        EXPECT_LT(v.rumbo, c.maximo) << c.desde;
        EXPECT_NEAR(v.elevacion, c.elevacion, 1e-9) << c.desde;
        // Onward, the bearing passes 0/360 within [0, 360) and never goes near 180.
        bool cruzo = false;
        for (std::uint32_t t = 1100; t <= 3000 && !s.alcanzado(); t += 50) {
            const double antes = s.current.rumbo;
            s.step(t);
            EXPECT_GE(s.current.rumbo, 0.0);
            EXPECT_LT(s.current.rumbo, 360.0);
            EXPECT_TRUE(s.current.rumbo < 20.0 || s.current.rumbo > 340.0) << s.current.rumbo;
            if (std::fabs(s.current.rumbo - antes) > 180.0) cruzo = true;
        }
        EXPECT_TRUE(s.alcanzado());
        EXPECT_TRUE(cruzo) << c.desde;
        EXPECT_EQ(s.current.rumbo, c.hacia);
    }
}

TEST(AimSmoother, NothingToDoChangesNothingAndAPassingStepLandsOnTheTarget) {
    const ValoresApunte quieto{40.0, 12.0, 0.01, -0.02};
    AimSmoother s = desde(quieto, quieto, 500);
    EXPECT_EQ(s.step(9000), quieto);
    EXPECT_EQ(s.lastTime, 500u);

    // A long pause: every value would go past its target in one step, so each ends on it.
    const ValoresApunte objetivo{300.0, 30.0, 0.005, 0.0};
    s.target = objetivo;
    EXPECT_EQ(s.step(60000), objetivo);
    EXPECT_EQ(s.lastTime, 60000u);

    // Offsets close in at |d| 25 + 0.0001 per second: 0.1 to go, 10 ms moves 0.025001.
    AimSmoother o = desde({0, 0, 0.0, 0.1}, {0, 0, 0.1, 0.0});
    const ValoresApunte v = o.step(1010);
    EXPECT_NEAR(v.desvioX, 0.025001, 1e-9);
    EXPECT_NEAR(v.desvioY, 0.1 - 0.025001, 1e-9);
    EXPECT_EQ(o.lastTime, 1010u);
}

TEST(AimSmoother, TheBearingSpeedGrowsWithTheAngleToGo) {
    struct Caso {
        double porRecorrer, gradosPorSegundo;
    };
    for (const Caso c : {Caso{1.0, 5.7}, Caso{10.0, 42.0}, Caso{90.0, 157.0}, Caso{180.0, 206.0}}) {
        AimSmoother s = desde({100.0, 20.0, 0, 0}, {100.0 + c.porRecorrer, 20.0, 0, 0});
        const double movido = s.step(1001).rumbo - 100.0;  // 1 ms
        EXPECT_NEAR(movido / 0.001, c.gradosPorSegundo, 1.0) << c.porRecorrer;
    }
    // The elevation moves at a constant 180 degrees per second.
    AimSmoother e = desde({0, 10.0, 0, 0}, {0, 80.0, 0, 0});
    EXPECT_NEAR(e.step(1100).elevacion, 28.0, 1e-9);
}

}  // namespace
