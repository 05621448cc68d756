// The graph's row jobs against the UI thread: a time offset changed while
// they run, a signal whose blocks cannot be read, rows scrolled while they are
// drawn. Run under ./dev tsan as well as in the Debug suites.

#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "PumpUntil.h"
#include "core/LogCapture.h"

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/Signal.h"
#include "dm/Trace.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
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
    // While set, a step waits before it runs (two seconds at most, so that a
    // pause of the worker cannot wait on it for good): the test then knows
    // that rows are still being drawn, however busy the machine is.
    std::atomic<bool> holdSteps{false};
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
        for (int waited = 0; holdSteps && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

class VisGraphThreadingTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    // Signals of the trace the test opens.
    virtual std::size_t SignalCount() const { return 2; }

    void SetUp() override
    {
        ScratchFolder::SetUp();
        // Ramps over 200 s, longer than the plot shows at the initial scale.
        std::vector<std::vector<std::int64_t>> signals(SignalCount());
        for (auto& stamps : signals)
            for (std::int64_t i = 0; i <= 2000; ++i)
                stamps.push_back(kStart + i * 100 * kMs);
        const std::filesystem::path path = Path("threads.kvtrace");
        // An imported source: its signals' offsets may be edited.
        WriteTrace(path, {{L"bench", signals, L"MDF4 import"}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), SignalCount());
    }

    void TearDown() override
    {
        if (graph.IsCreated())
            graph.DestroyWindow();
    }

    void CreateGraph()
    {
        if (!graph.IsCreated()) {
            EXPECT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1000, 400}, plat::WS_POPUP));
        }
    }

    // Paints the picture and waits until its rows are drawn.
    plat::Bitmap Finish()
    {
        plat::Bitmap shot;
        EXPECT_TRUE(graph.PrintClient(shot));
        EXPECT_TRUE(PumpUntil([&] { return graph.finished.load() == graph.queued.load(); }));
        EXPECT_TRUE(graph.PrintClient(shot));
        return shot;
    }

    // Paints a fresh picture and waits until its rows are drawn.
    plat::Bitmap Render()
    {
        CreateGraph();
        graph.InvalidateAll();
        return Finish();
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

TEST_F(VisGraphThreadingTest, UnreadableBlocksLeaveTheRowBlankAndAreLoggedAndReportedOnce)
{
    const LogCapture log(1);
    CSignal* damaged = document->GetSignals()[1];
    const std::wstring name = damaged->GetName();
    // Every index entry of the signal points at a block the file does not have.
    DM::BlockManager& blocks = document->GetTraceFile().GetTrace()->GetBlockManager();
    DM::Block* index = nullptr;
    ASSERT_EQ(blocks.AccessBlock(damaged->GetStoredSignal()->GetIndexBlockId(), index, DM::AccessMode::Exclusive), 0u);
    const std::uint32_t entries = index->GetLength() / DM::IndexEntry::Size;
    ASSERT_GT(entries, 0u);
    for (std::uint32_t i = 0; i < entries; ++i)
        DM::StoreLE32(index->GetData() + i * DM::IndexEntry::Size + DM::IndexEntry::DataBlockIdOffset, 0x7FFFFFF0u);
    blocks.ReleaseBlock(index, DM::AccessMode::Exclusive, true);

    // The value-range scan on the UI thread may meet the damage before the
    // row jobs: their reads are then refused while its failure waits to be
    // reported. Either way the failure is reported, and the rows are drawn
    // again with reads allowed.
    CreateGraph();
    graph.InvalidateAll();
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    ASSERT_TRUE(PumpUntil([&] { return boxes.shown.size() == 1; }));
    const auto unreadable = [&] {
        return std::count_if(graph.failures.begin(), graph.failures.end(),
                             [](const CVisWnd::JobFailure& f) { return f.code == DM::Result::NoSuchBlock; });
    };
    shot = Finish();
    ASSERT_TRUE(PumpUntil([&] { return unreadable() > 0; }));
    // A repaint that fails the same way adds nothing.
    shot = Render();
    const RECT blank = PlotOf(1);
    EXPECT_EQ(CountInk(shot, RECT{blank.left + 1, blank.top + 1, blank.right, blank.bottom - 1}), 0);
    const RECT sound = PlotOf(0);
    EXPECT_GT(CountInk(shot, RECT{sound.left, sound.top, sound.left + 20, sound.bottom}), 0);
    EXPECT_GT(CountInk(shot, RECT{sound.right - 20, sound.top, sound.right, sound.bottom}), 0);

    for (const CVisWnd::JobFailure& failure : graph.failures) {
        ASSERT_EQ(failure.kind, CVisWnd::JobFailureKind::BlockRead);
        if (failure.code != DM::Result::EarlierError) {
            EXPECT_EQ(failure.subject, name) << "only the damaged signal's reads are its failures";
            EXPECT_EQ(failure.code, DM::Result::NoSuchBlock);
        }
    }

    int lines = 0;
    const std::string narrow(name.begin(), name.end());
    for (const std::string& message : log.Messages())
        lines += message.find(narrow) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << "one line per signal";
    EXPECT_EQ(document->GetBlockReadErrorCount(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the storage error is reported once";
    EXPECT_NE(boxes.shown[0].text.find(L"repaired"), std::wstring::npos);
    EXPECT_NE(boxes.shown[0].text.find(std::to_wstring(DM::Result::NoSuchBlock)), std::wstring::npos);
}

// Enough rows that the graph scrolls them.
class VisGraphScrollTest : public VisGraphThreadingTest {
protected:
    std::size_t SignalCount() const override { return 14; }

    // Pixels of the plot area that differ between the two pictures.
    int PlotDifference(const plat::Bitmap& a, const plat::Bitmap& b)
    {
        const int left = graph.Layout.GetPlotLeft();
        int differ = 0;
        for (int y = 0; y < graph.Layout.RowAreaHeight; ++y)
            for (int x = left; x < left + graph.Layout.PlotWidth; ++x)
                differ += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
        return differ;
    }
};

TEST_F(VisGraphScrollTest, RowsScrolledWhileTheirJobsRunAreDrawnWholeInTheFinalPicture)
{
    Render();
    ASSERT_TRUE(graph.Layout.RowScrollShown);
    const POINT overPlot{graph.Layout.GetPlotLeft() + 50, graph.Layout.RowAreaHeight / 2};

    // Three notches, each while the rows of the last position are still
    // being drawn step by step.
    graph.stepDelayMs = 2;
    for (int notch = 0; notch < 3; ++notch) {
        graph.holdSteps = true;
        graph.InvalidateAll();
        plat::Bitmap partial;
        ASSERT_TRUE(graph.PrintClient(partial));
        ASSERT_TRUE(PumpUntil([&] { return graph.steps.load() > 0; }));
        ASSERT_LT(graph.finished.load(), graph.queued.load()) << "the scroll comes while rows are drawn";
        graph.holdSteps = false;
        plat::SimulateWheel(graph, overPlot, -120);
    }
    ASSERT_EQ(graph.Layout.RowScrollPos, 3 * plat::GetWheelScrollLines() * CVisGraph::RowLineStep);
    const plat::Bitmap scrolled = Finish();
    EXPECT_TRUE(graph.failures.empty());

    graph.stepDelayMs = 0;
    const plat::Bitmap atRest = Render();
    EXPECT_EQ(PlotDifference(scrolled, atRest), 0) << "every visible row drawn whole, also the one cut at the top";
}

} // namespace
