#pragma once
// The graph window of the benchmarks that redraw it: a graph that notes how
// far its background drawing got and when the partial-picture timer first
// put the back buffer on screen, and one timed redraw of it.

#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <memory>

#include <time.h>

namespace graphbench {

using Clock = std::chrono::steady_clock;

// The graph, noting how far its background drawing got and when the partial
// picture timer first put the back buffer on screen.
class TimedGraph : public CVisGraph {
public:
    using CVisGraph::CVisGraph;

    std::atomic<int> queued{0};
    std::atomic<int> finished{0};
    Clock::time_point firstPartial{};
    int finishedAtFirstPartial = -1;

    void Arm()
    {
        m_timerFired = false;
        firstPartial = {};
        finishedAtFirstPartial = -1;
    }
    bool Drained() const { return queued > 0 && finished == queued; }

protected:
    void QueueJobs() override
    {
        CVisGraph::QueueJobs();
        finished = 0;
        queued = static_cast<int>(GetQueuedJobCount());
    }
    void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead) override
    {
        CVisGraph::RunJob(dc, job, atHead);
        if (!job)
            ++finished;
    }
    void OnTimer(UINT id) override
    {
        if (id == kPartialPictureTimer)
            m_timerFired = true;
        CVisGraph::OnTimer(id);
    }
    void OnPaint(plat::DC& dc) override
    {
        CVisGraph::OnPaint(dc);
        if (m_timerFired && finishedAtFirstPartial < 0) {
            firstPartial = Clock::now();
            finishedAtFirstPartial = finished;
        }
    }

private:
    bool m_timerFired = false;
};

// Processor time of the whole process (every thread), in seconds.
inline double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Redraw {
    double seconds = 0;
    // Processor time of every thread meanwhile: the worker's drawing, the
    // paints and the waiting loop's own wake-ups.
    double processSeconds = 0;
    double firstPartialMs = -1;
    int rows = 0;
    int rowsAtFirstPartial = -1;
};

// One redraw from an invalid picture until every row job has finished and
// the final picture is on screen.
inline bool RunRedraw(TimedGraph& graph, Redraw& result)
{
    graph.Arm();
    const double processStart = ProcessSeconds();
    const Clock::time_point start = Clock::now();
    graph.InvalidateAll();
    // The paint rebuilds the picture's frame at once and queues the rows.
    // It is the window's own paint, as on screen, so that no picture is
    // held for the measurement alone.
    graph.UpdateWindow();
    if (!graph.IsPictureValid())
        return false;
    const Clock::time_point deadline = start + std::chrono::seconds(120);
    while (!graph.Drained()) {
        if (Clock::now() > deadline)
            return false;
        // Woken by the worker's messages and the picture timer, as the
        // window's own message loop would be; the bound only keeps a
        // missed wake-up from stalling the measurement.
        plat::PumpMessagesWaiting(1);
    }
    // The worker's last invalidation reaches the screen.
    plat::PumpMessages();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.processSeconds = ProcessSeconds() - processStart;
    result.rows = graph.queued;
    if (graph.finishedAtFirstPartial >= 0) {
        result.firstPartialMs = std::chrono::duration<double, std::milli>(graph.firstPartial - start).count();
        result.rowsAtFirstPartial = graph.finishedAtFirstPartial;
    }
    return true;
}

} // namespace graphbench
