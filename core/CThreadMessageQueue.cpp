/*
 * Implements the worker queue: one mutex guards posted messages, sent calls, timers and the closed
 * flag, and m_arrived wakes Get whenever any of them changes. Get runs every waiting sent call
 * first, then takes one posted message, then a due timer. Send parks a shared SentCall and waits
 * on m_sentDone while serving its own thread.
 */
#include "core/CThreadMessageQueue.h"

#include "core/LastError.h"

#include <utility>

namespace {

// Per thread, so ServeWhileWaiting finds the caller's own queue without any lock.
thread_local CThreadMessageQueue* t_current = nullptr;

struct WaitPump {
    std::mutex mutex;
    std::function<void()> pump;
};

WaitPump& Pump()
{
    static WaitPump pump;
    return pump;
}

} // namespace

CThreadMessageQueue* CThreadMessageQueue::Current()
{
    return t_current;
}

void CThreadMessageQueue::SetCurrent(CThreadMessageQueue* queue)
{
    t_current = queue;
}

void CThreadMessageQueue::SetWaitPump(std::function<void()> pump)
{
    std::lock_guard lock(Pump().mutex);
    Pump().pump = std::move(pump);
}

void CThreadMessageQueue::ServeWhileWaiting()
{
    if (t_current != nullptr) {
        t_current->RunSentMessages();
        return;
    }
    // The pump is copied under the lock and called outside it, so a blocking pump never holds the
    // mutex.
    std::function<void()> pump;
    {
        std::lock_guard lock(Pump().mutex);
        pump = Pump().pump;
    }
    if (pump)
        pump();
}

bool CThreadMessageQueue::Post(const Message& message)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    // Quit skips the quota, so Stop and the destructor can end a thread whose queue is full.
    if (m_posted.size() >= kQuota && message.message != threadmsg::Quit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    m_posted.push_back(message);
    m_arrived.notify_one();
    return true;
}

LRESULT CThreadMessageQueue::Send(std::function<LRESULT()> handler)
{
    // Shared so the record outlives the queue's reference; the sender reads result after
    // RunOneSent or Close marks it done.
    auto call = std::make_shared<SentCall>();
    call->handler = std::move(handler);
    std::unique_lock lock(m_mutex);
    if (m_closed)
        return 0;
    m_sent.push_back(call);
    m_arrived.notify_one();
    // Waits in 1 ms slices, dropping the lock to serve calls sent to this thread.
    while (!m_sentDone.wait_for(lock, std::chrono::milliseconds(1), [&call] { return call->done; })) {
        lock.unlock();
        ServeWhileWaiting();
        lock.lock();
    }
    return call->result;
}

bool CThreadMessageQueue::RunOneSent(std::unique_lock<std::mutex>& lock)
{
    if (m_sent.empty())
        return false;
    auto call = m_sent.front();
    m_sent.pop_front();
    // Unlocked while the handler runs, so other threads can post or send meanwhile.
    lock.unlock();
    LRESULT result = 0;
    try {
        result = call->handler();
    } catch (...) {
        // A handler's exception must not unwind into another thread's wait.
    }
    lock.lock();
    call->result = result;
    call->done = true;
    m_sentDone.notify_all();
    return true;
}

void CThreadMessageQueue::RunSentMessages()
{
    std::unique_lock lock(m_mutex);
    while (RunOneSent(lock)) {
    }
}

bool CThreadMessageQueue::Get(Message& message)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (RunOneSent(lock))
            continue;
        if (!m_posted.empty()) {
            message = m_posted.front();
            m_posted.pop_front();
            // Quit is removed and answers false; its wParam stays in message for the exit code.
            return message.message != threadmsg::Quit;
        }
        // Timers fire only when no other message waits, earliest due first.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (next == m_timers.end() || it->second.due < next->second.due)
                next = it;
        }
        const auto now = Clock::now();
        if (next != m_timers.end() && next->second.due <= now) {
            // The next due time counts from now, so a late timer fires once rather than catching
            // up: period 100 ms, due 1000, taken at 1250, next due 1350.
            next->second.due = now + next->second.period;
            message = Message{nullptr, threadmsg::Timer, next->first, 0};
            return true;
        }
        if (next != m_timers.end())
            m_arrived.wait_until(lock, next->second.due);
        else
            m_arrived.wait(lock);
    }
}

std::uintptr_t CThreadMessageQueue::SetTimer(std::uintptr_t id, UINT milliseconds)
{
    std::lock_guard lock(m_mutex);
    if (id == 0)
        id = m_nextTimerId++;
    const std::chrono::milliseconds period(milliseconds);
    // Notifying lets a Get waiting on an older deadline recompute.
    m_timers[id] = Timer{period, Clock::now() + period};
    m_arrived.notify_one();
    return id;
}

bool CThreadMessageQueue::KillTimer(std::uintptr_t id)
{
    std::lock_guard lock(m_mutex);
    return m_timers.erase(id) != 0;
}

std::deque<CThreadMessageQueue::Message> CThreadMessageQueue::Close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Pending calls are marked done without running, so each Send returns 0.
    for (auto& call : m_sent)
        call->done = true;
    m_sent.clear();
    m_sentDone.notify_all();
    m_timers.clear();
    return std::exchange(m_posted, {});
}
