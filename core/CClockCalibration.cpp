/*
 * Turns performance-counter values into nanoseconds since 1970 and keeps that mapping in step with
 * the system clock. Init fixes the counter frequency. Each AdjustedLastRefPoint then catches one
 * tick of the system clock and does one of two things: it tilts the rate factor so the
 * interpolated time drifts back onto the system time over kSlowPeriodNs, or it restarts the
 * mapping at the tick. Estimate is the only formula. TimeAt, GetFactor and GetReference read the
 * reference and factor under m_lock, which is also taken wherever they are written.
 */
#include "core/CClockCalibration.h"

#include "core/LogMessage.h"
#include "core/ThreadControl.h"

#include <cstdlib>

namespace {

// The slow re-measurement period in ns: the correction spreads an error over it.
constexpr int64_t kSlowPeriodNs = 60000000000;
// AdjustedLastRefPoint indexes this only from 3 to 6, that is from THREAD_PRIORITY_NORMAL up to
// THREAD_PRIORITY_TIME_CRITICAL.
constexpr int kPriorities[] = {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};

// FILETIME (100 ns since 1601) to ns since 1970, in wrapping arithmetic.
int64_t FileTimeToUnixNs(uint64_t fileTime)
{
    return static_cast<int64_t>(fileTime * 100 + 0x5E6684F4B3960000ull);
}

} // namespace

void CClockCalibration::Init(IPreciseClockSource& source)
{
    const int64_t frequency = source.QueryFrequency();
    // A zero or negative frequency becomes 1, so Estimate and the measurement never divide by
    // zero.
    m_frequency = frequency > 0 ? frequency : 1;
}

int64_t CClockCalibration::Estimate(int64_t counter) const
{
    // With a frequency of 10,000,000, 10,000,000 ticks past the reference give 1,000,000,000 ns; a
    // factor of 1.0000001 makes that 1,000,000,100 ns added to the reference time.
    const auto elapsed = static_cast<int64_t>(static_cast<double>(counter - m_reference.counter) * 1e9
        / static_cast<double>(m_frequency));
    const auto corrected = static_cast<int64_t>(static_cast<double>(elapsed) * m_factor);
    return m_reference.time + corrected;
}

int64_t CClockCalibration::TimeAt(int64_t counter) const
{
    std::lock_guard lock(m_lock);
    return Estimate(counter);
}

double CClockCalibration::GetFactor() const
{
    std::lock_guard lock(m_lock);
    return m_factor;
}

CClockCalibration::Point CClockCalibration::GetReference() const
{
    std::lock_guard lock(m_lock);
    return m_reference;
}

void CClockCalibration::AdjustedLastRefPoint(IPreciseClockSource& source, bool reset, bool keepCorrection)
{
    const int savedPriority = source.GetCurrentThreadPriority();
    source.SetCurrentThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
    int p = 2;
    Point best;
    int64_t estimate = 0;
    for (int pass = 0; pass < 10; ++pass) {
        // Raise the priority step by step to shorten the window in which the tick is caught.
        if (pass % 2 == 0) {
            p = p < 6 ? p + 1 : 6;
            source.SetCurrentThreadPriority(kPriorities[p]);
        }
        int64_t q0 = source.QueryCounter();
        const uint64_t t0 = source.GetSystemFileTime();
        uint64_t t1 = source.GetSystemFileTime();
        int64_t q1 = source.QueryCounter();
        int64_t d = 0;
        // Spins until the system time changes. d keeps the length of the previous counter pair,
        // because the last unchanged t1 was read between q0 - d and q0, so the tick lies between
        // q0 - d and q1. If t1 differs at once, d stays 0.
        while (t1 == t0) {
            d = q1 - q0;
            q0 = q1;
            t1 = source.GetSystemFileTime();
            q1 = source.QueryCounter();
        }
        // h is half that window in ns and m its middle in ticks; the system time s is taken to
        // hold at counter m, to within h.
        const auto h = static_cast<int64_t>(static_cast<double>(q1 - q0 + d) * 1e9 / static_cast<double>(m_frequency) * 0.5);
        const int64_t m = (q0 + q1 - d) / 2;
        const int64_t s = FileTimeToUnixNs(t1);
        // Keeps the narrowest window of up to ten passes together with the clock's own reading at
        // its middle; a half-window of 1000 ns or less ends the search early.
        if (pass == 0 || h < best.halfWindow) {
            best = Point{h, s, m};
            std::lock_guard lock(m_lock);
            estimate = Estimate(m);
        }
        if (best.halfWindow <= 1000)
            break;
    }
    source.SetCurrentThreadPriority(savedPriority);
    // Positive when the clock runs ahead of the system time.
    const int64_t error = estimate - best.time;

    bool adjusted = false;
    if (!reset) {
        LogMessage(4, L"Fehler des HighPrecisionTimers: %I64i ns", static_cast<long long>(error));
        // Accepted only when the error is at most 1% of the system time since the last accepted
        // point: after 60 s that allows 600 ms.
        if (std::llabs(error) <= (best.time - m_last.time) / 100) {
            const auto elapsedCounterNs = static_cast<int64_t>(
                static_cast<double>(best.counter - m_reset.counter) * 1e9 / static_cast<double>(m_frequency));
            // A counter that has not moved since the reset gives no rate; keep the nominal one.
            const double rate = elapsedCounterNs != 0
                ? static_cast<double>(best.time - m_reset.time) / static_cast<double>(elapsedCounterNs)
                : 1.0;
            std::lock_guard lock(m_lock);
            // The rate since the last reset, tilted so that the error is worked off over one slow
            // period: +6000 ns gives 0.9999999 times the rate, which slows the clock by 6000 ns
            // over 60 s.
            m_factor = static_cast<double>(kSlowPeriodNs - error) * rate / static_cast<double>(kSlowPeriodNs);
            // Continue from the clock's own estimate so that it never jumps.
            m_reference = Point{best.halfWindow, estimate, best.counter};
            m_last = best;
            adjusted = true;
        }
    }
    if (!adjusted) {
        LogMessage(4, L"Reset des HighPrecisionTimers");
        std::lock_guard lock(m_lock);
        m_reference = m_last = m_reset = best;
        // Either carries on from the clock's own reading and works the error off without a
        // measured rate, or sets factor 1 and jumps to the system time.
        if (keepCorrection) {
            m_reference.time = estimate;
            m_factor = static_cast<double>(kSlowPeriodNs - error) / static_cast<double>(kSlowPeriodNs);
        } else {
            m_factor = 1.0;
        }
    }
    const Point reference = GetReference();
    LogMessage(4, L"AdjustedLastRefPoint: %I64i = %I64i", static_cast<long long>(reference.time),
        static_cast<long long>(reference.counter));
    LogMessage(4, L"Korrekturfaktor f\u00FCr HighPrecisionTimer: %.15f", GetFactor());
}
