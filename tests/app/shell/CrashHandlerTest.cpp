// A process that exhausts a thread's stack still leaves its crash report:
// each case starts this test program again as a child that installs the
// handler and recurses without end, on the installing (UI) thread or on a
// CThread worker.
//
// The child is a fresh process, so that it can run without the sanitizer
// runtime's own fatal-signal handling and its per-thread signal stacks
// (ASAN_OPTIONS=use_sigaltstack=0:handle_segv=0): what handles the crash is
// then only what the program sets up.

#include "core/CThread.h"
#include "kelvora-app/shell/CrashReport.h"
#include "RerunAsChild.h"
#include "../../core/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile bool g_stopRecursing = false;

// Spends the stack frame by frame; the volatile buffer keeps every frame.
[[gnu::noinline]] int Recurse(int depth)
{
    volatile char frame[512];
    frame[depth % sizeof frame] = char(depth);
    if (g_stopRecursing)
        return 0;
    return Recurse(depth + 1) + frame[0];
}

class RecursingCommand : public CKelvoraCommand {
public:
    void Execute() override { Recurse(0); }
};

enum class CrashingThread { Installing, Worker };

constexpr UINT kBuildNumber = (7u << 16) | 1234u;
// Set in the child's environment: which thread crashes.
constexpr const char* kChildRole = "KV_CRASH_TEST_ROLE";

// The child's whole life: it ends in the crash handler, or with status 2 or 3
// when the handler never ran.
[[noreturn]] void RunChild(CrashingThread where)
{
    // An unlimited stack would grow through the machine's memory first.
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur > (8u << 20)) {
        stack.rlim_cur = 8u << 20;
        ::setrlimit(RLIMIT_STACK, &stack);
    }
    InstallCrashHandler(kBuildNumber);
    if (where == CrashingThread::Installing) {
        Recurse(0);
        ::_exit(2);
    }
    // Never stopped or deleted: the process ends on the worker.
    auto* worker = new CThread;
    if (worker->Start())
        worker->PostCommand(new RecursingCommand);
    ::sleep(60);
    ::_exit(3);
}

struct CrashOutcome {
    int status = 0;
    std::string terminal;
    std::vector<std::filesystem::path> reports;
};

// Starts this program again on the current test only, as the child that
// crashes on the given thread with its temporary folder in folder.
CrashOutcome CrashChild(const std::filesystem::path& folder, CrashingThread where)
{
    CrashOutcome outcome;
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const app_test::RerunChild child = app_test::RerunCurrentTest(
        {"TMPDIR=", "ASAN_OPTIONS="},
        {std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") + ":use_sigaltstack=0:handle_segv=0",
         "TMPDIR=" + folder.string(),
         std::string(kChildRole) + "=" + (where == CrashingThread::Installing ? "UI" : "worker")});
    if (child.pid > 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(child.errors, buffer, sizeof buffer)) > 0;)
            outcome.terminal.append(buffer, size_t(n));
        ::waitpid(child.pid, &outcome.status, 0);
    }
    if (child.errors >= 0)
        ::close(child.errors);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        outcome.reports.push_back(entry.path());
    return outcome;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Local time east of UTC by an odd offset, so that the handler's own time
// arithmetic is checked against the C library's.
class CrashHandlerTest : public ::testing::TestWithParam<CrashingThread> {
protected:
    void SetUp() override
    {
        if (const char* role = std::getenv(kChildRole))
            RunChild(std::strcmp(role, "UI") == 0 ? CrashingThread::Installing : CrashingThread::Worker);
        if (const char* tz = std::getenv("TZ"))
            m_oldTz = tz;
        m_hadTz = std::getenv("TZ") != nullptr;
        ::setenv("TZ", "KVT-05:30", 1);
        ::tzset();
        m_folder = MakeScratchDir("crash");
    }

    void TearDown() override
    {
        if (m_hadTz)
            ::setenv("TZ", m_oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;

private:
    std::string m_oldTz;
    bool m_hadTz = false;
};

TEST_P(CrashHandlerTest, StackOverflowWritesOneReportNamingThreadAndSignal)
{
    const std::time_t before = std::time(nullptr);
    const CrashOutcome outcome = CrashChild(m_folder, GetParam());
    const std::time_t after = std::time(nullptr);

    ASSERT_FALSE(WIFSIGNALED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status);
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
    ASSERT_EQ(outcome.reports.size(), 1u);
    const std::filesystem::path report = outcome.reports.front();

    // Named by the build and the local time of the crash, as the C library tells it.
    bool namedByTime = false;
    for (std::time_t t = before; t <= after && !namedByTime; ++t) {
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        namedByTime = MakeCrashDumpPath(m_folder, kBuildNumber, local) == report;
    }
    EXPECT_TRUE(namedByTime) << report;

    const char* const thread = GetParam() == CrashingThread::Installing ? "thread \"UI\"" : "thread \"CThread\"";
    const std::string text = ReadFile(report);
    const size_t signal = text.find("fatal signal 11 (SIGSEGV)\n");
    const size_t named = text.find(thread);
    const size_t backtrace = text.find("\nBacktrace:\n");
    ASSERT_NE(signal, std::string::npos) << text;
    ASSERT_NE(named, std::string::npos) << text;
    ASSERT_NE(backtrace, std::string::npos) << text;
    EXPECT_LT(signal, named);
    EXPECT_LT(named, backtrace);
    EXPECT_GT(text.size(), backtrace + 20) << "frames follow";

    EXPECT_EQ(outcome.terminal,
              "Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n" + report.string() +
                  "\n");
}

INSTANTIATE_TEST_SUITE_P(OnEachThread, CrashHandlerTest,
                         ::testing::Values(CrashingThread::Installing, CrashingThread::Worker),
                         [](const auto& info) {
                             return info.param == CrashingThread::Installing ? "InstallingThread" : "WorkerThread";
                         });

} // namespace
