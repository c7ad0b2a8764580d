/*
 * Checks that a timer counts milliseconds up from its construction, from a written start time or
 * from a restart, against a clock that must not step back.
 */
#include "engine/timer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(TimerTest, StartsAtZeroAndGrows) {
    Timer timer;
    const std::int64_t first = timer.elapsed();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(timer.elapsed(), 30);
}

TEST(TimerTest, RestartByWritingTheStartTime) {
    Timer timer;
    // Elapsed time is the clock minus t, so moving t back by 5000 reads as at least 5000 at once,
    // without waiting.
    timer.t = Timer::now() - 5000;
    EXPECT_GE(timer.elapsed(), 5000);
    timer.t = Timer::now();
    EXPECT_LT(timer.elapsed(), 1000);
    timer.t = Timer::now() + 5000;  // ahead of the clock: negative, not clamped
    EXPECT_LT(timer.elapsed(), 0);
    timer.restart();
    EXPECT_GE(timer.elapsed(), 0);
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(TimerTest, ClockNeverRunsBackwards) {
    std::int64_t last = Timer::now();
    for (int i = 0; i < 10000; ++i) {
        const std::int64_t now = Timer::now();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
