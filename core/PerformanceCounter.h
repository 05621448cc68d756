#pragma once
// The platform's high-resolution counter: monotonic nanoseconds here, so the
// frequency is always 1e9 ticks per second.

#include <cstdint>

bool QueryPerformanceCounter(int64_t* ticks);
bool QueryPerformanceFrequency(int64_t* ticksPerSecond);
