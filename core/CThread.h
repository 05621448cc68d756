#pragma once
// A long-lived worker thread that receives work as CKelvoraCommand objects:
// other threads post them to the thread's message-only window with the
// registered message "THREAD_COMMAND"; the thread runs them one at a time in
// posting order and deletes them. The owner deletes the CThread after Stop.

#include "core/CKelvoraCommand.h"
#include "core/CManualResetEvent.h"
#include "core/CThreadMessageQueue.h"
#include "core/MessageTarget.h"
#include "core/WinTypes.h"

#include <atomic>
#include <memory>
#include <thread>

// The exit code a thread answers while it still runs.
constexpr DWORD STILL_ACTIVE = 259;

// "THREAD_COMMAND": wParam carries the CKelvoraCommand pointer.
UINT GetThreadCommandMessage();

// Posts command to window; on false the command was not delivered and still
// belongs to the caller. Waits (yielding) while the receiver's queue is full.
bool PostThreadCommand(HWND window, CKelvoraCommand* command);

class CThread {
public:
    CThread();
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread and returns once its window exists or its start failed;
    // answers whether the thread runs with its window.
    bool Start();
    // Asks the thread to quit and waits for it, serving the caller's sent
    // messages meanwhile (CThreadMessageQueue::ServeWhileWaiting). A thread still running after timeout ms is never
    // killed: the wait goes on, is logged, and STILL_ACTIVE is answered.
    DWORD Stop(DWORD timeoutMs);
    bool PostCommand(CKelvoraCommand* command);
    // Posts a thread message (window null) to the thread's queue.
    bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetWindow() const { return m_window.load(); }
    DWORD GetThreadId() const { return m_threadId.load(); }

protected:
    // On the new thread: creates the window and sets the start event; false
    // ends the thread at once.
    virtual bool InitInstance();
    // On the thread when its loop ends: drops what is still queued and
    // destroys the window. Answers the exit code.
    virtual DWORD ExitInstance();
    // Thread messages (timers, notifications) posted without a window.
    virtual void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Thread timers: WM_TIMER thread messages with the timer id as wParam.
    std::uintptr_t SetTimer(std::uintptr_t id, UINT milliseconds);
    bool KillTimer(std::uintptr_t id);

private:
    class MessageWindow;
    void ThreadMain();
    bool WaitForExit(DWORD timeoutMs);

    std::unique_ptr<CThreadMessageQueue> m_queue;
    std::unique_ptr<MessageWindow> m_windowObject;
    std::atomic<HWND> m_window{nullptr};
    std::atomic<DWORD> m_threadId{0};
    CManualResetEvent m_startEvent;
    CManualResetEvent m_exited;
    std::thread m_thread;
    DWORD m_exitCode = STILL_ACTIVE;
    DWORD m_quitCode = 0;
};
