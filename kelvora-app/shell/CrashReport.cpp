#include "kelvora-app/shell/CrashReport.h"

#include "core/ThreadCrashGuard.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Everything the handler needs is worked out at installation: a crashing
// process must not allocate, take a lock or read the time-zone database.
UINT g_buildNumber = 0;
char g_tempFolder[4096] = {};
// The local time's offset from UTC at installation; a change of summer time
// while the program runs moves a report's time stamp by that hour.
long g_utcOffsetSeconds = 0;

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Text in a fixed buffer, formatted without the C library (whose formatting
// may allocate or lock); remembers when something did not fit.
template <std::size_t Size>
class FixedText {
public:
    void Append(const char* text)
    {
        for (; *text != '\0'; ++text)
            AppendChar(*text);
    }

    void AppendNumber(unsigned long value, int minimumDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 || count < minimumDigits);
        while (count > 0)
            AppendChar(digits[--count]);
    }

    const char* Text() const { return m_text; }
    bool Complete() const { return !m_cut; }

private:
    void AppendChar(char c)
    {
        if (m_length + 1 < sizeof m_text)
            m_text[m_length++] = c;
        else
            m_cut = true;
        m_text[m_length] = '\0';
    }

    char m_text[Size] = {};
    std::size_t m_length = 0;
    bool m_cut = false;
};

// Room for the temporary folder and the report's name.
using PathText = FixedText<4400>;
// A line of the report.
using LineText = FixedText<128>;

// "Kelvora_<low 16 bits of the build>_<YYYYmmddHHMMSS>.dmp".
void AppendDumpName(PathText& text, UINT buildNumber, const std::tm& local)
{
    text.Append("Kelvora_");
    text.AppendNumber(buildNumber & 0xFFFFu);
    text.Append("_");
    text.AppendNumber(unsigned(local.tm_year + 1900), 4);
    for (int field : {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec})
        text.AppendNumber(unsigned(field), 2);
    text.Append(".dmp");
}

// The calendar fields of seconds since 1970 (days to civil date after
// Howard Hinnant's algorithm), for a clock that localtime_r may not read.
std::tm BreakDownTime(long long seconds)
{
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    std::tm fields{};
    fields.tm_year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0) - 1900);
    fields.tm_mon = int(month - 1);
    fields.tm_mday = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    fields.tm_hour = int(secondOfDay / 3600);
    fields.tm_min = int(secondOfDay / 60 % 60);
    fields.tm_sec = int(secondOfDay % 60);
    return fields;
}

void WriteText(int fd, const char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

// Writes the report: the reason, the thread and a backtrace. Safe in a
// signal handler. Answers false when no file could be written.
bool WriteReport(const char* reason, PathText& path)
{
    if (g_tempFolder[0] == '\0')
        return false;
    path.Append(g_tempFolder);
    path.Append("/");
    AppendDumpName(path, g_buildNumber, BreakDownTime(static_cast<long long>(std::time(nullptr)) + g_utcOffsetSeconds));
    if (!path.Complete())
        return false;
    const int fd = ::open(path.Text(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // A thread the program did not start still has the name the system keeps.
    char systemName[17] = {};
    const char* name = GetCrashReportThreadName();
    if (name[0] == '\0' && ::prctl(PR_GET_NAME, systemName) == 0)
        name = systemName;
    LineText thread;
    thread.Append("thread \"");
    thread.Append(name);
    thread.Append("\" (id ");
    thread.AppendNumber(static_cast<unsigned long>(::gettid()));
    thread.Append(")\n");
    WriteText(fd, "Kelvora crash report\n");
    WriteText(fd, reason);
    WriteText(fd, "\n");
    WriteText(fd, thread.Text());
    WriteText(fd, "\nBacktrace:\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
    ::close(fd);
    return true;
}

void OnFatalSignal(int signal)
{
    // The first thread to crash writes the report and ends the process; any
    // other waits for that. A fault inside the handler finds its signal
    // blocked and ends the process at once.
    static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
    if (reporting.test_and_set()) {
        for (;;)
            ::pause();
    }
    LineText reason;
    reason.Append("fatal signal ");
    reason.AppendNumber(static_cast<unsigned long>(signal));
    reason.Append(" (");
    reason.Append(SignalName(signal));
    reason.Append(")");
    PathText path;
    if (WriteReport(reason.Text(), path)) {
        // No window can be shown safely from here: the message goes to the terminal.
        WriteText(2, "Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n");
        WriteText(2, path.Text());
        WriteText(2, "\n");
    }
    ::_exit(1);
}

void RestoreDefaultHandlers()
{
    for (int signal : kFatalSignals)
        std::signal(signal, SIG_DFL);
}

void OnTerminate()
{
    RestoreDefaultHandlers();
    std::filesystem::path path = WriteCrashDump("unhandled exception");
    if (!path.empty()) {
        std::wstring message = MakeCrashMessage(path);
        if (plat::IsUiThread())
            plat::MessageBox(nullptr, message, L" ", plat::MB_OK | plat::MB_ICONERROR);
        else
            std::fprintf(stderr, "%ls\n", message.c_str());
    }
    ::_exit(1);
}

} // namespace

std::filesystem::path MakeCrashDumpPath(const std::filesystem::path& tempFolder, UINT buildNumber,
                                        const std::tm& localTime)
{
    PathText name;
    AppendDumpName(name, buildNumber, localTime);
    return tempFolder / name.Text();
}

std::wstring MakeCrashMessage(const std::filesystem::path& dumpPath)
{
    return L"Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n" +
           dumpPath.wstring();
}

void InstallCrashHandler(UINT buildNumber)
{
    PrepareThreadForCrashReport("UI");
    g_buildNumber = buildNumber;
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error || folder.size() >= sizeof g_tempFolder)
        folder = "/tmp";
    std::snprintf(g_tempFolder, sizeof g_tempFolder, "%s", folder.c_str());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    g_utcOffsetSeconds = localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
    // The first backtrace loads the unwinder; a crashing process must not.
    void* frame = nullptr;
    backtrace(&frame, 1);

    // On the thread's alternate stack, so that a stack overflow is reported
    // too; every fatal signal is blocked while one is being reported.
    struct sigaction action{};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

std::filesystem::path WriteCrashDump(const char* reason)
{
    PathText path;
    if (!WriteReport(reason, path))
        return {};
    return path.Text();
}
