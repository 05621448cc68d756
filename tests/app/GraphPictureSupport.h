#pragma once
// What the application tests look for in a graph's picture: a finished
// picture, and the columns where a signal's curve shows.

#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"

#include <chrono>
#include <cstdlib>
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

inline bool Near(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 48; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

// Columns of the band [top, bottom) between left and right where the colour
// shows without filling the whole height: a curve, not a flag's vertical line.
inline int CurveColumns(const plat::Bitmap& picture, COLORREF colour, int left, int right, int top, int bottom)
{
    int columns = 0;
    for (int x = left; x < right; ++x) {
        int hits = 0;
        for (int y = top; y < bottom; ++y)
            hits += Near(picture.GetPixel(x, y), colour) ? 1 : 0;
        if (hits > 0 && hits < (bottom - top) * 4 / 5)
            ++columns;
    }
    return columns;
}

} // namespace app_test
