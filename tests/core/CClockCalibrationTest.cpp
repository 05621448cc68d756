/*
 * Tests CClockCalibration against a scripted clock source that hands out queued counter and
 * system-clock readings in order and records each thread priority it is given. The fixture resets
 * the calibration from one pass. Each test then queues more passes, calls AdjustedLastRefPoint and
 * checks the factor, the reference point and TimeAt. Counter ticks are nanoseconds, so counter
 * differences read directly as time differences. Running out of script fails the test and yields
 * zero.
 */
#include "core/CClockCalibration.h"

#include "core/ThreadControl.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// The 1970 epoch in FILETIME units (100 ns since 1601), used to turn Unix nanoseconds into system
// clock readings.
constexpr int64_t kFileTimeOf1970 = 116444736000000000;

// Plays back the counter and coarse-clock readings of the measurement loop.
class ScriptedSource : public IPreciseClockSource {
public:
    // With no precise clock, the calibration must time the coarse clock's ticks against the
    // counter.
    bool HasPreciseTime() override { return false; }
    uint64_t GetPreciseFileTime() override { return 0; }
    uint64_t GetSystemFileTime() override
    {
        EXPECT_FALSE(fileTimes.empty()) << "the script has no more clock readings";
        if (fileTimes.empty())
            return 0;
        const uint64_t t = fileTimes.front();
        fileTimes.pop_front();
        return t;
    }
    int64_t QueryCounter() override
    {
        EXPECT_FALSE(counters.empty()) << "the script has no more counter readings";
        if (counters.empty())
            return 0;
        const int64_t c = counters.front();
        counters.pop_front();
        return c;
    }
    int64_t QueryFrequency() override { return 1000000000; } // counter ticks are ns
    bool GetSystemTimeAdjustment(DWORD&, bool&) override { return false; }
    int GetCurrentThreadPriority() override { return THREAD_PRIORITY_NORMAL; }
    void SetCurrentThreadPriority(int priority) override { priorities.push_back(priority); }

    // One pass that catches the tick at unixNs with the counter at mid ± halfWindow.
    void Pass(int64_t mid, int64_t unixNs, int64_t halfWindow = 1)
    {
        // The two counter readings bracket the tick, so the window is 2 * halfWindow wide and
        // centred on mid.
        counters.push_back(mid - halfWindow);
        counters.push_back(mid + halfWindow);
        // The first reading is one unit before the tick and the second is the tick itself, so the
        // change shows on the second read.
        fileTimes.push_back(FileTime(unixNs) - 1);
        fileTimes.push_back(FileTime(unixNs));
    }
    // Dividing by 100 drops any sub-100-ns part; s1 is a multiple of 100, so it survives the round
    // trip exactly.
    static uint64_t FileTime(int64_t unixNs) { return static_cast<uint64_t>(unixNs / 100 + kFileTimeOf1970); }

    std::deque<int64_t> counters;
    std::deque<uint64_t> fileTimes;
    std::vector<int> priorities;
};

class ClockCalibration : public ::testing::Test {
protected:
    void SetUp() override
    {
        calibration.Init(source);
        source.Pass(m1, s1);
        // The reset pins the reference to s1 at counter m1 with factor 1, and it consumes the
        // whole pass queued above.
        calibration.AdjustedLastRefPoint(source, true, false);
    }
    static constexpr int64_t m1 = 1000000;
    static constexpr int64_t s1 = 1700000000000000000;
    ScriptedSource source;
    CClockCalibration calibration;
};

TEST_F(ClockCalibration, ResetStartsFromTheSystemTimeAtNominalRate)
{
    EXPECT_EQ(calibration.GetFactor(), 1.0);
    EXPECT_EQ(calibration.GetReference().time, s1);
    EXPECT_EQ(calibration.GetReference().counter, m1);
    EXPECT_EQ(calibration.TimeAt(m1 + 2500), s1 + 2500);
    EXPECT_TRUE(source.counters.empty() && source.fileTimes.empty());
}

