/*
 * Reads the counter from the monotonic clock in nanoseconds, so one second is 1000000000 ticks.
 */
#include "core/PerformanceCounter.h"

#include <ctime>

bool QueryPerformanceCounter(int64_t* ticks)
{
    timespec now{};
    // A null pointer or an unreadable clock fails without writing anything.
    if (ticks == nullptr || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *ticks = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(int64_t* ticksPerSecond)
{
    if (ticksPerSecond == nullptr)
        return false;
    *ticksPerSecond = 1000000000;
    return true;
}
