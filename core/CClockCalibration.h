#pragma once
// Ties a performance counter to the coarse system clock: catches the moment
// the system clock ticks, keeps a reference point and a rate correction, and
// answers the interpolated time for any counter value. Without a precise
// system time the precise clock's thread re-measures with it periodically.

#include "core/IPreciseClockSource.h"

#include <cstdint>
#include <mutex>

class CClockCalibration {
public:
    struct Point {
        int64_t halfWindow = 0; // ns
        int64_t time = 0;       // ns since 1970
        int64_t counter = 0;    // ticks
    };

    // Reads the counter frequency; call before the first measurement.
    void Init(IPreciseClockSource& source);
    // One measurement: adjusts the rate when the error is small, else (or with
    // reset) restarts from the system time. Runs on one thread only.
    void AdjustedLastRefPoint(IPreciseClockSource& source, bool reset, bool keepCorrection);
    // What the clock reads at the given counter value; any thread.
    int64_t TimeAt(int64_t counter) const;

    double GetFactor() const;
    Point GetReference() const;
    int64_t GetFrequency() const { return m_frequency; }

private:
    int64_t Estimate(int64_t counter) const; // under m_lock

    mutable std::mutex m_lock;
    int64_t m_frequency = 1;
    double m_factor = 1.0;
    Point m_reference;
    Point m_last;
    Point m_reset;
};
