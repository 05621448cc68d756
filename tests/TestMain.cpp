// The main of every test program. The cases run in a child process that
// this one watches: a case that ends the process early (std::exit, _exit, a
// signal) cannot make the run look passed, since the run passes only when
// the child came back from RUN_ALL_TESTS and every case it was asked for
// ended. The watcher also gives the child its own scratch folder and removes
// it afterwards, keeping only the pictures of failed cases elsewhere
// (TestPictures.h), and reports the cases that were skipped or disabled: a
// run in which no case ran and none failed exits with kSkipped, which CTest
// shows as skipped, and a filter that matches no case at all fails the run.
// Where KV_TEST_REPORT_DIR is set (./dev test sets it), the cases that did
// not run are written there, one file per process.
// A test program that a case starts (a death test's process, or a case that
// runs its own program again) runs inside that case: it has no watcher and
// uses the case's scratch folder, which kScratchVariable names.
//
// In a debugger, follow the child: "set follow-fork-mode child" in gdb.

#include "CaseLog.h"
#include "TestPaths.h"
#include "TestPictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The exit code of a run whose cases were all skipped or disabled; the
// CTest tests carry it as SKIP_RETURN_CODE (cmake/KvTestSuites.cmake).
constexpr int kSkipped = 77;
constexpr const char* kScratchVariable = "KV_TEST_SCRATCH_DIR";

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_timedOut = 0;

// Ctrl+C and a timeout's kill reach the watcher; the child ends with it.
void ForwardSignal(int signal)
{
    if (g_child > 0)
        ::kill(g_child, signal);
}

void StopChild(int)
{
    g_timedOut = 1;
    if (g_child > 0)
        ::kill(g_child, SIGKILL);
}

void SetEnvironment(const fs::path& scratch)
{
    const fs::path config = scratch / "config";
    fs::create_directories(config);
    ::setenv(kScratchVariable, scratch.c_str(), 1);
    ::setenv("TMPDIR", scratch.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The offscreen platform's screen is a desktop's, not its default of
    // 800 x 800, which a first start's main window of 1200 x 800 would not
    // fit into; a case that needs a small screen gives its own program one.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::strcmp(platform, "offscreen") == 0) {
        const fs::path screen = scratch / "desktop-screen.json";
        std::ofstream(screen) << R"({"screens": [{"name": "desktop", "width": 1920, "height": 1200}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    }
}

[[noreturn]] void RunCases(const fs::path& scratch, const fs::path& keptPictures, int logFd, pid_t watcher)
{
    // The child must not outlive a watcher that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != watcher)
        std::_Exit(1);
    kvtest::SetScratchDir(scratch);
    SetEnvironment(scratch);
    auto* writer = new kvtest::CaseLogWriter(logFd);
    ::testing::UnitTest::GetInstance()->listeners().Append(writer);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kvtest::PictureKeeper(keptPictures));
    const int result = RUN_ALL_TESTS();
    writer->Returned(result);
    std::exit(result);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

void ReportEarlyEnd(const kvtest::CaseLogReport& report, int status, int timeout)
{
    std::string where;
    if (report.lastStarted.empty())
        where = "before the first case started";
    else if (report.lastStartedEnded)
        where = "after " + report.lastStarted + ", the last case that started, had ended";
    else
        where = "in " + report.lastStarted + ", the last case that started";
    std::string missing;
    if (report.iterated)
        missing = "; " + std::to_string(report.planned - report.ended) + " of " + std::to_string(report.planned) +
                  " cases did not end";
    const std::string stopped = g_timedOut ? ", stopped after " + std::to_string(timeout) + " s" : "";
    std::printf("kvtest: FAILED: the test process ended before googletest's closing summary (%s%s) %s%s\n",
                HowItEnded(status).c_str(), stopped.c_str(), where.c_str(), missing.c_str());
}

// Prints the cases that did not run and, for ./dev test, keeps them.
void ReportNotRun(const kvtest::CaseLogReport& report, const std::string& program)
{
    const std::vector<kvtest::NotRunEntry> entries = kvtest::GroupNotRun(report);
    if (entries.empty())
        return;
    int count = 0;
    std::string list;
    for (const kvtest::NotRunEntry& entry : entries) {
        count += entry.count;
        list += (list.empty() ? "" : "; ") + entry.text;
    }
    std::printf("kvtest: skipped %d \xE2\x80\x94 %s\n", count, list.c_str());
    const char* folder = std::getenv("KV_TEST_REPORT_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    std::ofstream out(fs::path(folder) / (program + "-" + std::to_string(::getpid()) + ".txt"));
    for (const kvtest::NotRunEntry& entry : entries)
        out << entry.count << '\t' << entry.text << '\n';
}

// A new folder below the temporary folder; empty when it could not be made.
fs::path MakeFolder(const std::string& name)
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : temporary) / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::printf("kvtest: FAILED: no folder %s: %s\n", pattern.c_str(), std::strerror(errno));
        return {};
    }
    return pattern;
}

