#pragma once
// An event that stays signalled once set, until it is reset.

#include <condition_variable>
#include <mutex>

class CManualResetEvent {
public:
    void Set();
    void Reset();
    void Wait();
    // false when the time-out (ms) passed without the event being set.
    bool WaitFor(unsigned milliseconds);
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};
