// The trapezoid fade timer on a fake program clock: rise, hold, fall and
// rest, fades continued from the current value, finite holds, and days-long and wrapping clocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/FadeTimer.h"
#include "support/RelojFalso.h"

namespace {

TEST(FadeTimer, RisesHoldsForEverAndFallsFromWhereItIs) {
    RelojFalso reloj(5000);
    FadeTimer panel(1, 0, -1, 400, 200);
    EXPECT_EQ(panel.hold, -1);
    EXPECT_FLOAT_EQ(panel.value(), 0) << "a new timer rests at its low end";
    reloj.avanzar(1000);
    EXPECT_FLOAT_EQ(panel.value(), 0);

    panel.fadeIn();
    const std::pair<int, float> subida[] = {{0, 0}, {100, 0.25f}, {200, 0.5f}, {400, 1}, {100000, 1}};
    int t0 = reloj.ahora();
    for (const auto& [ms, valor] : subida) {
        reloj.fijar(t0 + ms);
        EXPECT_FLOAT_EQ(panel.value(), valor) << ms;
    }

    panel.fadeOut();
    t0 = reloj.ahora();
    const std::pair<int, float> bajada[] = {{0, 1}, {50, 0.75f}, {100, 0.5f}, {200, 0}, {5000, 0}};
    for (const auto& [ms, valor] : bajada) {
        reloj.fijar(t0 + ms);
        EXPECT_FLOAT_EQ(panel.value(), valor) << ms;
    }
}

TEST(FadeTimer, AFallDuringTheRiseStartsAtTheCurrentValueAndARiseDuringTheFallToo) {
    RelojFalso reloj;
    FadeTimer panel(1, 0, -1, 400, 200);
    panel.fadeIn();
    reloj.avanzar(200);
    panel.fadeOut();
    EXPECT_FLOAT_EQ(panel.value(), 0.5f);
    reloj.avanzar(50);
    EXPECT_FLOAT_EQ(panel.value(), 0.25f);
    panel.fadeIn();
    EXPECT_FLOAT_EQ(panel.value(), 0.25f);
    reloj.avanzar(100);
    EXPECT_FLOAT_EQ(panel.value(), 0.5f);
    reloj.avanzar(200);
    EXPECT_FLOAT_EQ(panel.value(), 1);
    panel.fadeIn();  // holding: the hold starts again
    EXPECT_FLOAT_EQ(panel.value(), 1);
}

TEST(FadeTimer, AFiniteHoldEndsInAFallAndAFadeOutDropsToTheFloorAtOnce) {
    RelojFalso reloj;
    FadeTimer chat(1, 0, 1000, 250, 5000);
    chat.fadeIn();
    reloj.avanzar(250 + 1000);
    EXPECT_FLOAT_EQ(chat.value(), 1);
    reloj.avanzar(2500);
    EXPECT_FLOAT_EQ(chat.value(), 0.5f);
    chat.fadeIn();
    reloj.avanzar(250);
    EXPECT_FLOAT_EQ(chat.value(), 1);
    chat.fadeOut();
    EXPECT_FLOAT_EQ(chat.value(), 0) << "a finite hold falls at once";

    FadeTimer suelo(1, 0.2f, -1, 400, 200);
    EXPECT_FLOAT_EQ(suelo.value(), 0.2f);
    suelo.fadeIn();
    reloj.avanzar(400);
    suelo.fadeOut();
    reloj.avanzar(100);
    EXPECT_FLOAT_EQ(suelo.value(), 0.5f);
    reloj.avanzar(1000);
    EXPECT_FLOAT_EQ(suelo.value(), 0.2f) << "the fall rests on the floor";
}

TEST(FadeTimer, KeepsWorkingAfterDaysAndAcrossTheClockWrap) {
    for (const std::int32_t inicio : {900'000'000, std::numeric_limits<std::int32_t>::max() - 150, -300}) {
        RelojFalso reloj(inicio);
        FadeTimer panel(1, 0, -1, 400, 200);
        EXPECT_FLOAT_EQ(panel.value(), 0) << inicio;
        panel.fadeIn();
        reloj.avanzar(200);
        EXPECT_FLOAT_EQ(panel.value(), 0.5f) << inicio;
        reloj.avanzar(300);
        EXPECT_FLOAT_EQ(panel.value(), 1) << inicio;
        panel.fadeOut();
        reloj.avanzar(100);
        EXPECT_FLOAT_EQ(panel.value(), 0.5f) << inicio;
        reloj.avanzar(100);
        EXPECT_FLOAT_EQ(panel.value(), 0) << inicio;
    }
}

}  // namespace