// A run that could have run cases but whose filter matched none (a shard of
// a sharded run may be empty).
bool FilterMatchedNothing(const kvtest::CaseLogReport& report)
{
    return report.iterated && report.planned == 0 && report.notRun.empty() &&
           std::getenv("GTEST_TOTAL_SHARDS") == nullptr;
}

// KV_TEST_TIMEOUT: the seconds the cases may take; CTest's own timeout kills
// the watcher outright, which then could not remove the scratch folder.
int Watch(const std::string& program)
{
    std::error_code error;
    // A short name: sockets in it must fit a socket address.
    const fs::path scratch = MakeFolder("kvtest");
    if (scratch.empty())
        return 1;
    const fs::path keptPictures = MakeFolder("kvtest-pictures-" + program);
    if (keptPictures.empty()) {
        fs::remove_all(scratch, error);
        return 1;
    }
    const char* timeoutText = std::getenv("KV_TEST_TIMEOUT");
    const int timeout = timeoutText != nullptr ? std::max(0, std::atoi(timeoutText)) : 0;
    const int logFd = ::memfd_create("kvtest-case-log", MFD_CLOEXEC);
    if (logFd < 0) {
        std::printf("kvtest: FAILED: no case log: %s\n", std::strerror(errno));
        fs::remove_all(scratch, error);
        fs::remove_all(keptPictures, error);
        return 1;
    }
    std::fflush(nullptr);
    const pid_t watcher = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        RunCases(scratch, keptPictures, logFd, watcher);
    int status = 0;
    if (child < 0) {
        std::printf("kvtest: FAILED: the cases' process could not start: %s\n", std::strerror(errno));
        status = 1 << 8;
    } else {
        g_child = child;
        struct sigaction forward {};
        forward.sa_handler = ForwardSignal;
        sigemptyset(&forward.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::sigaction(signal, &forward, nullptr);
        struct sigaction stop {};
        stop.sa_handler = StopChild;
        sigemptyset(&stop.sa_mask);
        ::sigaction(SIGALRM, &stop, nullptr);
        ::alarm(static_cast<unsigned>(timeout));
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    const kvtest::CaseLogReport report = kvtest::ReadCaseLog(ReadAll(logFd));
    ::close(logFd);

    int result = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (child > 0 && !report.complete) {
        ReportEarlyEnd(report, status, timeout);
        if (result == 0)
            result = 1;
    } else if (!report.iterated) {
        // Googletest ran no case at all, as for --help.
    } else if (FilterMatchedNothing(report)) {
        std::printf("kvtest: FAILED: no case matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
        if (result == 0)
            result = 1;
    } else if (result == 0 && report.failed > 0) {
        result = 1;
    } else if (result == 0 && report.passed == 0 && !report.notRun.empty()) {
        std::printf("kvtest: no case ran (exit code %d: skipped)\n", kSkipped);
        result = kSkipped;
    }
    ReportNotRun(report, program);

    const std::vector<std::string> kept = kvtest::KeepLeftPictures(scratch, keptPictures);
    if (!kept.empty())
        std::printf("kvtest: pictures of %zu case(s) kept in %s\n", kept.size(), keptPictures.c_str());
    fs::remove_all(scratch, error);
    if (error) {
        std::printf("kvtest: FAILED: the scratch folder %s could not be removed: %s\n", scratch.c_str(),
                    error.message().c_str());
        if (result == 0 || result == kSkipped)
            result = 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (const char* scratch = std::getenv(kScratchVariable); scratch != nullptr && *scratch != 0) {
        kvtest::SetScratchDir(scratch);
        return RUN_ALL_TESTS();
    }
    // The watcher ends at once: its exit handlers (a sanitizer's leak scan
    // among them) would only repeat what the cases' process did.
    const int result = Watch(fs::path(argv[0]).filename().string());
    std::fflush(nullptr);
    std::_Exit(result);
}
