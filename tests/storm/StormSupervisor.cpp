#include "StormSupervisor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storm {

namespace {

using Clock = std::chrono::steady_clock;

// The UI thread prints a line at least once a second; this long without one
// it does not answer. Until its first line the program is starting up, which
// a loaded machine may slow down far more.
constexpr auto kSilenceLimit = std::chrono::seconds(10);
constexpr auto kStartUpLimit = std::chrono::seconds(60);
// The program's own shut-down after "stop".
constexpr auto kShutDownLimit = std::chrono::seconds(60);
constexpr std::size_t kEventsShown = 40;

// What a sanitizer or the crash handler writes when something went wrong.
constexpr const char* kReportMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                        "terminated due to a critical error", "WARNING: AddressSanitizer"};

struct Folders {
    std::filesystem::path root, home, temp, config, configDirs, runtime, data, cache, bin;
};

Folders MakeFolders(const std::filesystem::path& root)
{
    Folders f{root, root / "home", root / "tmp", root / "config", root / "config-dirs", root / "runtime",
              root / "data", root / "cache", root / "bin"};
    std::filesystem::remove_all(root);
    for (const auto& folder : {f.home, f.temp, f.config, f.configDirs, f.runtime, f.data, f.cache, f.bin})
        std::filesystem::create_directories(folder);
    std::filesystem::permissions(f.runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // The desktop's openers: whatever the program asks to open is only noted.
    for (const char* opener : {"xdg-open", "gio", "kde-open", "gnome-open", "lp", "lpr"}) {
        const std::filesystem::path script = f.bin / opener;
        std::ofstream(script) << "#!/bin/sh\necho \"$0 $*\" >> '" << (root / "opened.txt").string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    return f;
}

std::vector<std::string> ChildEnvironment(const Folders& f)
{
    const std::string suppressions = KV_STORM_SOURCE_DIR "/tests/lsan.supp";
    std::vector<std::string> environment = {
        "HOME=" + f.home.string(),
        "TMPDIR=" + f.temp.string(),
        "XDG_CONFIG_HOME=" + f.config.string(),
        "XDG_CONFIG_DIRS=" + f.configDirs.string(),
        "XDG_RUNTIME_DIR=" + f.runtime.string(),
        "XDG_DATA_HOME=" + f.data.string(),
        "XDG_DATA_DIRS=" + f.data.string(),
        "XDG_CACHE_HOME=" + f.cache.string(),
        "PATH=" + f.bin.string(),
        "LANG=C.UTF-8",
        "QT_QPA_PLATFORM=offscreen",
        // No printer server, no session bus: nothing leaves the machine or the folder.
        "CUPS_SERVER=" + (f.root / "no-printer-server").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (f.root / "no-session-bus").string(),
        // Every sanitizer report ends the program; a leak at exit is one.
        "ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:allow_user_segv_handler=0:"
        "handle_abort=1:detect_leaks=1",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
        "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0",
        "ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer",
    };
    return environment;
}

std::string Tail(const std::filesystem::path& file, std::size_t lines)
{
    std::ifstream in(file);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        if (last.size() > lines)
            last.pop_front();
    }
    std::string text;
    for (const std::string& line : last)
        text += "    " + line + "\n";
    return text;
}

// The first report in the child's error output, with the lines after it.
std::string FindReport(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::string report;
    int after = -1;
    for (std::string line; std::getline(in, line);) {
        if (after < 0)
            for (const char* mark : kReportMarks)
                if (line.find(mark) != std::string::npos)
                    after = 0;
        if (after >= 0 && after++ < 80)
            report += "    " + line + "\n";
    }
    return report;
}

class Run {
public:
    explicit Run(const SupervisorOptions& options) : m_options(options), m_folders(MakeFolders(options.folder)) {}

    int Go()
    {
        const auto started = Clock::now();
        const auto deadline = started + std::chrono::seconds(m_options.seconds);
        const std::filesystem::path sample = m_folders.root / "sample.kvtrace";
        const std::string make = "'" + m_options.sampleTool.string() + "' '" + sample.string() + "' 2 > /dev/null";
        if (std::system(make.c_str()) != 0) {
            std::cerr << "storm: could not write the sample trace with " << m_options.sampleTool << "\n";
            return 2;
        }
        m_eventLog.open(m_folders.root / "events.log");
        int starts = 0;
        while (Clock::now() < deadline) {
            ++starts;
            const std::filesystem::path trace = m_folders.home / "trace.kvtrace";
            std::filesystem::remove(trace);
            std::filesystem::copy_file(sample, trace);
            const std::string failure = RunChild(trace, starts, deadline);
            if (!failure.empty())
                return Fail(failure, starts);
            if (m_options.replay)
                break;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        std::cout << "storm passed: seed " << m_options.seed << ", " << m_events << " events, " << starts
                  << " program starts, " << seconds << " s\n";
        return 0;
    }

private:
    // Runs the program once; answers what went wrong, empty when it ended well.
    std::string RunChild(const std::filesystem::path& trace, int start, Clock::time_point deadline)
    {
        m_log = m_folders.root / ("program-" + std::to_string(start) + ".log");
        m_stopAsked = false;
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return "no pipe to the program";
        std::vector<std::string> arguments = {m_options.program.string(), "--child",
                                              "--seed", std::to_string(m_options.seed),
                                              "--first", std::to_string(m_nextIndex),
                                              "--folder", m_folders.home.string()};
        if (m_options.replay)
            arguments.insert(arguments.end(), {"--replay", m_options.replay->string()});
        arguments.push_back(trace.string());
        const std::vector<std::string> environment = ChildEnvironment(m_folders);
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            const int err = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            if (::chdir(m_folders.home.c_str()) != 0)
                ::_exit(127);
            std::vector<char*> argv, envp;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            for (const std::string& e : environment)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            const std::string why = "storm: could not start " + arguments[0] + ": " + std::strerror(errno) + "\n";
            if (::write(STDERR_FILENO, why.data(), why.size()) < 0) {
                // Nothing more to tell.
            }
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        const std::string failure = Watch(fromChild[0], toChild[1], deadline);
        ::close(fromChild[0]);
        if (toChild[1] >= 0)
            ::close(toChild[1]);
        return failure;
    }

    std::string Watch(int output, int& input, Clock::time_point deadline)
    {
        std::string pending;
        auto lastLine = Clock::now();
        bool answered = false;
        std::optional<Clock::time_point> stopSent;
        std::string hang;
        for (;;) {
            pollfd fd{output, POLLIN, 0};
            const int ready = ::poll(&fd, 1, 200);
            if (ready > 0) {
                char buffer[4096];
                const ssize_t count = ::read(output, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                pending.append(buffer, std::size_t(count));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                    OnLine(pending.substr(0, end));
                lastLine = Clock::now();
                answered = true;
            }
            const auto now = Clock::now();
            if (!stopSent && !m_options.replay && now >= deadline) {
                stopSent = now;
                if (::write(input, "stop\n", 5) != 5) {
                    // Already gone: the end of output follows.
                }
                ::close(input);
                input = -1;
            }
            if (hang.empty() && answered && now - lastLine > kSilenceLimit)
                hang = "the UI thread did not answer for 10 s";
            if (hang.empty() && !answered && now - lastLine > kStartUpLimit)
                hang = "the program did not start within 60 s";
            if (!stopSent && m_stopAsked)
                stopSent = now;
            if (hang.empty() && stopSent && now - *stopSent > kShutDownLimit)
                hang = "the program did not end within 60 s after it was asked to end";
            if (!hang.empty()) {
                // The sanitizer prints the UI thread's stack for the abort.
                ::syscall(SYS_tgkill, m_child, m_child, SIGABRT);
                break;
            }
        }
        int status = 0;
        ::waitpid(m_child, &status, 0);
        if (!hang.empty())
            return hang;
        const std::string report = FindReport(m_log);
        for (const auto& entry : std::filesystem::directory_iterator(m_folders.temp))
            if (entry.path().extension() == ".dmp")
                return "the program crashed (report " + entry.path().string() + ")";
        if (WIFSIGNALED(status))
            return "the program ended on signal " + std::to_string(WTERMSIG(status));
        if (!report.empty())
            return "a sanitizer or crash report";
        if (WEXITSTATUS(status) != 0)
            return "the program ended with exit code " + std::to_string(WEXITSTATUS(status));
        return {};
    }

    void OnLine(const std::string& line)
    {
        if (line == "alive")
            return;
        // The program asked itself to end (no document left, a replay over).
        if (line.rfind("stop: ", 0) == 0)
            m_stopAsked = true;
        m_eventLog << line << "\n";
        m_eventLog.flush();
        if (line.rfind("event ", 0) == 0) {
            ++m_events;
            m_nextIndex = std::max<std::uint64_t>(m_nextIndex, std::strtoull(line.c_str() + 6, nullptr, 10) + 1);
        }
        m_last.push_back(line);
        if (m_last.size() > kEventsShown)
            m_last.pop_front();
    }

    int Fail(const std::string& failure, int starts)
    {
        std::cout << "STORM FAILED: seed " << m_options.seed << ": " << failure << "\n"
                  << "after " << m_events << " events in " << starts << " program starts; replay with\n"
                  << "    " << m_options.program.string() << " --seed " << m_options.seed << " --seconds "
                  << m_options.seconds << " --folder " << m_options.folder.string() << "\n"
                  << "every event: " << (m_folders.root / "events.log").string() << "\n"
                  << "the last events:\n";
        for (const std::string& line : m_last)
            std::cout << "    " << line << "\n";
        const std::string report = FindReport(m_log);
        std::cout << "the program's error output (" << m_log.string() << "):\n"
                  << (report.empty() ? Tail(m_log, 40) : report);
        return 1;
    }

    const SupervisorOptions& m_options;
    Folders m_folders;
    std::ofstream m_eventLog;
    std::filesystem::path m_log;
    pid_t m_child = -1;
    std::uint64_t m_events = 0;
    // The stream goes on here after a restart.
    std::uint64_t m_nextIndex = 0;
    std::deque<std::string> m_last;
    bool m_stopAsked = false;
};

} // namespace

int RunSupervisor(const SupervisorOptions& options)
{
    // A write to a program that ended must not end the storm.
    ::signal(SIGPIPE, SIG_IGN);
    return Run(options).Go();
}

} // namespace storm
