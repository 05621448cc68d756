/*
 * Tests CHighPrecisionTimer against a fake clock source, so that the precise path and the
 * interpolating path give exact numbers. In the precise case the timer turns the source's file
 * time straight into nanoseconds since 1970, with no helper thread. Without precise time, Init
 * starts a calibration thread and waits for its first measurement. After that, GetTime
 * interpolates from the performance counter, and NotifyTimeChange makes the thread measure again
 * at once. The fixture installs the source before each test and clears it together with the timer
 * afterwards, and the tests also check what the timer logs. A separate test checks how
 * ExcludeFirstCpu trims a CPU set.
 */
#include "core/CHighPrecisionTimer.h"

#include "core/ThreadControl.h"
#include "core/TimeStamp.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// File times count 100 ns units, so nanoseconds since 1970 are (fileTime - kFileTimeOf1970) * 100.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

// A clock whose precise time is set by the test and whose counter runs on by
// 1 µs per reading, with a coarse clock that ticks every millisecond of it.
class FakeSource : public IPreciseClockSource {
public:
    explicit FakeSource(bool precise) : m_precise(precise) {}
    bool HasPreciseTime() override { return m_precise; }
    uint64_t GetPreciseFileTime() override { return preciseFileTime.load(); }
    // The counter is in nanoseconds (1 GHz frequency). c / 1000000 gives whole milliseconds, and *
    // 10000 turns them into 100 ns units, so this clock only moves every 1 ms of counter time.
    uint64_t GetSystemFileTime() override
    {
        const int64_t c = m_counter.load();
        return kFileTimeOf1970 + kStart / 100 + static_cast<uint64_t>(c / 1000000 * 10000);
    }
    // Each reading moves the counter 1000 ticks, which is 1 µs at the 1 GHz frequency, and returns
    // the new value.
    int64_t QueryCounter() override { return m_counter.fetch_add(1000) + 1000; }
    int64_t QueryFrequency() override { return 1000000000; }
    bool GetSystemTimeAdjustment(DWORD& adjustment, bool& disabled) override
    {
        adjustment = 156250;
        disabled = false;
        return true;
    }
    // The timer reads the thread priority once per calibration, so this count is the number of
    // measurements taken.
    int GetCurrentThreadPriority() override
    {
        ++measurements;
        return THREAD_PRIORITY_NORMAL;
    }
    void SetCurrentThreadPriority(int) override {}

    static constexpr int64_t kStart = 1700000000000000000;
    // Starts at kStart nanoseconds after 1970, the same point where the coarse clock starts.
    std::atomic<uint64_t> preciseFileTime{kFileTimeOf1970 + kStart / 100};
    std::atomic<int> measurements{0};

private:
    bool m_precise;
    std::atomic<int64_t> m_counter{0};
};

// Installs a clock source for one test and leaves the clock uninitialised.
class PreciseClock : public ::testing::Test {
protected:
    void Use(FakeSource& source) { CHighPrecisionTimer::SetClockSource(&source); }
    // Exit comes before the source is cleared, so a running calibration thread stops before its
    // source goes away.
    void TearDown() override
    {
        CHighPrecisionTimer::Exit();
        CHighPrecisionTimer::SetClockSource(nullptr);
    }
};

// Linux shows each thread's name in /proc/self/task/<tid>/comm, cut to 15 characters.
bool ThreadNamed(const std::string& name)
{
    const std::filesystem::path tasks("/proc/self/task");
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}

