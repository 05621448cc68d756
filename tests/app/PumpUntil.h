#pragma once
// Runs the UI thread's messages until the condition holds; false when the
// time is up first (a failing test then ends instead of hanging).

#include "platform/MessageLoop.h"

#include <chrono>
#include <functional>
#include <thread>

namespace app_test {

inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20),
                      std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        plat::PumpMessages();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// Runs the UI thread's messages for a while: time for timers and queued work
// to run.
inline void PumpFor(std::chrono::milliseconds span)
{
    PumpUntil([] { return false; }, span);
}

} // namespace app_test
