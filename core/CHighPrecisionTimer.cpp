/*
 * Holds the process-wide clock in a lazily built ClockState. Init picks the mode. With a precise
 * system time no thread runs and GetTime converts that time. Otherwise Init starts a
 * CHighPrecisionTimer thread, waits for its first measurement and then switches GetTime to the
 * shared CClockCalibration. Init, Exit, SetClockSource and NotifyTimeChange serialise on initLock;
 * GetTime reads only atomics and the calibration's own lock.
 */
#include "core/CHighPrecisionTimer.h"

#include "core/LogMessage.h"
#include "core/ThreadControl.h"

#include <atomic>
#include <mutex>

#include <sched.h>

namespace {

constexpr UINT kFastPeriodMs = 10000;
constexpr UINT kSlowPeriodMs = 60000;

struct ClockState {
    std::mutex initLock; // orders Init and Exit
    std::atomic<IPreciseClockSource*> source{nullptr};
    std::atomic<bool> initialised{false};
    // Set once the first calibration is done; until then the precise time answers.
    std::atomic<bool> calibrated{false};
    CHighPrecisionTimer* thread = nullptr;
    CClockCalibration calibration;
};

ClockState& State()
{
    static ClockState state;
    return state;
}

IPreciseClockSource& Source()
{
    IPreciseClockSource* source = State().source.load();
    return source != nullptr ? *source : SystemClockSource();
}

int64_t PreciseNow(IPreciseClockSource& source)
{
    return static_cast<int64_t>(source.GetPreciseFileTime() * 100 + 0x5E6684F4B3960000ull);
}

} // namespace

void CHighPrecisionTimer::SetClockSource(IPreciseClockSource* source)
{
    std::lock_guard lock(State().initLock);
    // Ignored once initialised, so a running thread keeps the source it was built with.
    if (!State().initialised)
        State().source = source;
}

bool CHighPrecisionTimer::Init()
{
    ClockState& state = State();
    std::lock_guard lock(state.initLock);
    if (state.initialised)
        return false;
    IPreciseClockSource& source = Source();
    const bool precise = source.HasPreciseTime();
    LogMessage(3, L"CHighPrecisionTimer::Init() - kernel32.dll %s", precise ? L"geladen" : L"nicht gefunden");
    state.initialised = true;
    if (precise)
        return true;
    auto* timer = new CHighPrecisionTimer(source);
    state.thread = timer;
    timer->Start();
    // Still under initLock: the wait ends when InitInstance sets m_ready after the first
    // measurement, and only then may GetTime use the calibration.
    timer->m_ready.Wait();
    state.calibrated = true;
    return true;
}

void CHighPrecisionTimer::Exit()
{
    ClockState& state = State();
    std::lock_guard lock(state.initLock);
    if (state.thread != nullptr) {
        // Waits up to 1000 ms for the thread before deleting it; clearing both flags afterwards
        // lets Init run again.
        state.thread->Stop(1000);
        delete state.thread;
        state.thread = nullptr;
    }
    state.calibrated = false;
    state.initialised = false;
}

int64_t CHighPrecisionTimer::GetTime()
{
    ClockState& state = State();
    // In precise mode, and before the first calibration, the system's precise time.
    if (!state.calibrated)
        return PreciseNow(Source());
    return state.calibration.TimeAt(Source().QueryCounter());
}

void CHighPrecisionTimer::NotifyTimeChange()
{
    ClockState& state = State();
    std::lock_guard lock(state.initLock);
    // Under initLock, so Exit cannot delete the thread while the message is being posted.
    if (state.thread != nullptr)
        state.thread->PostThreadMessage(threadmsg::TimeChange, 0, 0);
}

CHighPrecisionTimer::CHighPrecisionTimer(IPreciseClockSource& source) : m_source(source)
{
}

CHighPrecisionTimer::~CHighPrecisionTimer() = default;

bool CHighPrecisionTimer::InitInstance()
{
    const bool result = CThread::InitInstance();
    SetThreadName(GetCurrentThreadId(), "High Precision Timer Thread");
    // The measurement should not compete with the work usually bound to CPU 0.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The mask is applied only when it could be read and ExcludeFirstCpu returns true.
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && ExcludeFirstCpu(cpus))
        sched_setaffinity(static_cast<pid_t>(GetCurrentThreadId()), sizeof cpus, &cpus);
    // The frequency must be known before the first measurement, which resets; m_ready is set last
    // so that Init sees a finished reference.
    State().calibration.Init(m_source);
    AdjustedLastRefPoint(true, false);
    RestartTimer(true);
    m_ready.Set();
    return result;
}

void CHighPrecisionTimer::AdjustedLastRefPoint(bool reset, bool keepCorrection)
{
    State().calibration.AdjustedLastRefPoint(m_source, reset, keepCorrection);
}

void CHighPrecisionTimer::RestartTimer(bool fast)
{
    m_fastMode = fast;
    m_timerId = SetTimer(m_timerId, fast ? kFastPeriodMs : kSlowPeriodMs);
}

void CHighPrecisionTimer::OnThreadMessage(UINT message, WPARAM, LPARAM)
{
    if (message == threadmsg::Timer)
        OnTimer();
    else if (message == threadmsg::TimeChange)
        OnTimeChange();
}

void CHighPrecisionTimer::OnTimer()
{
    DWORD adjustment = 0;
    bool disabled = true;
    bool changed = false;
    if (m_source.GetSystemTimeAdjustment(adjustment, disabled) && !disabled) {
        // A first reading, with m_lastTimeAdjustment still 0, never counts as a change.
        if (m_lastTimeAdjustment != 0 && m_lastTimeAdjustment != adjustment) {
            LogMessage(4, L"TimeAdjustment-Wert wurde ge\u00E4ndert, HighPrecisionTimer passt sich an");
            changed = true;
        }
        m_lastTimeAdjustment = adjustment;
    }
    if (changed) {
        RestartTimer(true);
        // A changed adjustment restarts the fast period and re-measures from the system time,
        // keeping the clock continuous.
        AdjustedLastRefPoint(true, true);
        return;
    }
    // The fast period runs once: the first ordinary tick switches to the 60 s period.
    if (m_fastMode)
        RestartTimer(false);
    AdjustedLastRefPoint(false, false);
}

void CHighPrecisionTimer::OnTimeChange()
{
    LogMessage(4, L"Systemzeit ge\u00E4ndert, Reset des HighPrecisionTimers");
    // A newly set system time makes the clock jump to it; restarting the timer begins a fresh
    // period in the current mode.
    AdjustedLastRefPoint(true, false);
    RestartTimer(m_fastMode);
}

int64_t GetPreciseTime()
{
    return CHighPrecisionTimer::GetTime();
}
