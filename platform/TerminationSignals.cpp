#include "platform/TerminationSignals.h"

#include "platform/MessageLoop.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace plat {

const int TerminationSignals::Caught[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

// The write end of the pipe the handler reports through; -1 while no object lives.
volatile sig_atomic_t g_writeEnd = -1;
// When the first request arrived, in nanoseconds of the monotonic clock; 0 before.
std::atomic<std::int64_t> g_firstRequest{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read and written in a signal handler");

// How long hang-ups still belong to the first request.
constexpr std::int64_t kHangUpEchoNanoseconds = 500'000'000;

std::int64_t MonotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Never 0, which stands for "no request yet".
    return std::max<std::int64_t>(1, std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
}

// The signal's default action, now: the handler steps aside and the signal
// is sent again, unblocked, to this thread.
[[noreturn]] void EndAtOnce(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    ::raise(signal);
    // Every caught signal ends the process by default; this is never reached.
    ::_exit(128 + signal);
}

// Only async-signal-safe calls: a second request ends the process, a first
// writes one byte naming the signal into the pipe. A full pipe already holds
// requests enough.
void OnSignal(int signal)
{
    const int saved = errno;
    const std::int64_t now = MonotonicNanoseconds();
    std::int64_t first = 0;
    if (!g_firstRequest.compare_exchange_strong(first, now) &&
        (signal != SIGHUP || now - first >= kHangUpEchoNanoseconds))
        EndAtOnce(signal);
    // At once, so that no box that comes up before the request is read
    // waits for a click.
    SetEndingUnattended(true);
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

struct TerminationSignals::Impl {
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(Caught)] {};
    std::function<void(int)> onSignal;
};

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) : m_impl(std::make_unique<Impl>())
{
    assert(IsUiThread() && g_writeEnd == -1);
    m_impl->onSignal = std::move(onSignal);
    if (::pipe2(m_impl->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Impl* impl = m_impl.get();
    impl->notifier = std::make_unique<QSocketNotifier>(impl->pipe[0], QSocketNotifier::Read);
    QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, [impl] {
        unsigned char received[16];
        ssize_t count = 0;
        while ((count = ::read(impl->pipe[0], received, sizeof received)) > 0)
            for (ssize_t i = 0; i < count; ++i)
                if (impl->onSignal)
                    impl->onSignal(received[i]);
    });
    g_firstRequest = 0;
    SetEndingUnattended(false);
    g_writeEnd = impl->pipe[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &action, &impl->previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_impl->pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &m_impl->previous[i], nullptr);
    g_writeEnd = -1;
    SetEndingUnattended(false);
    m_impl->notifier.reset();
    ::close(m_impl->pipe[0]);
    ::close(m_impl->pipe[1]);
}

} // namespace plat
