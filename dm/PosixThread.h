#pragma once
// IThread over a pthread. The routine starts at once; the priority index
// 0 to 6 runs from idle to time-critical (2 is below normal).

#include "dm/IThread.h"

#include <memory>
#include <pthread.h>

namespace DM {

class PosixThread : public IThread {
public:
    using StartRoutine = std::uint32_t (*)(void* parameter);

    // Answers no thread when it cannot be created.
    static std::unique_ptr<PosixThread> Create(StartRoutine routine, void* parameter, int priorityIndex);

    PosixThread(const PosixThread&) = delete;
    PosixThread& operator=(const PosixThread&) = delete;
    // A thread never joined is detached so that it can finish on its own.
    ~PosixThread() override;

    std::uint32_t GetId() const override;
    std::uint32_t Join() override;

private:
    PosixThread() = default;

    pthread_t m_handle{};
    bool m_joinable = false;
    std::uint32_t m_id = 0;
};

} // namespace DM
