/*
 * Maps the program's thread priority levels onto per-thread nice values and back, and names
 * threads for the system and for the crash report. With PRIO_PROCESS, Linux takes a thread id as
 * naming that single thread, so priorities can differ per thread.
 */
#include "core/ThreadControl.h"

#include "core/ThreadCrashGuard.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

int NiceFor(int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE)
        return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    // Example: HIGHEST (2) gives nice -10, and LOWEST (-2) gives nice 10.
    return -5 * priority;
}

int PriorityFor(int nice)
{
    if (nice >= 19)
        return THREAD_PRIORITY_IDLE;
    if (nice <= -20)
        return THREAD_PRIORITY_TIME_CRITICAL;
    // The nearest level, rounding half away from zero.
    const int level = nice <= 0 ? (-nice + 2) / 5 : -((nice + 2) / 5);
    return level < THREAD_PRIORITY_LOWEST ? THREAD_PRIORITY_LOWEST
        : level > THREAD_PRIORITY_HIGHEST ? THREAD_PRIORITY_HIGHEST
                                          : level;
}

} // namespace

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}

bool SetThreadPriority(DWORD threadId, int priority)
{
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceFor(priority)) == 0;
}

int GetThreadPriority(DWORD threadId)
{
    // getpriority can rightly answer -1, so only errno tells a failure apart, and a failure reads
    // as normal priority.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    return errno != 0 ? THREAD_PRIORITY_NORMAL : PriorityFor(nice);
}

void SetThreadName(DWORD threadId, const char* name)
{
    if (name == nullptr)
        return;
    if (threadId == GetCurrentThreadId())
        SetCrashReportThreadName(name);
    // The crash-report name keeps up to 63 bytes; only the system's copy is cut to 15.
    std::string shortName(name, strnlen(name, 15));
    std::ofstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    if (comm)
        comm << shortName;
}

bool ExcludeFirstCpu(cpu_set_t& cpus)
{
    if (!CPU_ISSET(0, &cpus) || CPU_COUNT(&cpus) == 1)
        return false;
    CPU_CLR(0, &cpus);
    return true;
}
