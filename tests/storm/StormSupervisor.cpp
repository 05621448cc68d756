#include "StormSupervisor.h"

#include "StormLines.h"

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
#include <string_view>
#include <thread>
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
using namespace std::chrono_literals;

// While the program runs its stream, its UI thread prints a line at least
// once a second; this long without one it does not answer. Until its first
// line the program is starting up, which a loaded machine may slow down far
// more; after "stop:" (or the end of its output) it shuts down, its leak
// check included, and prints nothing.
constexpr auto kSilenceLimit = 10s;
constexpr auto kStartUpLimit = 60s;
// A stream sends many events a second; one that sends none this long while
// the program runs (a window shown that the storm cannot send to) tests
// nothing. The first event of a program waits for its document, which a
// loaded machine may slow down like the start-up.
constexpr auto kStallLimit = 10s;
constexpr auto kFirstEventLimit = 60s;
constexpr auto kShutDownLimit = 60s;
// A program stopped with SIGABRT prints its stacks first; one that has not
// ended after this long gets SIGKILL.
constexpr auto kAbortLimit = 30s;
constexpr auto kKillLimit = 10s;
constexpr std::size_t kEventsShown = 40;

// What a sanitizer or the crash handler writes when something went wrong.
constexpr const char* kReportMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                        "terminated due to a critical error", "WARNING: AddressSanitizer"};

