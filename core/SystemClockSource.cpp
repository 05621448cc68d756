/*
 * Supplies the program's clock interface from Linux clocks and is shared through one instance that
 * SystemClockSource builds on its first call. Wall time comes from clock_gettime and is turned
 * into 100-ns units counted from 1601. The counter, its frequency and the thread priorities come
 * from the performance-counter and thread-control wrappers.
 */
#include "core/IPreciseClockSource.h"

#include "core/PerformanceCounter.h"
#include "core/ThreadControl.h"

#include <ctime>

#include <sys/timex.h>

namespace {

// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

uint64_t FileTimeOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // Example: 1 s and 550 ns after 1970 gives kFileTimeOf1970 + 10000000 + 5, since nanoseconds
    // below a whole 100 are dropped.
    return kFileTimeOf1970 + static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_nsec) / 100;
}

class SystemSource final : public IPreciseClockSource {
public:
    bool HasPreciseTime() override { return true; }
    uint64_t GetPreciseFileTime() override { return FileTimeOf(CLOCK_REALTIME); }
    // The coarse clock is cheaper to read but only advances at the kernel's tick.
    uint64_t GetSystemFileTime() override { return FileTimeOf(CLOCK_REALTIME_COARSE); }
    int64_t QueryCounter() override
    {
        int64_t ticks = 0;
        QueryPerformanceCounter(&ticks);
        return ticks;
    }
    int64_t QueryFrequency() override
    {
        int64_t frequency = 0;
        QueryPerformanceFrequency(&frequency);
        return frequency;
    }
    bool GetSystemTimeAdjustment(DWORD& adjustment, bool& disabled) override
    {
        timex tx{};
        if (adjtimex(&tx) < 0)
            return false;
        // The kernel's tick length and frequency correction: a value that
        // changes whenever time synchronisation changes the clock's rate.
        adjustment = static_cast<DWORD>(tx.tick) * 1000u + static_cast<DWORD>(tx.freq / 65536 + 500);
        disabled = false;
        return true;
    }
    int GetCurrentThreadPriority() override { return GetThreadPriority(GetCurrentThreadId()); }
    void SetCurrentThreadPriority(int priority) override { SetThreadPriority(GetCurrentThreadId(), priority); }
};

} // namespace

IPreciseClockSource& SystemClockSource()
{
    static SystemSource source;
    return source;
}
