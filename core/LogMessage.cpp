#include "core/LogMessage.h"

#include "core/FormatString.h"
#include "core/TextCodec.h"
#include "core/TimeStamp.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/PerformanceCounter.h"

namespace {

struct LogState {
    uint32_t mask = 1;
    bool fileOutput = true;
    bool debuggerOutput = true;
    std::filesystem::path path;
    std::mutex lock;
    std::vector<CallStatistics> statistics;
};

LogState& State()
{
    static LogState state;
    return state;
}

// Constructed before main so that the first log line from any thread finds it.
[[maybe_unused]] const LogState& g_initialState = State();

// Debugger output reaches nobody unless a debugger is attached; with one
// attached the lines go to stderr where it shows them.
bool DebuggerAttached()
{
    static const bool attached = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("TracerPid:", 0) == 0)
                return std::atoi(line.c_str() + 10) != 0;
        }
        return false;
    }();
    return attached;
}

void OutputDebugStringW(const std::wstring& text)
{
    if (DebuggerAttached())
        std::fputs(textcodec::EncodeUtf8(text, true).c_str(), stderr);
}

std::filesystem::path TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return (tmp != nullptr && *tmp != 0) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

// Appends one line; the file is open only for this line so that the log
// survives a crash and other programs may read it between lines.
void AppendToFile(LogState& state, const std::wstring& line)
{
    if (state.path.empty())
        state.path = TempFolder() / "Kelvora.log";
    const int fd = ::open(state.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // Another process writing the log at this moment makes the line vanish,
    // as an exclusive open would.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat info{};
        std::string bytes;
        // The byte order mark only starts a new, empty file; an existing log
        // keeps its first bytes.
        if (::fstat(fd, &info) == 0 && info.st_size == 0)
            bytes = "\xEF\xBB\xBF";
        bytes += textcodec::EncodeUtf8(line, true);
        if (::lseek(fd, 0, SEEK_END) >= 0) {
            const char* p = bytes.data();
            size_t left = bytes.size();
            while (left > 0) {
                const ssize_t n = ::write(fd, p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
    }
    ::close(fd);
}

} // namespace

void LogMessage(unsigned category, const wchar_t* format, ...)
{
    LogState& state = State();
    if (!(state.fileOutput || state.debuggerOutput) || (state.mask & (1u << (category % 32))) == 0)
        return;
    try {
        va_list args;
        va_start(args, format);
        const std::wstring text = FormatStringV(format, args);
        va_end(args);
        const std::wstring thread = FormatString(L"%08X", static_cast<unsigned>(::gettid()));
        if (state.debuggerOutput)
            OutputDebugStringW(FormatString(L"\t%s> %s\n", thread.c_str(), text.c_str()));
        if (state.fileOutput) {
            std::lock_guard guard(state.lock);
            // Read the time under the lock so that the file's lines stay in time order.
            std::wstring time;
            try {
                time = TimeStamp::Now().Format(L"%x %X.%ms%\u00B5s%ns,  ", 0, true, false);
            } catch (...) {
                // A clock the calendar cannot show still leaves the message in the log.
            }
            AppendToFile(state, time + thread + L">  " + text + L"\r\n");
        }
    } catch (...) {
        // The log never fails its caller.
    }
}

void ReadLogSettings(const std::function<int(const wchar_t* name)>& readSettingsInt)
{
    static const struct {
        unsigned bit;
        const wchar_t* name;
    } switches[] = {
        {2, L"LogProfilerEvents"}, {3, L"LogInitEvents"}, {4, L"LogTimeEvents"},
        {6, L"LogSharedVariables"}, {7, L"LogImportEvents"}, {8, L"LogExportEvents"},
        {9, L"LogOpcDeviceEvents"}, {10, L"LogUnigateDeviceEvents"}, {11, L"LogVideoEvents"},
        {12, L"LogS7CPDeviceEvents"}, {13, L"LogS7TiaDeviceEvents"},
    };
    for (const auto& entry : switches) {
        if (readSettingsInt(entry.name) != 0)
            State().mask |= 1u << entry.bit;
    }
}

std::vector<CallStatistics>& GetCallStatistics()
{
    return State().statistics;
}

void WriteProfilingReport()
{
    int64_t frequency = 0;
    if (!QueryPerformanceFrequency(&frequency) || frequency <= 0)
        return;
    for (const CallStatistics& entry : State().statistics) {
        if (entry.name == nullptr)
            continue;
        // An entry that was never called has no mean; report 0 rather than divide by 0.
        const int64_t mean = entry.calls != 0 ? entry.total * 1000000 / (frequency * entry.calls) : 0;
        LogMessage(2, L"%hs was called %I64i times, mean execution time %I64i \u00B5s, min %I64i \u00B5s, max %I64i \u00B5s, total %f s",
            entry.name, static_cast<long long>(entry.calls), static_cast<long long>(mean),
            static_cast<long long>(entry.minimum * 1000000 / frequency),
            static_cast<long long>(entry.maximum * 1000000 / frequency),
            static_cast<double>(entry.total) / static_cast<double>(frequency));
    }
}

uint32_t GetLogCategoryMask()
{
    return State().mask;
}

void SetLogCategoryMask(uint32_t mask)
{
    State().mask = mask;
}

std::filesystem::path GetLogFilePath()
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    return state.path.empty() ? TempFolder() / "Kelvora.log" : state.path;
}

void SetLogFilePath(const std::filesystem::path& path)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.path = path;
}
