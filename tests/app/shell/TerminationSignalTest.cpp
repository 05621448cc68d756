// A log-out, `kill` or Ctrl+C ends the running program as File > Quit does:
// its traces are closed properly, also while a modal window is open.

#include "DocumentTestSupport.h"
#include "ProfileFolder.h"

#include "dm/CSharedTraceFile.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <chrono>
#include <csignal>
#include <functional>

namespace {

constexpr UINT kAbout = 57664;

// Raises the signal, from inside whatever loop runs then, once the program
// shows its trace (and, if asked, the About box over it).
class SignalRaiser : public plat::Wnd {
public:
    SignalRaiser(CKelvoraApp& app, int signal, bool overAboutBox) : m_app(app), m_signal(signal), m_about(overAboutBox)
    {
        CreateMessageOnly();
        SetTimer(1, 10);
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    }
    ~SignalRaiser() override { DestroyWindow(); }
    bool raised = false;
    bool timedOut = false;

protected:
    void OnTimer(UINT) override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        if (frame == nullptr)
            return;
        // A program that does not end is ended, so that the test fails instead of hanging.
        if (!timedOut && std::chrono::steady_clock::now() > m_deadline) {
            timedOut = true;
            frame->PostMessage(WM_CLOSE);
            plat::PostQuitMessage(1);
            return;
        }
        if (raised || m_app.GetActiveChildFrame() == nullptr)
            return;
        if (m_about && !m_aboutAsked) {
            m_aboutAsked = true;
            frame->PostMessage(WM_COMMAND, kAbout, 0);
            return;
        }
        // The about box runs its own loop and keeps the main window disabled.
        if (m_about && frame->IsWindowEnabled())
            return;
        raised = true;
        std::raise(m_signal);
    }

private:
    CKelvoraApp& m_app;
    int m_signal;
    bool m_about;
    bool m_aboutAsked = false;
    std::chrono::steady_clock::time_point m_deadline;
};

class TerminationSignalTest : public app_test::ProfileFolder {};

TEST_F(TerminationSignalTest, TheProgramClosesItsTracesAndEnds)
{
    struct Case {
        int signal;
        bool overAboutBox;
    };
    for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}}) {
        const std::filesystem::path trace = Path("run" + std::to_string(c.signal) + ".kvtrace");
        app_test::WriteTrace(trace, {{L"a", {{10, 20}, {15, 25}}}});
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
        {
            CKelvoraApp app;
            AppDocumentHost host(app);
            SignalRaiser raiser(app, c.signal, c.overAboutBox);
            EXPECT_EQ(app.Run({trace.wstring()}), 0) << c.signal;
            EXPECT_TRUE(raiser.raised) << c.signal;
            EXPECT_FALSE(raiser.timedOut) << c.signal;
        }
        CKelvoraApp::SetDocumentFactory(nullptr);
        // Closed properly: it opens without a repair.
        DM::CSharedTraceFile file;
        EXPECT_EQ(file.Open(trace, false, true), 0) << c.signal;
    }
}

} // namespace
