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
// the signal handler; the handlers of before come back afterwards. A
// hang-up that follows at once belongs to the same request and only adds a
// call. (A later second request ends the process: the shell tests show that
// in a process of its own.)
TEST(TerminationSignals, EachSignalBecomesACallOnTheUiThread)
{
    plat::InitUi();
    for (int signal : plat::TerminationSignals::Caught)
        std::signal(signal, MarkerHandler);
    const std::vector<std::vector<int>> requests = {
        {SIGTERM}, {SIGINT}, {SIGHUP}, {SIGTERM, SIGHUP}, {SIGHUP, SIGHUP}, {SIGINT, SIGHUP, SIGHUP}};
    for (const std::vector<int>& raised : requests) {
        std::vector<int> received;
        const plat::TerminationSignals watch([&](int signal) { received.push_back(signal); });
        for (int signal : raised)
            ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(received.empty()) << "not inside the handler: " << raised.front();
        ASSERT_TRUE(PumpUntil([&] { return received.size() == raised.size(); })) << raised.front();
        EXPECT_EQ(received, raised);
    }
    for (int signal : plat::TerminationSignals::Caught) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, &MarkerHandler) << signal;
        std::signal(signal, SIG_DFL);
    }
}

} // namespace
