#include "dm/PosixThread.h"

#include <atomic>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace DM {

namespace {

struct StartBlock {
    PosixThread::StartRoutine routine = nullptr;
    void* parameter = nullptr;
    std::atomic<std::uint32_t> id{0};
};

void* Trampoline(void* arg)
{
    // Shared with the creator, which may return as soon as the id is stored.
    std::shared_ptr<StartBlock> start(std::move(*static_cast<std::shared_ptr<StartBlock>*>(arg)));
    delete static_cast<std::shared_ptr<StartBlock>*>(arg);
    start->id.store(static_cast<std::uint32_t>(::gettid()), std::memory_order_release);
    start->id.notify_one();
    const std::uint32_t code = start->routine(start->parameter);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(code));
}

// Nice values for the priority table idle, lowest, below normal, normal,
// above normal, highest, time-critical. Raising above normal needs rights the
// process may lack; the thread then simply runs at normal priority.
constexpr int NiceByPriority[7] = {19, 10, 5, 0, -5, -10, -20};

} // namespace

std::unique_ptr<PosixThread> PosixThread::Create(StartRoutine routine, void* parameter, int priorityIndex)
{
    if (!routine || priorityIndex < 0 || priorityIndex > 6)
        return nullptr;
    auto start = std::make_shared<StartBlock>();
    start->routine = routine;
    start->parameter = parameter;
    std::unique_ptr<PosixThread> thread(new PosixThread());
    auto* handOver = new std::shared_ptr<StartBlock>(start);
    if (pthread_create(&thread->m_handle, nullptr, &Trampoline, handOver) != 0) {
        delete handOver;
        return nullptr;
    }
    thread->m_joinable = true;
    start->id.wait(0, std::memory_order_acquire);
    thread->m_id = start->id.load(std::memory_order_acquire);
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread->m_id), NiceByPriority[priorityIndex]);
    return thread;
}

PosixThread::~PosixThread()
{
    if (m_joinable)
        pthread_detach(m_handle);
}

std::uint32_t PosixThread::GetId() const
{
    return m_id;
}

std::uint32_t PosixThread::Join()
{
    if (!m_joinable)
        return 0;
    void* result = nullptr;
    pthread_join(m_handle, &result);
    m_joinable = false;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(result));
}

} // namespace DM
