#include "platform/MessageLoop.h"
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Delivers the UI thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void MarkerHandler(int) {}

// A log-out (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) reach
// the program as a call on the UI thread from its message loop, not from
// the signal handler; the handlers of before come back afterwards.
TEST(TerminationSignals, EachSignalBecomesACallOnTheUiThread)
{
    plat::InitUi();
    for (int signal : plat::TerminationSignals::Caught)
        std::signal(signal, MarkerHandler);
    {
        std::vector<int> received;
        const plat::TerminationSignals watch([&](int signal) { received.push_back(signal); });
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            received.clear();
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(received.empty()) << "not inside the handler: " << signal;
            ASSERT_TRUE(PumpUntil([&] { return !received.empty(); })) << signal;
            EXPECT_EQ(received, std::vector<int>{signal});
        }
    }
    for (int signal : plat::TerminationSignals::Caught) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, &MarkerHandler) << signal;
        std::signal(signal, SIG_DFL);
    }
}

} // namespace