bool StartsWith(const std::string& line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

struct Folders {
    std::filesystem::path root, home, temp, config, configDirs, runtime, data, cache, bin;
};

Folders MakeFolders(const std::filesystem::path& root)
{
    Folders f{root, root / "home", root / "tmp", root / "config", root / "config-dirs", root / "runtime",
              root / "data", root / "cache", root / "bin"};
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
        const auto limit = started + std::chrono::seconds(m_options.limitSeconds);
        std::optional<Clock::time_point> stopAt;
        if (m_options.seconds)
            stopAt = started + std::chrono::seconds(*m_options.seconds);
        const std::filesystem::path sample = m_folders.root / "sample.kvtrace";
        const std::string make = "'" + m_options.sampleTool.string() + "' '" + sample.string() + "' 2 > /dev/null";
        if (std::system(make.c_str()) != 0) {
            std::cerr << "storm: could not write the sample trace with " << m_options.sampleTool << " into "
                      << m_folders.root << "\n";
            return 2;
        }
        m_eventLog.open(m_folders.root / "events.log");
        int starts = 0;
        for (;;) {
            ++starts;
            const std::filesystem::path trace = m_folders.home / "trace.kvtrace";
            std::filesystem::remove(trace);
            std::filesystem::copy_file(sample, trace);
            std::string failure = RunChild(trace, starts, stopAt, limit);
            if (failure.empty())
                failure = ReplayFault();
            if (!failure.empty())
                return Fail(failure, starts);
            // A program that ended on its own goes on in a new one.
            if (m_over || (stopAt && Clock::now() >= *stopAt))
                break;
            if (Clock::now() > limit)
                return Fail(LimitPassed(), starts);
        }
        if (m_options.replay && m_events != m_options.replayed.size())
            return Fail("the list holds " + std::to_string(m_options.replayed.size()) + " events, " +
                            std::to_string(m_events) + " of them were sent",
                        starts);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        std::cout << "storm passed: " << Stream() << " (" << m_events << " sent, the last: " << LastEvent() << "), "
                  << Starts(starts) << ", " << seconds << " s\n";
        return 0;
    }

private:
    // "seed 1, 300 events" or "replay FILE": what ran, as the replay names it.
    std::string Stream() const
    {
        if (m_options.replay)
            return "replay " + m_options.replay->string();
        return "seed " + std::to_string(m_options.seed) + ", " + std::to_string(StreamCount()) + " events";
    }

    // The count of the seed's events to send again: all of a counted stream,
    // else up to the last one sent.
    std::uint64_t StreamCount() const { return m_options.events ? *m_options.events : m_nextIndex; }

    std::string LimitPassed() const
    {
        std::string sent = std::to_string(m_events);
        if (m_options.events)
            sent += " of " + std::to_string(*m_options.events);
        return "the storm did not end within its limit of " + std::to_string(m_options.limitSeconds) + " s (" + sent +
               " events sent)";
    }

    std::string Stalled() const
    {
        if (m_eventsThisStart == 0)
            return "no event could be sent within 60 s of the program's start";
        return "no event could be sent for 10 s";
    }

    static std::string Starts(int starts)
    {
        return std::to_string(starts) + (starts == 1 ? " program start" : " program starts");
    }

    std::string LastEvent() const { return m_lastEvent.empty() ? "none" : m_lastEvent; }

    // What the replay did that its list did not say, or the event it could not send.
    std::string ReplayFault() const
    {
        if (!m_unsent.empty())
            return "could not send the event " + m_unsent;
        return m_replayMismatch;
    }

    std::string ReplayCommand() const
    {
        const std::string program = m_options.program.string();
        if (m_options.replay)
            return program + " --replay " + m_options.replay->string();
        std::string command =
            program + " --seed " + std::to_string(m_options.seed) + " --events " + std::to_string(StreamCount());
        if (m_options.stallAt)
            command += " --stall-at " + std::to_string(*m_options.stallAt);
        return command;
    }

    // Runs the program once; answers what went wrong, empty when it ended well.
    std::string RunChild(const std::filesystem::path& trace, int start, std::optional<Clock::time_point> stopAt,
                         Clock::time_point limit)
    {
        m_log = m_folders.root / ("program-" + std::to_string(start) + ".log");
        m_stopSeen = false;
        m_eventsThisStart = 0;
        m_lastEventAt = Clock::now();
        m_windows = "none yet";
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return "no pipe to the program";
        // A replay goes on at the first event of its list not yet sent.
        const std::uint64_t first = m_options.replay ? m_events : m_nextIndex;
        std::vector<std::string> arguments = {m_options.program.string(), "--child",
                                              "--seed", std::to_string(m_options.seed),
                                              "--first", std::to_string(first),
                                              "--folder", m_folders.home.string()};
        if (m_options.events)
            arguments.insert(arguments.end(), {"--events", std::to_string(*m_options.events)});
        if (m_options.replay)
            arguments.insert(arguments.end(), {"--replay", m_options.replay->string()});
        if (m_options.stallAt)
            arguments.insert(arguments.end(), {"--stall-at", std::to_string(*m_options.stallAt)});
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
        if (m_child < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return std::string("the program could not be started: ") + std::strerror(errno);
        }
        const std::string failure = Watch(fromChild[0], toChild[1], stopAt, limit);
        ::close(fromChild[0]);
        if (toChild[1] >= 0)
            ::close(toChild[1]);
        return failure;
    }

    enum class Phase { StartingUp, Streaming, ShuttingDown };

    std::string Watch(int output, int& input, std::optional<Clock::time_point> stopAt, Clock::time_point limit)
    {
        std::string pending;
        Phase phase = Phase::StartingUp;
        auto since = Clock::now();  // of the phase; while streaming, of the last line
        bool outputOpen = true;
        std::optional<int> status;
        std::string hang;
        const auto shutDown = [&](Clock::time_point now) {
            if (phase != Phase::ShuttingDown) {
                phase = Phase::ShuttingDown;
                since = now;
            }
        };
        while (!status) {
            if (outputOpen) {
                pollfd fd{output, POLLIN, 0};
                if (::poll(&fd, 1, 200) > 0) {
                    char buffer[4096];
                    const ssize_t count = ::read(output, buffer, sizeof buffer);
                    if (count > 0) {
                        pending.append(buffer, std::size_t(count));
                        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;
                             pending.erase(0, end + 1))
                            OnLine(pending.substr(0, end));
                        if (phase == Phase::StartingUp)
                            phase = Phase::Streaming;
                        if (phase == Phase::Streaming)
                            since = Clock::now();
                    } else {
                        // The program is ending: only its exit is awaited.
                        outputOpen = false;
                        shutDown(Clock::now());
                    }
                }
            } else {
                status = WaitForExit(200ms);
            }
            const auto now = Clock::now();
            if (stopAt && now >= *stopAt && input >= 0) {
                if (::write(input, "stop\n", 5) != 5) {
                    // Already gone: the end of its output follows.
                }
                ::close(input);
                input = -1;
                shutDown(now);
            }
            if (m_stopSeen)
                shutDown(now);
            if (status)
                break;
            if (phase == Phase::StartingUp && now - since > kStartUpLimit)
                hang = "the program did not start within 60 s";
            else if (phase == Phase::Streaming && now - since > kSilenceLimit)
                hang = "the UI thread did not answer for 10 s";
            else if (phase == Phase::Streaming &&
                     now - m_lastEventAt > (m_eventsThisStart == 0 ? kFirstEventLimit : kStallLimit))
                hang = Stalled();
            else if (phase == Phase::ShuttingDown && now - since > kShutDownLimit)
                hang = m_stopSeen || input < 0 ? "the program did not end within 60 s after it was asked to end"
                                               : "the program did not end within 60 s after its output ended";
            else if (now > limit)
                hang = LimitPassed();
            if (!hang.empty())
                return EndHungChild(hang);
        }
        const std::string report = FindReport(m_log);
        for (const auto& entry : std::filesystem::directory_iterator(m_folders.temp))
            if (entry.path().extension() == ".dmp")
                return "the program crashed (report " + entry.path().string() + ")";
        if (WIFSIGNALED(*status))
            return "the program ended on signal " + std::to_string(WTERMSIG(*status));
        if (!report.empty())
            return "a sanitizer or crash report";
        if (WEXITSTATUS(*status) != 0)
            return "the program ended with exit code " + std::to_string(WEXITSTATUS(*status));
        return {};
    }

    // The child's status once it ended within the time; never waits longer.
    std::optional<int> WaitForExit(Clock::duration within)
    {
        const auto until = Clock::now() + within;
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(m_child, &status, WNOHANG);
            if (ended == m_child)
                return status;
            if (ended < 0 && errno != EINTR)
                return 0;
            if (Clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(50ms);
        }
    }

    // SIGABRT to the UI thread, whose stack the sanitizer then prints; the
    // answer names what it took to end the program.
    std::string EndHungChild(std::string hang)
    {
        ::syscall(SYS_tgkill, m_child, m_child, SIGABRT);
        if (WaitForExit(kAbortLimit))
            return hang;
        ::kill(m_child, SIGKILL);
        hang += "; it got SIGABRT, had not ended 30 s later and got SIGKILL";
        if (!WaitForExit(kKillLimit))
            hang += ", and it had not ended 10 s after that either (process " + std::to_string(m_child) + ")";
        return hang;
    }

    void OnLine(const std::string& line)
    {
        if (StartsWith(line, kAlivePrefix)) {
            m_windows = line.substr(kAlivePrefix.size());
            return;
        }
        m_stopSeen = m_stopSeen || StartsWith(line, kStopPrefix);
        m_over = m_over || StartsWith(line, kStopOverPrefix);
        if (StartsWith(line, kStopUnsentPrefix))
            m_unsent = line.substr(kStopUnsentPrefix.size());
        m_eventLog << line << "\n";
        m_eventLog.flush();
        if (StartsWith(line, kEventPrefix)) {
            if (m_options.replay)
                CompareWithList(line.substr(kEventPrefix.size()));
            ++m_events;
            ++m_eventsThisStart;
            m_lastEventAt = Clock::now();
            m_lastEvent = line.substr(kEventPrefix.size());
            const std::uint64_t index = std::strtoull(line.c_str() + kEventPrefix.size(), nullptr, 10);
            m_nextIndex = std::max<std::uint64_t>(m_nextIndex, index + 1);
        }
        m_last.push_back(line);
        if (m_last.size() > kEventsShown)
            m_last.pop_front();
    }

    // The event sent must be the list's next one, also after a restart.
    void CompareWithList(const std::string& sent)
    {
        if (!m_replayMismatch.empty())
            return;
        const std::string text = sent.substr(0, sent.find(" # "));
        if (m_events >= m_options.replayed.size())
            m_replayMismatch = "the event " + text + " was sent past the list's end";
        else if (const std::string listed = ToText(m_options.replayed[m_events]); listed != text)
            m_replayMismatch = "the event " + text + " was sent in place of the list's " + listed;
    }

    int Fail(const std::string& failure, int starts)
    {
        std::cout << "STORM FAILED: " << Stream() << ": " << failure << "\n"
                  << "the last event: " << LastEvent() << "\n"
                  << "the windows shown at the last heartbeat: " << m_windows << "\n"
                  << "after " << m_events << " events sent in " << Starts(starts) << "; replay with\n"
                  << "    " << ReplayCommand() << "\n"
                  << "the storm's folder, kept: " << m_folders.root.string() << "\n"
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
    std::string m_lastEvent;
    // The stream goes on here after a restart.
    std::uint64_t m_nextIndex = 0;
    std::deque<std::string> m_last;
    bool m_stopSeen = false;
    // Of the program running now: its events, when it sent the last one (or
    // started), and the windows its last heartbeat named.
    std::uint64_t m_eventsThisStart = 0;
    Clock::time_point m_lastEventAt;
    std::string m_windows;
    // The program said that the stream is over.
    bool m_over = false;
    // A replay's first event that the program could not send, and the first
    // event it sent that was not the list's next.
    std::string m_unsent;
    std::string m_replayMismatch;
};

} // namespace

int RunSupervisor(const SupervisorOptions& options)
{
    // A write to a program that ended must not end the storm.
    ::signal(SIGPIPE, SIG_IGN);
    // Nothing that was there before is removed: the folder is the storm's alone.
    std::error_code error;
    if (std::filesystem::exists(options.folder, error) && !std::filesystem::is_empty(options.folder, error)) {
        std::cerr << "storm: the folder " << options.folder << " is not empty: give a new one\n";
        return 2;
    }
    const int result = Run(options).Go();
    if (result == 0 && options.removeFolderWhenPassed)
        std::filesystem::remove_all(options.folder, error);
    return result;
}

} // namespace storm