TEST_F(ClockCalibration, SmallErrorAdjustsTheRateWithoutAJump)
{
    // 60 s later the counter ran 600 µs fast: the clock is 600,000 ns ahead.
    const int64_t m2 = m1 + 60000000000 + 600000;
    const int64_t s2 = s1 + 60000000000;
    source.Pass(m2, s2);
    calibration.AdjustedLastRefPoint(source, false, false);

    // The rate is true ns per counter ns. Multiplying by (60e9 - 600000) / 60e9 as well both moves
    // to the true rate and pays back the 600 µs lead over the next minute.
    const double rate = 60000000000.0 / (60000000000.0 + 600000.0);
    EXPECT_DOUBLE_EQ(calibration.GetFactor(), (60000000000.0 - 600000.0) * rate / 60000000000.0);
    // At factor 1 the estimate runs 60,000,600,000 counter ns from s1, so it is s1 + 60 s + 600
    // µs, not s2.
    const int64_t estimate = s1 + 60000000000 + 600000;
    EXPECT_EQ(calibration.TimeAt(m2), estimate) << "the clock continues from its own estimate";
    EXPECT_EQ(calibration.TimeAt(m2 + 1000000000),
        estimate + static_cast<int64_t>(1000000000.0 * calibration.GetFactor()));
}

TEST_F(ClockCalibration, LargeErrorResetsAndKeepCorrectionKeepsTheEstimate)
{
    // 700 ms ahead after 60 s is more than 1 % of the time since the last measurement.
    const int64_t m2 = m1 + 60000000000 + 700000000;
    // 1 % of 60 s is 600 ms, which is less than the 700 ms lead.
    const int64_t s2 = s1 + 60000000000;
    source.Pass(m2, s2);
    calibration.AdjustedLastRefPoint(source, false, false);
    EXPECT_EQ(calibration.GetFactor(), 1.0);
    EXPECT_EQ(calibration.TimeAt(m2), s2);

    const int64_t m3 = m2 + 1000000000 + 3000;
    source.Pass(m3, s2 + 1000000000);
    // One second later the counter is 3000 ns ahead. TimeAt(m3) continues from the previous
    // reference at rate 1 rather than jumping to the measured s2 + 1 s.
    calibration.AdjustedLastRefPoint(source, true, true);
    EXPECT_DOUBLE_EQ(calibration.GetFactor(), (60000000000.0 - 3000.0) / 60000000000.0);
    EXPECT_EQ(calibration.TimeAt(m3), s2 + 1000000000 + 3000);
}

TEST_F(ClockCalibration, KeepsTheNarrowestWindowAndRaisesPriorityStepByStep)
{
    source.priorities.clear();
    // Pass 0 spins once before the clock ticks: its window is the last step plus the spin step.
    auto at = [](int64_t counter) { return s1 + (counter - m1); };
    // The clock reads the same on the first two reads and ticks on the third, 10,000 ns after
    // counter m1 + 110.
    source.counters = {m1 + 100, m1 + 110, m1 + 120};
    source.fileTimes = {ScriptedSource::FileTime(at(m1)), ScriptedSource::FileTime(at(m1)),
        ScriptedSource::FileTime(at(m1 + 110 + 10000))};
    // The later passes have half windows from 4900 down to 4100 ns, all wider than pass 0's.
    for (int pass = 1; pass < 10; ++pass)
        source.Pass(m1 + pass * 100000, at(m1 + pass * 100000), 5000 - pass * 100);
    calibration.AdjustedLastRefPoint(source, true, false);

    // Pass 0: window (120 - 110 + 10) / 2 = 10 ns < every later one; its midpoint is 110.
    EXPECT_EQ(calibration.GetReference().halfWindow, 10);
    EXPECT_EQ(calibration.GetReference().counter, m1 + 110);
    EXPECT_EQ(calibration.GetReference().time, at(m1 + 110 + 10000) / 100 * 100);
    // Below normal, normal for pass 0, then the saved priority again.
    EXPECT_EQ(source.priorities,
        (std::vector<int>{THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL}));
    // Only pass 0 ran, so the nine queued passes are left with two counter readings each.
    EXPECT_EQ(source.counters.size(), 9u * 2) << "a window of at most 1 us ends the measurement";

    // Without a good window all ten passes run, raising the priority every second pass.
    source.counters.clear();
    source.fileTimes.clear();
    source.priorities.clear();
    // The half windows run from 9000 down to 8100 ns and all exceed 1 µs, so the narrowest one,
    // pass 9's centred at m1 + 900000, becomes the reference.
    for (int pass = 0; pass < 10; ++pass)
        source.Pass(m1 + pass * 100000, at(m1 + pass * 100000), 9000 - pass * 100);
    calibration.AdjustedLastRefPoint(source, true, false);
    EXPECT_EQ(calibration.GetReference().halfWindow, 8100);
    EXPECT_EQ(calibration.GetReference().counter, m1 + 900000);
    EXPECT_EQ(source.priorities,
        (std::vector<int>{THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL,
            THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_TIME_CRITICAL,
            THREAD_PRIORITY_NORMAL}));
}

} // namespace
