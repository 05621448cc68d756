// A request to end (File > Quit, or a log-out's termination signal) that
// comes while local loops run above the main loop (a drag's capture loop, a
// modal window such as the About box opened during the drag, a message box
// over it) ends each of them, the innermost first, and then the main loop
// with the request's code. Whichever pump delivers the request, a loop
// further out must not miss it: here the innermost window waits a moment
// the way a wait for a worker does, with the messages flowing.

#include "ui/ModalLoop.h"

#include "platform/CaptureLoop.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/TerminationSignals.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

enum class Loop { Capture, Modal, Box };
enum class Request { Posted, Signal };

constexpr int kQuitCode = 5;
constexpr UINT kRescueTimer = 1;
// The timer that opens the loop of level N is kFirstLevelTimer + N; the one
// after the innermost level asks to end.
constexpr UINT kFirstLevelTimer = 10;

const char* NameOf(Loop loop)
{
    switch (loop) {
    case Loop::Capture: return "capture";
    case Loop::Modal: return "modal";
    case Loop::Box: return "box";
    }
    return "";
}

// Opens the loops one inside the other, each from a timer that fires in the
// loop around it, and notes the order in which they end.
class LoopNest : public plat::Wnd {
public:
    LoopNest(std::vector<Loop> loops, Request request) : m_loops(std::move(loops)), m_request(request) {}

    std::vector<std::string> ended;
    bool captureLoopAnsweredQuit = false;
    bool rescued = false;

    bool Start()
    {
        if (!CreateMessageOnly() ||
            !m_modal.Create(nullptr, 0, RECT{40, 40, 240, 160}, 0, L"Modal"))
            return false;
        PostMessage(WM_COMMAND, 0);
        // A request that does not end the loops would leave the test hanging.
        SetTimer(kRescueTimer, 10000);
        return true;
    }
    void Finish()
    {
        KillTimer(kRescueTimer);
        m_modal.DestroyWindow();
        DestroyWindow();
    }

protected:
    void OnTimer(UINT id) override
    {
        KillTimer(id);
        if (id == kRescueTimer) {
            rescued = true;
            m_modalRunning = false;
            ReleaseCapture();
            return;
        }
    }
    bool OnCommand(WPARAM id, LPARAM) override
    {
        const std::size_t level = id;
        if (level == m_loops.size()) {
            AskToEnd();
            return true;
        }
        PostMessage(WM_COMMAND, id + 1);
        switch (m_loops[level]) {
        case Loop::Capture:
            SetCapture();
            captureLoopAnsweredQuit = !plat::RunCaptureLoop(
                *this, [](const plat::CaptureLoopMessage&) { return plat::CaptureLoopAction::Dispatch; });
            ReleaseCapture();
            break;
        case Loop::Modal:
            m_modalRunning = true;
            m_modal.ShowWindow(SW_SHOWNA);
            RunModalLoop(m_modalRunning, m_modal, nullptr);
            m_modal.ShowWindow(SW_HIDE);
            break;
        case Loop::Box: plat::MessageBox(nullptr, L"Go on?", L"", plat::MB_OK); break;
        }
        ended.push_back(NameOf(m_loops[level]));
        return true;
    }

private:
    void AskToEnd()
    {
        if (m_request == Request::Signal)
            std::raise(SIGTERM);
        else
            plat::PostQuitMessage(kQuitCode);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (std::chrono::steady_clock::now() < until)
            plat::PumpMessagesWaiting(5);
    }

    std::vector<Loop> m_loops;
    Request m_request;
    plat::Wnd m_modal;
    bool m_modalRunning = false;
};

TEST(QuitInLocalLoops, EveryLoopEndsInnermostFirstAndThenTheMainLoop)
{
    struct Case {
        std::vector<Loop> loops;
        Request request;
        std::vector<std::string> ended;
    };
    const Case cases[] = {
        {{Loop::Capture}, Request::Posted, {"capture"}},
        {{Loop::Capture, Loop::Modal}, Request::Posted, {"modal", "capture"}},
        {{Loop::Capture, Loop::Modal}, Request::Signal, {"modal", "capture"}},
        {{Loop::Capture, Loop::Modal, Loop::Box}, Request::Posted, {"box", "modal", "capture"}},
    };
    plat::InitUi();
    for (const Case& c : cases) {
        const std::string name = c.ended.front() + (c.request == Request::Signal ? " by signal" : "");
        // The program's handling of a termination signal.
        const plat::TerminationSignals endSignals([](int) { plat::PostQuitMessage(kQuitCode); });
        LoopNest nest(c.loops, c.request);
        ASSERT_TRUE(nest.Start()) << name;
        EXPECT_EQ(plat::RunMessageLoop(), kQuitCode) << name;
        EXPECT_FALSE(nest.rescued) << name << ": the request did not end the loops";
        EXPECT_EQ(nest.ended, c.ended) << name;
        EXPECT_TRUE(nest.captureLoopAnsweredQuit) << name;
        EXPECT_FALSE(plat::IsQuitPending()) << name << ": the main loop used the request up";
        nest.Finish();
    }
}

} // namespace
