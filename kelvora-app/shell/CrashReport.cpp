#include "kelvora-app/shell/CrashReport.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

UINT g_buildNumber = 0;
// Worked out at installation: a crashing process should not allocate.
char g_tempFolder[4096] = {};

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

// The report path into the buffer; false when it does not fit.
bool FormatDumpPath(char* buffer, size_t size)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[128] = {};
    if (localtime_r(&now, &local) == nullptr || std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0)
        stamp[0] = '\0';
    int n = std::snprintf(buffer, size, "%s/Kelvora_%u_%s.dmp", g_tempFolder, g_buildNumber & 0xFFFFu, stamp);
    return n > 0 && size_t(n) < size;
}

void RestoreDefaultHandlers()
{
    for (int signal : kFatalSignals)
        std::signal(signal, SIG_DFL);
}

void OnFatalSignal(int signal)
{
    RestoreDefaultHandlers();
    char reason[64];
    std::snprintf(reason, sizeof reason, "fatal signal %d", signal);
    char path[4300];
    if (FormatDumpPath(path, sizeof path)) {
        int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            WriteText(fd, "Kelvora crash report\n");
            WriteText(fd, reason);
            WriteText(fd, "\n\nBacktrace:\n");
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
            ::close(fd);
            // No window can be shown safely from here: the message goes to the terminal.
            WriteText(2, "Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n");
            WriteText(2, path);
            WriteText(2, "\n");
        }
    }
    ::_exit(1);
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
    char stamp[128] = {};
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &localTime) == 0)
        stamp[0] = '\0';
    char name[200];
    std::snprintf(name, sizeof name, "Kelvora_%u_%s.dmp", buildNumber & 0xFFFFu, stamp);
    return tempFolder / name;
}

std::wstring MakeCrashMessage(const std::filesystem::path& dumpPath)
{
    return L"Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n" +
           dumpPath.wstring();
}

void InstallCrashHandler(UINT buildNumber)
{
    g_buildNumber = buildNumber;
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error || folder.size() >= sizeof g_tempFolder)
        folder = "/tmp";
    std::snprintf(g_tempFolder, sizeof g_tempFolder, "%s", folder.c_str());
    for (int signal : kFatalSignals)
        std::signal(signal, OnFatalSignal);
    std::set_terminate(OnTerminate);
}

std::filesystem::path WriteCrashDump(const char* reason)
{
    if (g_tempFolder[0] == '\0')
        return {};
    char path[4300];
    if (!FormatDumpPath(path, sizeof path))
        return {};
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return {};
    std::fprintf(file, "Kelvora crash report\n%s\n\nBacktrace:\n", reason);
    std::fflush(file);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), fileno(file));
    std::fclose(file);
    return path;
}
