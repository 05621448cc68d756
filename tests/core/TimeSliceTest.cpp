#include "core/TimeSlice.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A clock that moves `perRead` ms each time it is read, from `start`.
MillisecondClock SteppingClock(std::uint32_t start, std::uint32_t perRead)
{
    return [now = start, perRead]() mutable {
        const std::uint32_t read = now;
        now += perRead;
        return read;
    };
}

TEST(TimeSlice, StepsRunUntilTheSliceIsUpOrTheWorkIsDone)
{
    struct Case {
        const char* name;
        std::uint32_t start;
        int stepsOfWork;
        bool more;
        int stepsRun;
    };
    // Each read of the clock moves 10 ms: the slice of 100 ms ends after
    // the tenth step.
    const Case cases[] = {
        {"work left after the slice", 0, 50, true, 10},
        {"work done within the slice", 0, 3, false, 3},
        {"work done by the slice's last step", 0, 10, false, 10},
        {"a slice across the counter's wrap", 0xFFFFFFF0u, 50, true, 10},
    };
    for (const Case& c : cases) {
        int run = 0;
        const bool more = RunTimeSlice(SteppingClock(c.start, 10), 100, [&] { return ++run < c.stepsOfWork; });
        EXPECT_EQ(more, c.more) << c.name;
        EXPECT_EQ(run, c.stepsRun) << c.name;
    }
}

TEST(TimeSlice, AStoppedClockStillEndsWithTheWork)
{
    int run = 0;
    EXPECT_FALSE(RunTimeSlice([] { return 7u; }, 100, [&] { return ++run < 1000; }));
    EXPECT_EQ(run, 1000);
}

TEST(TimeSlice, AtLeastOneStepRunsInASliceAlreadyUsedUp)
{
    int run = 0;
    EXPECT_TRUE(RunTimeSlice(SteppingClock(0, 500), 100, [&] { return ++run < 5; }));
    EXPECT_EQ(run, 1);
}

} // namespace
