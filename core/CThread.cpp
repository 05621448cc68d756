#include "core/CThread.h"

#include "core/LastError.h"
#include "core/LogMessage.h"
#include "core/ThreadControl.h"
#include "core/ThreadCrashGuard.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace {

constexpr DWORD INFINITE = 0xFFFFFFFF;

// Registered before main, like every named message the program uses.
[[maybe_unused]] const UINT g_threadCommandMessage = GetThreadCommandMessage();

void RunCommand(CKelvoraCommand* command)
{
    std::unique_ptr<CKelvoraCommand> owned(command);
    try {
        owned->Execute();
    } catch (const std::exception& e) {
        LogMessage(0, L"CThread - Ausnahme in einem Befehl: %hs", e.what());
    } catch (...) {
        LogMessage(0, L"CThread - unbekannte Ausnahme in einem Befehl");
    }
}

} // namespace

UINT GetThreadCommandMessage()
{
    static const UINT id = RegisterWindowMessage(L"THREAD_COMMAND");
    return id;
}

bool PostThreadCommand(HWND window, CKelvoraCommand* command)
{
    if (window == nullptr)
        return false;
    for (;;) {
        SetLastError(0);
        if (PostMessage(window, GetThreadCommandMessage(), reinterpret_cast<WPARAM>(command), 0))
            return true;
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA)
            return false;
        // The receiver's queue is full: let it drain.
        std::this_thread::yield();
    }
}

// The thread's message-only window: posts go into the thread's queue, sends
// run on the thread, and the window procedure runs posted commands.
class CThread::MessageWindow : public CMessageTarget {
public:
    MessageWindow(CThreadMessageQueue& queue, DWORD ownerThreadId) : m_queue(queue), m_owner(ownerThreadId) {}
    ~MessageWindow() override { Unregister(); }
    // Stops receiving; the object itself stays until the CThread goes, so a
    // sender that found the handle just before never reaches freed memory.
    void Close() { Unregister(); }

    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return m_queue.Post({GetSafeHwnd(), message, wParam, lParam});
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (GetCurrentThreadId() == m_owner)
            return WindowProc(message, wParam, lParam);
        return m_queue.Send([=, this] { return WindowProc(message, wParam, lParam); });
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM)
    {
        if (message == GetThreadCommandMessage() && wParam != 0)
            RunCommand(reinterpret_cast<CKelvoraCommand*>(wParam));
        return 0;
    }

private:
    CThreadMessageQueue& m_queue;
    DWORD m_owner;
};

CThread::CThread() = default;

CThread::~CThread()
{
    // The owner stops the thread first; this is only the safety net that keeps
    // a forgotten thread from outliving its object.
    if (m_thread.joinable()) {
        m_queue->Post({nullptr, threadmsg::Quit, 0, 0});
        m_thread.join();
    }
}

bool CThread::Start()
{
    if (m_thread.joinable())
        return false;
    m_windowObject.reset();
    m_queue = std::make_unique<CThreadMessageQueue>();
    m_window = nullptr;
    m_threadId = 0;
    m_exitCode = STILL_ACTIVE;
    m_quitCode = 0;
    m_startEvent.Reset();
    m_exited.Reset();
    try {
        m_thread = std::thread(&CThread::ThreadMain, this);
    } catch (const std::system_error& e) {
        LogMessage(0, L"CThread::Start() - Thread konnte nicht erzeugt werden: %hs", e.what());
        return false;
    }
    m_startEvent.Wait();
    return SetThreadPriority(m_threadId, THREAD_PRIORITY_BELOW_NORMAL);
}

