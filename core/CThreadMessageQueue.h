#pragma once
// The message queue of one worker thread: posted messages in posting order,
// sent messages that run before them, and thread timers that fire when nothing
// else is waiting. Message-only windows of worker threads post into it; the
// owning thread takes messages out with Get.

#include "core/MessageTarget.h"
#include "core/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Thread message ids with the platform's values.
namespace threadmsg {
constexpr UINT Quit = 0x0012;
constexpr UINT TimeChange = 0x001E;
constexpr UINT Timer = 0x0113;
} // namespace threadmsg

class CThreadMessageQueue {
public:
    // Posted messages a queue holds at most, as on the original platform.
    static constexpr size_t kQuota = 10000;

    struct Message {
        HWND hwnd = nullptr; // null for thread messages
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };

    // false when closed, or when full (last error ERROR_NOT_ENOUGH_QUOTA). The
    // quit message is never refused for lack of room.
    bool Post(const Message& message);
    // Runs handler on the owning thread and waits for its result; 0 without
    // running it when the queue is or becomes closed. While it waits, the
    // calling thread serves what is sent to it (see ServeWhileWaiting), so two
    // threads sending to each other do not deadlock.
    LRESULT Send(std::function<LRESULT()> handler);

    // Owning thread: the next message, waiting as long as needed. Sent
    // handlers run inside. false for the quit message (its wParam is the exit code).
    bool Get(Message& message);
    // Owning thread: runs the sent handlers waiting now, nothing else.
    void RunSentMessages();

    // A thread timer: id 0 makes a new id; an existing id is restarted with the
    // new period. Answers the id.
    std::uintptr_t SetTimer(std::uintptr_t id, UINT milliseconds);
    bool KillTimer(std::uintptr_t id);

    // Refuses further posts and sends, releases waiting senders and answers
    // the messages still queued, in order.
    std::deque<Message> Close();

    // The queue the calling thread owns (set by its message loop), or null.
    static CThreadMessageQueue* Current();
    static void SetCurrent(CThreadMessageQueue* queue);
    // A thread that waits for another one runs this between checks: the sent
    // messages of its own queue, or, on a thread without one, the installed
    // pump. The platform layer installs its event pump there; the pump must
    // itself ignore calls from threads whose events it does not serve.
    static void ServeWhileWaiting();
    static void SetWaitPump(std::function<void()> pump);

private:
    using Clock = std::chrono::steady_clock;
    struct SentCall {
        std::function<LRESULT()> handler;
        LRESULT result = 0;
        bool done = false;
    };
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };

    bool RunOneSent(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_sentDone;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<SentCall>> m_sent;
    std::map<std::uintptr_t, Timer> m_timers;
    std::uintptr_t m_nextTimerId = 1;
    bool m_closed = false;
};
