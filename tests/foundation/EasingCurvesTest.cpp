// The three easing curves that sound fades and GUI animations share: their values at the points
// the fades rely on, where they reach 1, and what they make of inputs outside [0, 1].
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/EasingCurves.h"

namespace {

// The smallest x on a 1e-5 grid at which `curve` gives 1.
float firstOne(const EasingCurve& curve) {
    for (int i = 0; i <= 200000; ++i) {
        const float x = static_cast<float>(i) * 1e-5f;
        if (curve(x) >= 1.0f) return x;
    }
    return std::numeric_limits<float>::infinity();
}

TEST(EasingCurves, LinearIsTheIdentityAndIsNotClamped) {
    for (float x : {-0.5f, 0.0f, 0.25f, 1.0f, 1.75f}) EXPECT_EQ(linearEase(x), x);
    const EasingCurve held = linearEase;
    EXPECT_EQ(held(0.5f), 0.5f);
}

TEST(EasingCurves, ReciprocalEaseOutOfTheLoadingMusicFadeOut) {
    const EasingCurve curve = reciprocalEaseOut(1.17f, 5.0f);
    EXPECT_NEAR(curve(0.0f), 1.17 - 1.0 / (1.0001 / 1.17), 1e-6) << "starts just above 0";
    EXPECT_GT(curve(0.0f), 0.0f);
    // Half way through a 4000 ms fade-out the fade factor 1 - y is down to about 0.13.
    EXPECT_NEAR(1.0f - curve(0.5f), 0.128f, 0.002f);
    EXPECT_NEAR(firstOne(curve), 1.0055f, 0.0005f);
    EXPECT_EQ(curve(3.0f), 1.0f) << "clamped at 1";
    for (int i = 1; i <= 100; ++i)
        EXPECT_GE(curve(i / 100.0f), curve((i - 1) / 100.0f)) << "rises over the whole fade";
}

TEST(EasingCurves, LogEaseOutOfTheChatScreen) {
    const EasingCurve curve = logEaseOut(0.215f, 50000.0f);
    EXPECT_EQ(curve(0.0f), 0.0f);
    EXPECT_NEAR(curve(0.001f), 0.215 * std::log10(51.0), 1e-5);
    EXPECT_NEAR(firstOne(curve), (std::pow(10.0, 1.0 / 0.215) - 1.0) / 50000.0, 2e-5);
    EXPECT_EQ(curve(1.0f), 1.0f);
}

TEST(EasingCurves, CurvesAreIndependentCopies) {
    const EasingCurve a = reciprocalEaseOut(1.095f, 10.0f);
    const EasingCurve b = reciprocalEaseOut(1.17f, 5.0f);
    EXPECT_NE(a(0.25f), b(0.25f));
    EXPECT_NEAR(a(0.25f), 0.80f, 0.01f);
}

TEST(EasingCurves, OutOfRangeInputsClamp) {
    const EasingCurve box = reciprocalEaseOut(1.095f, 10.0f);
    EXPECT_EQ(box(std::numeric_limits<float>::infinity()), 1.0f) << "an endless hold is fully eased";
    EXPECT_LT(box(0.95f), 1.0f);
    EXPECT_EQ(logEaseOut(0.215f, 50000.0f)(-0.00001f), 0.0f) << "clamped below";
}

}  // namespace
