#pragma once
// The process's clock: nanoseconds since 1970-01-01 00:00:00 UTC with
// sub-microsecond resolution. With a precise system time (the normal case on
// Linux) it answers that directly; otherwise a calibration thread, "High
// Precision Timer Thread", interpolates the performance counter between the
// coarse system clock's ticks and re-measures every 10 s at first, then every
// 60 s.

#include "core/CClockCalibration.h"
#include "core/CManualResetEvent.h"
#include "core/CThread.h"
#include "core/IPreciseClockSource.h"

#include <cstdint>

class CHighPrecisionTimer : public CThread {
public:
    // false when already initialised. Returns after the first calibration.
    static bool Init();
    static void Exit();
    // Any thread, after Init (before it, the precise system time).
    static int64_t GetTime();
    // The system time was set: re-measure at once.
    static void NotifyTimeChange();

    // Replaces the system's clock source; only while the clock is not initialised.
    static void SetClockSource(IPreciseClockSource* source);

    ~CHighPrecisionTimer() override;

    // One measurement on the timer thread.
    void AdjustedLastRefPoint(bool reset, bool keepCorrection);

protected:
    bool InitInstance() override;
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit CHighPrecisionTimer(IPreciseClockSource& source);
    void OnTimer();
    void OnTimeChange();
    void RestartTimer(bool fast);

    IPreciseClockSource& m_source;
    CManualResetEvent m_ready;
    std::uintptr_t m_timerId = 0;
    bool m_fastMode = false;
    DWORD m_lastTimeAdjustment = 0;
};

// The clock through which the rest of the system reads the time.
int64_t GetPreciseTime();
