/*
 * A flag guarded by a mutex, with a condition variable that wakes every waiter when the flag is
 * set.
 */
#include "core/CManualResetEvent.h"

#include <chrono>

void CManualResetEvent::Set()
{
    std::lock_guard lock(m_mutex);
    m_set = true;
    m_changed.notify_all();
}

void CManualResetEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    // Reset wakes nobody, because waiters only wait for the set state.
    m_set = false;
}

void CManualResetEvent::Wait()
{
    std::unique_lock lock(m_mutex);
    // The predicate returns at once when the flag is already set and absorbs spurious wake-ups.
    m_changed.wait(lock, [this] { return m_set; });
}

bool CManualResetEvent::WaitFor(unsigned milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}

bool CManualResetEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}
