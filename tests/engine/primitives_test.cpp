/*
 * Tests frame timing, thread joining and the seeded random sequence. The timer cases run twice,
 * with and without a performance counter, on a manual clock that the fixture installs before the
 * test body constructs its timer. The thread and random cases need no fixture.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/base/frame_timer.h"
#include "engine/base/random.h"
#include "engine/base/thread.h"
#include "platform/clock.h"

namespace {

class FrameTimerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        clock.SetCounterAvailable(GetParam());
        plat::SetClock(&clock);
    }
    // Unhooks the clock before the fixture that owns it is destroyed.
    void TearDown() override { plat::SetClock(nullptr); }
    plat::ManualClock clock;
};

TEST_P(FrameTimerTest, CountsFramesFromTheStartNotFromTheLastTick) {
    FrameTimer timer;
    EXPECT_EQ(timer.UsesPerformanceCounter(), GetParam());
    clock.SetMs(1000);
    ASSERT_EQ(timer.Start(30), 1);
    EXPECT_EQ(timer.Tick(), 0u);
    clock.Advance(34);  // one 33.3 ms period
    EXPECT_EQ(timer.Tick(), 1u);
    EXPECT_EQ(timer.Tick(), 0u);  // same period: once only
    clock.Advance(100);           // a stall of three periods
    EXPECT_EQ(timer.Tick(), 3u);
    EXPECT_EQ(timer.Tick(), 0u);
    // 167 / 33.3 gives 5 whole periods and 4 are already reported, so 1 is due; 33 ms measured
    // from the last tick would give 0.
    clock.Advance(33);  // 167 ms since start: frame 5
    EXPECT_EQ(timer.Tick(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CounterAndMillisecondClock, FrameTimerTest, ::testing::Bool());

TEST(Thread, JoinWithoutStartReturnsAtOnceAndJoinWaits) {
    Thread idle;
    EXPECT_EQ(idle.Join(), 1);

    static std::atomic<int> ran{0};
    Thread worker;
    ASSERT_EQ(worker.Start([](void* arg) -> std::uint32_t {
                  *static_cast<std::atomic<int>*>(arg) = 7;
                  return 0;
              },
                           &ran),
              1);
    // Joining first guarantees the worker's store has happened before ran is read.
    EXPECT_EQ(worker.Join(), 1);
    EXPECT_EQ(ran.load(), 7);
    EXPECT_FALSE(worker.Running());
}

TEST(Random, HasTheScriptsRangeAndSequence) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
    SeedRandom(12345);
    for (int i = 0; i < 10000; ++i) {
        int v = NextRandom();
        // ASSERT stops at the first value out of range instead of reporting thousands.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandMax);
    }
}

}  // namespace