TEST_F(PreciseClock, PreciseSystemTimeIsUsedDirectly)
{
    LogCapture log(1 | 8);
    FakeSource source(true);
    Use(source);
    EXPECT_TRUE(CHighPrecisionTimer::Init());
    EXPECT_FALSE(CHighPrecisionTimer::Init()) << "a second Init changes nothing";
    source.preciseFileTime = kFileTimeOf1970;
    // The time is (fileTime - epoch) * 100 ns, so the epoch itself gives 0.
    EXPECT_EQ(GetPreciseTime(), 0);
    source.preciseFileTime = kFileTimeOf1970 + 10000000;
    // 10000000 units of 100 ns make 1 s, which is 1000000000 ns.
    EXPECT_EQ(CHighPrecisionTimer::GetTime(), 1000000000);
    source.preciseFileTime = kFileTimeOf1970 + 17000000000000000ull + 12345;
    const TimeStamp now = TimeStamp::Now();
    EXPECT_EQ(now.GetSeconds(), 1700000000);
    // 17000000000000000 units make 1700000000 s, and the extra 12345 units make 1234500 ns.
    EXPECT_EQ(now.GetNanoseconds(), 1234500);
    // The precise path needs no calibration thread.
    EXPECT_FALSE(ThreadNamed("High Precision "));
    CHighPrecisionTimer::Exit();
    // A second Exit must do no harm.
    CHighPrecisionTimer::Exit();
    const auto messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "CHighPrecisionTimer::Init() - kernel32.dll geladen");
}

TEST_F(PreciseClock, WithoutPreciseTimeACalibrationThreadInterpolates)
{
    LogCapture log(1 | 8 | 16);
    FakeSource source(false);
    Use(source);
    ASSERT_TRUE(CHighPrecisionTimer::Init());
    // Init blocks until the thread has done one calibration, so exactly one measurement exists
    // when it returns.
    EXPECT_EQ(source.measurements.load(), 1) << "Init returns after the first calibration";
    EXPECT_TRUE(ThreadNamed("High Precision "));

    // The counter runs at its nominal rate, so the clock follows the coarse clock.
    const int64_t t1 = CHighPrecisionTimer::GetTime();
    const int64_t t2 = CHighPrecisionTimer::GetTime();
    EXPECT_GT(t1, FakeSource::kStart);
    EXPECT_LT(t1, FakeSource::kStart + 1000000000);
    // Between two GetTime calls the fake counter moves one step, 1000 ns, and the correction
    // factor is 1, so the difference is exactly 1000.
    EXPECT_EQ(t2 - t1, 1000) << "one counter step of 1 us between the readings";

    CHighPrecisionTimer::NotifyTimeChange();
    // Polls for up to 500 × 2 ms for the second measurement the time change should trigger.
    for (int i = 0; i < 500 && source.measurements.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(source.measurements.load(), 2) << "a time change measures again at once";
    CHighPrecisionTimer::Exit();
    // Exit ends the calibration thread, so its name disappears from the task list.
    EXPECT_FALSE(ThreadNamed("High Precision "));

    const auto messages = log.Messages();
    auto has = [&messages](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    EXPECT_TRUE(has("CHighPrecisionTimer::Init() - kernel32.dll nicht gefunden"));
    EXPECT_TRUE(has("Reset des HighPrecisionTimers"));
    EXPECT_TRUE(has("Systemzeit ge\xC3\xA4ndert, Reset des HighPrecisionTimers"));
    // A counter that runs at its stated rate gives a correction factor of exactly 1.
    EXPECT_TRUE(has("Korrekturfaktor f\xC3\xBCr HighPrecisionTimer: 1.000000000000000"));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
        [](const std::string& m) { return m.rfind("AdjustedLastRefPoint: 17000000000", 0) == 0; }));
}

} // namespace

namespace {

// ExcludeFirstCpu removes CPU 0 from the set unless CPU 0 is the only CPU in it. Sets without CPU
// 0 stay as they are. Only CPUs 0 to 7 are checked.
TEST(TimerThreadAffinity, LeavesCpuZeroUnlessItIsAllTheProcessMayUse)
{
    struct Case {
        std::vector<int> process;
        std::vector<int> thread;
    };
    for (const Case& c : {Case{{0}, {0}}, Case{{0, 1, 2}, {1, 2}}, Case{{3}, {3}}, Case{{2, 5}, {2, 5}}}) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        for (int cpu : c.process)
            CPU_SET(cpu, &cpus);
        ExcludeFirstCpu(cpus);
        std::vector<int> result;
        for (int cpu = 0; cpu < 8; ++cpu) {
            if (CPU_ISSET(cpu, &cpus))
                result.push_back(cpu);
        }
        EXPECT_EQ(result, c.thread);
    }
}

} // namespace
