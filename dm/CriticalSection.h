#pragma once
// The lock type the storage engine embeds.

#include "dm/PosixCriticalSection.h"

namespace DM {

class CriticalSection : public PosixCriticalSection {
};

// Holds a lock for one scope.
class ScopedLock {
public:
    explicit ScopedLock(ICriticalSection& lock)
        : m_lock(lock)
    {
        m_lock.Lock();
    }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ICriticalSection& m_lock;
};

} // namespace DM
