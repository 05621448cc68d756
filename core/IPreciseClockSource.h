#pragma once
// What the precise clock reads from the system. The application uses the
// system's own source; tests give a scripted counter and coarse clock so that
// the calibration can be checked without waiting for real clock ticks.

#include "core/WinTypes.h"

#include <cstdint>

class IPreciseClockSource {
public:
    virtual ~IPreciseClockSource() = default;

    // Whether a precise system time exists; then no calibration is needed.
    virtual bool HasPreciseTime() = 0;
    // The precise system time as a FILETIME: 100-ns units since 1601-01-01 UTC.
    virtual uint64_t GetPreciseFileTime() = 0;
    // The coarse system clock (it advances in ticks of a few ms), as a FILETIME.
    virtual uint64_t GetSystemFileTime() = 0;
    virtual int64_t QueryCounter() = 0;
    virtual int64_t QueryFrequency() = 0;
    // The clock's rate adjustment; false when it cannot be read.
    virtual bool GetSystemTimeAdjustment(DWORD& adjustment, bool& disabled) = 0;
    // Priority of the calling thread (THREAD_PRIORITY_* levels).
    virtual int GetCurrentThreadPriority() = 0;
    virtual void SetCurrentThreadPriority(int priority) = 0;
};

// The system's source: clock_gettime, the monotonic counter and adjtimex.
IPreciseClockSource& SystemClockSource();
