/*
 * The owner's thread id and a depth count let the owner's repeated Lock calls only count up; the
 * mutex is released when the depth returns to zero.
 */
#include "dm/PosixCriticalSection.h"

#include "dm/StorageSettings.h"

namespace DM {

PosixCriticalSection::PosixCriticalSection()
    : m_spinCount(SpinCount)
{
}

void PosixCriticalSection::Lock()
{
    const std::thread::id self = std::this_thread::get_id();
    // A relaxed load suffices: only the owning thread can find its own id stored here.
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    bool locked = false;
    for (unsigned i = 0; i < m_spinCount && !locked; ++i)
        locked = m_mutex.try_lock();
    if (!locked)
        m_mutex.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void PosixCriticalSection::Unlock()
{
    if (--m_depth > 0)
        return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

bool PosixCriticalSection::IsOwnedByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

} // namespace DM
