#include "core/ThreadCrashGuard.h"

#include <algorithm>
#include <csignal>
#include <cstddef>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The handler formats a few lines and walks the stack: far less than this.
constexpr std::size_t kMinimumStackBytes = 64 * 1024;

class AlternateSignalStack {
public:
    AlternateSignalStack() = default;
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;
    ~AlternateSignalStack() { Release(); }

    void Install()
    {
        if (m_mapping != nullptr)
            return;
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t wanted = std::max<std::size_t>(kMinimumStackBytes, SIGSTKSZ);
        const std::size_t size = (wanted + page - 1) / page * page;
        // One page more below the stack, left inaccessible: a handler that
        // overruns the stack faults instead of writing over other memory.
        void* mapping = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                               -1, 0);
        if (mapping == MAP_FAILED)
            return;
        ::mprotect(mapping, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = size;
        if (::sigaltstack(&stack, &m_previous) != 0) {
            ::munmap(mapping, size + page);
            return;
        }
        m_mapping = mapping;
        m_mappedBytes = size + page;
        m_stack = stack.ss_sp;
    }

private:
    void Release()
    {
        if (m_mapping == nullptr)
            return;
        // The thread gets back the stack it had before (a sanitizer runtime
        // frees its own when the thread ends), or none.
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_stack) {
            stack_t previous = m_previous;
            previous.ss_flags = (previous.ss_flags & SS_DISABLE) != 0 ? SS_DISABLE : 0;
            ::sigaltstack(&previous, nullptr);
        }
        ::munmap(m_mapping, m_mappedBytes);
        m_mapping = nullptr;
    }

    void* m_mapping = nullptr;
    std::size_t m_mappedBytes = 0;
    void* m_stack = nullptr;
    stack_t m_previous{};
};

thread_local AlternateSignalStack t_signalStack;
// Plain storage: the handler reads it without running any initialiser.
thread_local char t_threadName[64] = {};

} // namespace

void PrepareThreadForCrashReport(const char* name)
{
    t_signalStack.Install();
    SetCrashReportThreadName(name);
}

void SetCrashReportThreadName(const char* name)
{
    std::size_t length = 0;
    for (; name != nullptr && name[length] != '\0' && length + 1 < sizeof t_threadName; ++length)
        t_threadName[length] = name[length];
    t_threadName[length] = '\0';
}

const char* GetCrashReportThreadName()
{
    return t_threadName;
}
