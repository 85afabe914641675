#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Clock, ProgramClockStartsNearZeroAndAdvances) {
    const std::int32_t first = platform::programClockMs();
    EXPECT_GE(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(platform::programClockMs() - first, 15);
}

TEST(Clock, FakeTimeStandsInUntilCleared) {
    platform::setFakeProgramClock(-5);
    EXPECT_EQ(platform::programClockMs(), -5);
    platform::setFakeProgramClock(123456);
    EXPECT_EQ(platform::programClockMs(), 123456);
    platform::setFakeProgramClock(std::nullopt);
    EXPECT_GE(platform::programClockMs(), 0);
}
