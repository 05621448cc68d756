// The graph's row jobs against the UI thread: a time offset changed while
// they run. Run under ./dev tsan as well as in the Debug suites.

#include "DocumentTestSupport.h"
#include "PumpUntil.h"

#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "ui/gfx/GraphEx.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace app_test;

namespace {

// 2026-01-15 08:00:00 UTC.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;

// The graph with steps that can be slowed down, counting finished rows and
// keeping the failures that reached the UI thread.
class SteppedGraph : public CVisGraph {
public:
    using CVisGraph::CVisGraph;
    std::atomic<int> queued{0};
    std::atomic<int> finished{0};
    std::atomic<int> steps{0};
    std::atomic<int> stepDelayMs{0};
    std::vector<JobFailure> failures;

protected:
    void QueueJobs() override
    {
        CVisGraph::QueueJobs();
        queued = static_cast<int>(GetQueuedJobCount());
        finished = 0;
        steps = 0;
    }
    void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead) override
    {
        ++steps;
        if (stepDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(stepDelayMs.load()));
        CVisGraph::RunJob(dc, job, atHead);
        if (!job)
            ++finished;
    }
    void OnJobFailed(const JobFailure& failure) override
    {
        failures.push_back(failure);
        CVisGraph::OnJobFailed(failure);
    }
};

class VisGraphThreadingTest : public ScratchFolder {
protected:
    static void SetUpTestSuite()
    {
        plat::InitUi();
        GraphEx_Init();
    }
    static void TearDownTestSuite() { GraphEx_Exit(); }

    void SetUp() override
    {
        ScratchFolder::SetUp();
        // Two ramps over 200 s, longer than the plot shows at the initial scale.
        std::vector<std::vector<std::int64_t>> signals(2);
        for (auto& stamps : signals)
            for (std::int64_t i = 0; i <= 2000; ++i)
                stamps.push_back(kStart + i * 100 * kMs);
        const std::filesystem::path path = Path("threads.kvtrace");
        // An imported source: its signals' offsets may be edited.
        WriteTrace(path, {{L"bench", signals, L"MDF4 import"}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), 2u);
    }

    void TearDown() override
    {
        if (graph.IsCreated())
            graph.DestroyWindow();
    }

    // Paints a fresh picture and waits until its rows are drawn.
    plat::Bitmap Render()
    {
        if (!graph.IsCreated()) {
            EXPECT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1000, 400}, plat::WS_POPUP));
        }
        graph.InvalidateAll();
        plat::Bitmap shot;
        EXPECT_TRUE(graph.PrintClient(shot));
        EXPECT_TRUE(PumpUntil([&] { return graph.finished.load() == graph.queued.load(); }));
        EXPECT_TRUE(graph.PrintClient(shot));
        return shot;
    }

    // The plot area of the signal's row.
    RECT PlotOf(int index)
    {
        RECT plot{};
        graph.MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
            if (row.Index == index)
                plot = RECT{graph.Layout.GetPlotLeft(), row.LineTop, graph.Layout.GetPlotLeft() + graph.Layout.PlotWidth,
                            row.LineBottom};
            return true;
        });
        return plot;
    }

    static int CountInk(const plat::Bitmap& shot, const RECT& rect)
    {
        const COLORREF paper = plat::GetSysColor(COLOR_WINDOW);
        int ink = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                ink += shot.GetPixel(x, y) != paper ? 1 : 0;
        return ink;
    }

    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    SteppedGraph graph{document.document.get()};
};

TEST_F(VisGraphThreadingTest, OffsetChangedWhileRowJobsRunMovesTheCurveAtTheNextPicture)
{
    plat::Bitmap shot = Render();
    RECT plot = PlotOf(0);
    ASSERT_GT(plot.right - plot.left, 400);
    const int middle = (plot.left + plot.right) / 2;
    ASSERT_GT(CountInk(shot, RECT{plot.left, plot.top, middle - 10, plot.bottom}), 0) << "the ramp starts at the left";
    CSignal* signal = document->GetSignals()[0];
    ASSERT_FALSE(signal->IsTimeOffsetReadOnly());
    const auto shift = static_cast<std::int64_t>((middle - plot.left) / graph.Time.TimeScale);

    // The UI thread changes the offset again and again while the row jobs
    // step through the blocks; each job keeps the offset it was made with.
    graph.stepDelayMs = 1;
    graph.InvalidateAll();
    ASSERT_TRUE(graph.PrintClient(shot));
    int changes = 0;
    ASSERT_TRUE(PumpUntil([&] {
        signal->SetTimeOffset(++changes % 2 != 0 ? shift / 2 : 0);
        return graph.finished.load() == graph.queued.load();
    }));
    EXPECT_GT(graph.steps.load(), graph.queued.load()) << "the rows took more than one step each";
    EXPECT_GT(changes, 1);
    EXPECT_TRUE(graph.failures.empty());

    graph.stepDelayMs = 0;
    signal->SetTimeOffset(shift);
    shot = Render();
    plot = PlotOf(0);
    const int curveStart = plot.left + static_cast<int>((kStart + shift - graph.Time.VisibleStart) * graph.Time.TimeScale);
    ASSERT_GT(curveStart - 10, plot.left);
    EXPECT_EQ(CountInk(shot, RECT{plot.left, plot.top, curveStart - 10, plot.bottom}), 0)
        << "nothing before the shifted start";
    EXPECT_GT(CountInk(shot, RECT{curveStart + 10, plot.top, plot.right, plot.bottom}), 0);
    const RECT other = PlotOf(1);
    EXPECT_GT(CountInk(shot, RECT{other.left, other.top, curveStart - 10, other.bottom}), 0)
        << "the other signal keeps its place";
}

} // namespace
