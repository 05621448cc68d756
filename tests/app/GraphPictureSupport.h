#pragma once
// The application tests wait for a graph's picture before they look at it.

#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/MessageLoop.h"

#include <chrono>
#include <thread>

namespace app_test {

// Pumps messages until the graph's picture is built and its job queue drained.
inline bool WaitForFinishedPicture(CVisGraph& graph)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        plat::PumpMessages();
        // The queue may only be looked at while the worker is parked.
        graph.PauseWorker();
        const bool drained = graph.IsPictureValid() && graph.GetQueuedJobCount() == 0;
        graph.StartWorker();
        if (drained) {
            // The drained worker's last invalidation reaches the screen.
            plat::PumpMessages();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace app_test
