#include "platform/TerminationSignals.h"

#include "platform/MessageLoop.h"

#include <QSocketNotifier>

#include <cassert>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

const int TerminationSignals::Caught[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

// The write end of the pipe the handler reports through; -1 while no object lives.
volatile sig_atomic_t g_writeEnd = -1;

// Only async-signal-safe calls: one byte naming the signal into the pipe.
// A full pipe already holds requests enough.
void OnSignal(int signal)
{
    const int saved = errno;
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
    m_impl->notifier.reset();
    ::close(m_impl->pipe[0]);
    ::close(m_impl->pipe[1]);
}

} // namespace plat
