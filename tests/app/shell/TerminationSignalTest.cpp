// A log-out, `kill` or Ctrl+C ends the running program as File > Quit does:
// its traces are closed properly, also while a modal window is open. A second
// request while that close hangs ends the program at once.

#include "DocumentTestSupport.h"
#include "ProfileFolder.h"

#include "dm/CSharedTraceFile.h"
#include "dm/Trace.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"
#include "RerunAsChild.h"
#include "SignalRaiser.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr UINT kAbout = 57664;

// The program shows its trace.
bool ShowsItsTrace(CKelvoraApp& app)
{
    return app.GetActiveChildFrame() != nullptr;
}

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
            bool aboutAsked = false;
            // The about box runs its own loop and keeps the main window disabled.
            app_test::SignalRaiser raiser(app, c.signal, [&](CMainFrame& frame) {
                if (!ShowsItsTrace(app) || !c.overAboutBox)
                    return ShowsItsTrace(app);
                if (!std::exchange(aboutAsked, true))
                    frame.PostMessage(WM_COMMAND, kAbout, 0);
                return !frame.IsWindowEnabled();
            });
            EXPECT_EQ(app.Run({trace.wstring()}), 0) << c.signal;
            EXPECT_TRUE(raiser.raised) << c.signal;
            EXPECT_FALSE(raiser.rescued) << c.signal;
        }
        CKelvoraApp::SetDocumentFactory(nullptr);
        // Closed properly: it opens without a repair.
        DM::CSharedTraceFile file;
        EXPECT_EQ(file.Open(trace, false, true), 0) << c.signal;
    }
}

// Set in a child's environment: the folder with its trace and profile.
constexpr const char* kChildFolder = "KV_HANGING_CLOSE_FOLDER";
constexpr char kCloseBegins[] = "the close begins\n";

// A document whose close waits without end for a storage thread that holds
// its trace and never lets go. It says on stderr when the close begins.
class HangingCloseDoc : public CKelvoraDoc {
public:
    void OnCloseDocument() override
    {
        auto held = std::make_shared<std::promise<void>>();
        std::future<void> taken = held->get_future();
        std::thread([trace = GetTraceFile().GetTrace(), held] {
            trace->Lock();
            held->set_value();
            for (;;)
                ::pause();
        }).detach();
        taken.wait();
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kCloseBegins, sizeof kCloseBegins - 1);
        CKelvoraDoc::OnCloseDocument();
    }
};

// The child's whole life: the program on the folder's trace, which ends
// itself with SIGTERM once it shows the trace, and then hangs in the close.
[[noreturn]] void RunHangingClose(const std::filesystem::path& folder)
{
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<HangingCloseDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        app_test::SignalRaiser raiser(app, SIGTERM, [&app](CMainFrame&) { return ShowsItsTrace(app); });
        app.Run({(folder / "run.kvtrace").wstring()});
    }
    // The close was to hang: ending here is a failure the parent sees.
    ::_exit(3);
}

// A child process; one still running when the test ends is killed.
struct Child {
    explicit Child(app_test::RerunChild started) : pid(started.pid), errors(started.errors) {}
    Child(Child&& other) noexcept
        : pid(std::exchange(other.pid, -1)), errors(std::exchange(other.errors, -1)), said(std::move(other.said))
    {
    }
    ~Child()
    {
        if (pid > 0 && ::kill(pid, SIGKILL) == 0)
            ::waitpid(pid, nullptr, 0);
        if (errors >= 0)
            ::close(errors);
    }
    pid_t pid;
    int errors;       // the read end of its stderr
    std::string said; // what it wrote there so far
};

// This test program again as a child running the program on the folder.
Child StartHangingClose(const std::filesystem::path& folder)
{
    return Child(app_test::RerunCurrentTest({"XDG_CONFIG_"}, {std::string(kChildFolder) + "=" + folder.string(),
                                                               "XDG_CONFIG_HOME=" + (folder / "user").string(),
                                                               "XDG_CONFIG_DIRS=" + (folder / "machine").string()}));
}

// Reads the child's stderr until it holds text or the time is up.
bool WaitForText(Child& child, const char* text, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (child.said.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{child.errors, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(child.errors, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        child.said.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The child's wait status once it has ended, or nothing while it still runs
// when the time is up.
std::optional<int> WaitForEnd(Child& child, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class HangingCloseTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        if (const char* folder = std::getenv(kChildFolder))
            RunHangingClose(folder);
        ProfileFolder::SetUp();
    }
};

// The first SIGTERM starts the close, which hangs; a second SIGINT, SIGTERM
// or SIGHUP ends the program at once by that signal. A hang-up is a second
// request only after the half second in which it still joins the first.
TEST_F(HangingCloseTest, ASecondSignalEndsTheProgramAtOnce)
{
    const int seconds[] = {SIGINT, SIGTERM, SIGHUP};
    std::vector<Child> children;
    for (const int second : seconds) {
        const std::filesystem::path childFolder = Path("second" + std::to_string(second));
        std::filesystem::create_directories(childFolder / "user");
        std::filesystem::create_directories(childFolder / "machine");
        app_test::WriteTrace(childFolder / "run.kvtrace", {{L"a", {{10, 20}, {15, 25}}}});
        children.push_back(StartHangingClose(childFolder));
        ASSERT_GT(children.back().pid, 0);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        const int second = seconds[i];
        SCOPED_TRACE(strsignal(second));
        const bool closing = WaitForText(child, kCloseBegins, std::chrono::seconds(120));
        EXPECT_TRUE(closing) << child.said;
        if (!closing)
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(second == SIGHUP ? 600 : 200));
        ASSERT_FALSE(WaitForEnd(child, std::chrono::milliseconds(0))) << "the close hangs\n" << child.said;
        ASSERT_EQ(::kill(child.pid, second), 0);
        const std::optional<int> status = WaitForEnd(child, std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "still running after the second signal\n" << child.said;
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == second)
            << "wait status " << *status << "\n" << child.said;
    }
}

} // namespace
