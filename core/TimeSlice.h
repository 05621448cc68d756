#pragma once
// Long work run on the UI thread's idle turn in slices, so that its window
// stays responsive: steps run until one answers that it was the last or the
// slice's time is up.

#include <chrono>
#include <cstdint>
#include <functional>

// A millisecond counter that may wrap; tests pass their own.
using MillisecondClock = std::function<std::uint32_t()>;

// The steady clock in milliseconds.
inline std::uint32_t SteadyMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Runs `step` once, and again while it answers true and less than `sliceMs`
// have passed by `clock`; answers the last step's answer (true: more to do).
template <typename Step>
bool RunTimeSlice(const MillisecondClock& clock, unsigned sliceMs, Step&& step)
{
    const std::uint32_t begin = clock();
    bool more = true;
    // Unsigned difference: a slice across the counter's wrap still ends.
    do {
        more = step();
    } while (more && static_cast<std::uint32_t>(clock() - begin) < sliceMs);
    return more;
}
