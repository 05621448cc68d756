#pragma once
// Recursive lock over a std::mutex that spins DM::SpinCount times before it
// blocks, like a critical section with a spin count.

#include "dm/ICriticalSection.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace DM {

class PosixCriticalSection : public ICriticalSection {
public:
    PosixCriticalSection();
    PosixCriticalSection(const PosixCriticalSection&) = delete;
    PosixCriticalSection& operator=(const PosixCriticalSection&) = delete;

    void Lock() override;
    void Unlock() override;
    bool IsOwnedByCurrentThread() const override;

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    unsigned m_depth = 0;
    unsigned m_spinCount;
};

} // namespace DM