void CThread::ThreadMain()
{
    PrepareThreadForCrashReport("CThread");
    CThreadMessageQueue::SetCurrent(m_queue.get());
    m_threadId = GetCurrentThreadId();
    bool running = false;
    try {
        running = InitInstance();
    } catch (const std::exception& e) {
        LogMessage(0, L"CThread - Ausnahme in InitInstance: %hs", e.what());
        running = false;
    } catch (...) {
        LogMessage(0, L"CThread - unbekannte Ausnahme in InitInstance");
        running = false;
    }
    // Also when InitInstance failed before setting it: Start must return.
    m_startEvent.Set();
    if (running) {
        CThreadMessageQueue::Message message;
        bool failureLogged = false;
        while (m_queue->Get(message)) {
            // Nothing may leave the thread: a message that throws is dropped
            // (the first such is logged) and the loop goes on.
            try {
                if (message.hwnd == nullptr)
                    OnThreadMessage(message.message, message.wParam, message.lParam);
                else if (m_windowObject && message.hwnd == m_windowObject->GetSafeHwnd())
                    m_windowObject->WindowProc(message.message, message.wParam, message.lParam);
            } catch (const std::exception& e) {
                if (!std::exchange(failureLogged, true))
                    LogMessage(0, L"CThread - Ausnahme in einer Nachricht: %hs", e.what());
            } catch (...) {
                if (!std::exchange(failureLogged, true))
                    LogMessage(0, L"CThread - unbekannte Ausnahme in einer Nachricht");
            }
        }
        m_quitCode = static_cast<DWORD>(message.wParam);
    }
    DWORD exitCode = 0;
    try {
        exitCode = ExitInstance();
    } catch (...) {
        exitCode = 0xFFFFFFFF;
    }
    m_exitCode = exitCode;
    CThreadMessageQueue::SetCurrent(nullptr);
    m_exited.Set();
}

bool CThread::InitInstance()
{
    m_windowObject = std::make_unique<MessageWindow>(*m_queue, GetCurrentThreadId());
    m_window = m_windowObject->GetSafeHwnd();
    m_startEvent.Set();
    return m_window.load() != nullptr;
}

DWORD CThread::ExitInstance()
{
    const HWND window = m_windowObject ? m_windowObject->GetSafeHwnd() : nullptr;
    // Unregistering first means no post can arrive after the queue is emptied.
    if (m_windowObject)
        m_windowObject->Close();
    size_t dropped = 0;
    for (const auto& message : m_queue->Close()) {
        if (message.hwnd == window && message.message == GetThreadCommandMessage() && message.wParam != 0) {
            // Posting answered success, so the command is ours to delete.
            delete reinterpret_cast<CKelvoraCommand*>(message.wParam);
            ++dropped;
        }
    }
    if (dropped != 0)
        LogMessage(0, L"CThread::ExitInstance() - %Iu nicht ausgef\u00FChrte Befehle verworfen", dropped);
    return m_quitCode;
}

void CThread::OnThreadMessage(UINT, WPARAM, LPARAM)
{
}

bool CThread::PostCommand(CKelvoraCommand* command)
{
    return PostThreadCommand(m_window.load(), command);
}

bool CThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A queue whose thread has ended is closed and refuses the post.
    return m_queue && m_queue->Post({nullptr, message, wParam, lParam});
}

std::uintptr_t CThread::SetTimer(std::uintptr_t id, UINT milliseconds)
{
    return m_queue->SetTimer(id, milliseconds);
}

bool CThread::KillTimer(std::uintptr_t id)
{
    return m_queue->KillTimer(id);
}

bool CThread::WaitForExit(DWORD timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Serve whoever may send to this thread while it waits.
        CThreadMessageQueue::ServeWhileWaiting();
        if (m_exited.WaitFor(5))
            return true;
        if (timeoutMs != INFINITE && Clock::now() >= deadline)
            return false;
    }
}

DWORD CThread::Stop(DWORD timeoutMs)
{
    if (!m_thread.joinable()) {
        m_window = nullptr;
        return m_exitCode == STILL_ACTIVE ? 0 : m_exitCode;
    }
    const DWORD threadId = m_threadId.load();
    m_queue->Post({nullptr, threadmsg::Quit, 0, 0});
    if (threadId == GetCurrentThreadId())
        return STILL_ACTIVE; // a thread cannot wait for itself; it ends after this message
    SetThreadPriority(threadId, THREAD_PRIORITY_ABOVE_NORMAL);
    DWORD exitCode = 0;
    if (WaitForExit(timeoutMs)) {
        exitCode = m_exitCode;
    } else {
        // Killing the thread could leave the log or heap locks held; wait on.
        LogMessage(0, L"CThread::Stop() - Thread %08X hat sich nach %u ms nicht beendet, es wird weiter gewartet",
            threadId, timeoutMs);
        WaitForExit(INFINITE);
        exitCode = STILL_ACTIVE;
    }
    m_thread.join();
    m_window = nullptr;
    return exitCode;
}
