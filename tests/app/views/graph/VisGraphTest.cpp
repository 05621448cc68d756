/*
 * Exercises the graph window end to end over a trace with three ramp signals that the fixture
 * writes and opens. CountingGraph overrides the job hooks so tests can see how many row jobs a
 * paint queued, how many the worker finished and which signals they drew. Render creates the
 * window and prints its client area once to start the jobs. It then pumps messages until the
 * finished count equals the queued count and prints again to get the final picture. Tests inspect
 * those pixels, the layout fields and the scroller state to check rows, overlays, row scrolling,
 * range buttons, stored settings, and mouse and keyboard handling.
 */
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"

#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/graph/CVisGraphJob.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "platform/Bitmap.h"
#include "platform/GdiConstants.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "signals/PresentationSettings.h"
#include "PumpUntil.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include "TestPaths.h"

using namespace app_test;

namespace {

// 2026-01-15 08:00:00 UTC.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
// One millisecond in the nanosecond units every time value here uses.
constexpr std::int64_t kMs = 1'000'000;

// The graph, counting the row jobs it queues and the ones its worker finished.
class CountingGraph : public CVisGraph {
public:
    using CVisGraph::CVisGraph;
    // Written on the UI side when jobs are queued and on the worker as each job ends; being atomic
    // lets the pump predicate compare the two from the test thread.
    std::atomic<int> queued{0};
    std::atomic<int> finished{0};

protected:
    void QueueJobs() override
    {
        CVisGraph::QueueJobs();
        // Taken right after the base class filled its queue, and finished is reset, so each new
        // paint is counted from zero rather than added to an earlier one.
        queued = static_cast<int>(GetQueuedJobCount());
        finished = 0;
    }
    void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead) override
    {
        // The signal is read before the base call because the job pointer is emptied once the job
        // completes; after that, job.get() would give nothing to ask.
        CSignal* signal = static_cast<CVisGraphJob*>(job.get())->GetSignal();
        CVisGraph::RunJob(dc, job, atHead);
        // An empty pointer marks a completed job; a job still held needs more steps and is neither
        // recorded nor counted.
        if (!job) {
            std::lock_guard<std::mutex> lock(mutex);
            drawn.push_back(signal);
            ++finished;
        }
    }

public:
    std::vector<CSignal*> Drawn()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Answers a copy made under the lock, so the caller can iterate it while the worker keeps
        // appending.
        return drawn;
    }
    void ClearDrawn()
    {
        std::lock_guard<std::mutex> lock(mutex);
        drawn.clear();
    }

private:
    std::mutex mutex;
    std::vector<CSignal*> drawn;
};

class VisGraphTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override
    {
        // The scratch folder must be set up first, because Path places the trace inside it.
        ScratchFolder::SetUp();
        // Three ramps of different density over the same 200 s, longer than
        // the plot shows at the initial scale.
        std::vector<std::vector<std::int64_t>> signals(3);
        // Signal s gets 1000·(s+1)+1 samples ending exactly 200 s after kStart: s=0 has 1001
        // samples 200 ms apart, and s=2 has 3001 samples whose times come from integer division of
        // i·200 s by 3000.
        for (std::size_t s = 0; s < signals.size(); ++s)
            for (std::int64_t i = 0; i <= 1000 * std::int64_t(s + 1); ++i)
                signals[s].push_back(kStart + i * 200000 * kMs / (1000 * std::int64_t(s + 1)));
        path = Path("graph.kvtrace");
        WriteTrace(path, {{L"bench", signals}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), 3u);
    }

    void TearDown() override
    {
        // Some tests never create this window, and others destroy it themselves, so it is
        // destroyed only when it still exists.
        if (graph.IsCreated())
            graph.DestroyWindow();
    }

    // Creates the window, paints until its rows are all drawn and answers
    // the final picture with the overlay.
    plat::Bitmap Render(int height = 700)
    {
        // The window is 1200 px wide and as tall as the caller asks; tests with tall rows pass a
        // small height to force the row scroll bar.
        EXPECT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, height}, plat::WS_POPUP));
        plat::Bitmap shot;
        // The first print paints and so queues the row jobs; the picture it returns is not used.
        EXPECT_TRUE(graph.PrintClient(shot));
        EXPECT_GT(graph.queued.load(), 0);
        // Waits for the worker to finish every queued row; a count that never matches makes
        // PumpUntil fail.
        EXPECT_TRUE(PumpUntil([&] { return graph.finished.load() == graph.queued.load(); }));
        // The second print paints again with the rows now complete, giving the picture the tests
        // inspect.
        EXPECT_TRUE(graph.PrintClient(shot));
        return shot;
    }

    void Save(const plat::Bitmap& shot, const char* name) const
    {
        shot.SaveAsPng(kvtest::PicturePath(std::string(name) + ".png"));
    }

    // Counts pixels that differ from the paper colour in the half-open rectangle: rows
    // top..bottom-1 and columns left..right-1.
    static int CountInk(const plat::Bitmap& shot, const RECT& rect, COLORREF paper)
    {
        int ink = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                ink += shot.GetPixel(x, y) != paper ? 1 : 0;
        return ink;
    }

    TestHost host;
    MessageBoxes boxes;
    std::filesystem::path path;
    OpenDocument document;
    // Members are built in declaration order, so document is already open-ready when the graph
    // takes its raw document pointer.
    CountingGraph graph{document.document.get()};
};

TEST_F(VisGraphTest, EveryVisibleRowGetsItsCurveNameAndAxisAndTheTimeAxisIsDrawn)
{
    const plat::Bitmap shot = Render();
    Save(shot, "vis_graph");
    const COLORREF paper = plat::GetSysColor(COLOR_WINDOW);
    const CVisGraphLayout& layout = graph.Layout;
    ASSERT_GT(layout.PlotWidth, 500);
    // At the initial scale the plot starts at the document's first time, which is kStart.
    EXPECT_EQ(graph.Time.VisibleStart, kStart);

    int rows = 0;
    graph.MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
        ++rows;
        // The plot cell of a row runs from the plot's left edge across PlotWidth, between the
        // row's line top and bottom.
        const RECT plot{layout.GetPlotLeft(), row.LineTop, layout.GetPlotLeft() + layout.PlotWidth, row.LineBottom};
        // A ramp over the whole document: ink at both ends of the plot.
        EXPECT_GT(CountInk(shot, RECT{plot.left, plot.top, plot.left + 20, plot.bottom}, paper), 0) << row.Index;
        EXPECT_GT(CountInk(shot, RECT{plot.right - 20, plot.top, plot.right, plot.bottom}, paper), 0) << row.Index;
        // The name cell starts 5 px in from the window's left edge, which keeps any border out of
        // the count.
        EXPECT_GT(CountInk(shot, RECT{5, row.LineTop, layout.NameColumnWidth, row.LineBottom}, paper), 0)
            << "name cell of row " << row.Index;
        // The value axis lies between the name column and the plot, inset 5 px at each side.
        EXPECT_GT(CountInk(shot, RECT{layout.NameColumnWidth + 5, row.LineTop, layout.GetPlotLeft() - 5,
                                      row.LineBottom},
                           paper),
                  0)
            << "value axis of row " << row.Index;
        return true;
    });
    // Three signals, none stacked, so three plot rows and three queued jobs.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(graph.queued.load(), 3);
    // The time axis begins one text line below the row area, below the line that holds the flag
    // labels.
    const int axisTop = layout.RowAreaHeight + layout.GetTextHeight();
    EXPECT_GT(CountInk(shot, RECT{layout.GetPlotLeft(), axisTop, layout.GetPlotLeft() + layout.PlotWidth,
                                  axisTop + layout.GetTimeAxisHeight()},
                       paper),
              100)
        << "time axis";
    // Between the rows' gaps nothing of a curve leaks.
    const RECT gap{layout.GetPlotLeft(), layout.RowAreaHeight - 4, layout.GetPlotLeft() + layout.PlotWidth,
                   layout.RowAreaHeight};
    // The last 4 px of the row area lie below the last row, so any ink there would come from a
    // curve drawn outside its row.
    EXPECT_EQ(CountInk(shot, gap, paper), 0);
}

TEST_F(VisGraphTest, OverlayDrawsCursorsFlagsRangesAndChainsOverTheRows)
{
    CFlagList& flags = document->GetFlagList();
    // Red and blue cursors at 20 s and 70 s, plus a green flag at 40 s that the cursor probes
    // below must not mistake for either.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", kStart + 20000 * kMs, kRedCursorColor, FlagKind::Flag, true, L"")));
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"B", kStart + 70000 * kMs, kBlueCursorColor, FlagKind::Flag, true, L"")));
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"start", kStart + 40000 * kMs, RGB(0, 160, 0), FlagKind::Flag, true, L"")));
    auto* range = new CFlag(L"range", kStart + 50000 * kMs, 0x800000FF, FlagKind::Shading, true, L"");
    // The shading flag starts at 50 s and SetDiff gives it a 10 s span, so it covers 50 to 60 s.
    range->SetDiff(10000 * kMs);
    ASSERT_TRUE(flags.AddFlag(range));
    auto* chain = new CFlagGroup;
    // Three time-measurement points joined into one group form a chain; UpdateChainLevels gives it
    // a level, and one level is expected.
    for (std::int64_t t : {10000, 30000, 60000}) {
        auto* point = new CFlag(L"", kStart + t * kMs, 0, FlagKind::TimeMeasurement, true, L"");
        point->JoinGroup(chain);
        ASSERT_TRUE(flags.AddFlag(point));
    }
    flags.UpdateChainLevels();
    ASSERT_EQ(flags.GetLevelCount(), 1);

    const plat::Bitmap shot = Render();
    Save(shot, "vis_graph_overlay");
    const CVisGraphLayout& layout = graph.Layout;
    EXPECT_EQ(layout.FlagLevels, 1) << "one chain band above the rows";
    const int middle = layout.RowAreaHeight / 2;
    // Each cursor: a line tinted with its colour over the rows and its label
    // tab filled with it in the flag label line.
    const auto cursorAt = [&](std::int64_t time, COLORREF colour) {
        // A cursor counts as found when the row-area pixel at its x has its own channel beating
        // the other by over 100, and the pixel one right of it in the flag label line equals the
        // cursor colour exactly.
        const int x = graph.XAtTime(time);
        const COLORREF line = shot.GetPixel(x, middle);
        const bool tinted = colour == kRedCursorColor ? GetRValue(line) > GetBValue(line) + 100
                                                      : GetBValue(line) > GetRValue(line) + 100;
        return tinted && shot.GetPixel(x + 1, layout.RowAreaHeight + 2) == colour;
    };
    EXPECT_TRUE(cursorAt(kStart + 20000 * kMs, kRedCursorColor));
    EXPECT_TRUE(cursorAt(kStart + 70000 * kMs, kBlueCursorColor));
    // No cursor stands at 45 s, so neither test holds there.
    EXPECT_FALSE(cursorAt(kStart + 45000 * kMs, kRedCursorColor));
    // The range shades its span, not beyond it.
    const COLORREF paper = plat::GetSysColor(COLOR_WINDOW);
    // 55 s lies inside the shaded 50 to 60 s span; over half of that column, between the chain
    // band and the row area's bottom, must be inked.
    const int inRange = graph.XAtTime(kStart + 55000 * kMs);
    EXPECT_GT(CountInk(shot, RECT{inRange, layout.GetChainBandHeight() + 5, inRange + 1, layout.RowAreaHeight - 5},
                       paper),
              (layout.RowAreaHeight - layout.GetChainBandHeight()) / 2);
    // The chain's dimension arrows live in the band above the rows.
    const int from = graph.XAtTime(kStart + 10000 * kMs) + 5;
    const int to = graph.XAtTime(kStart + 60000 * kMs) - 5;
    EXPECT_GT(CountInk(shot, RECT{from, 0, to, layout.GetChainBandHeight()}, paper), 50);
}

// Flags at the first visible times put their label tabs on their own line
// above the time axis: the date the axis writes at its start stays readable.
TEST_F(VisGraphTest, FlagLabelsLeaveTheDateAtTheAxisStartReadable)
{
    CFlagList& flags = document->GetFlagList();
    constexpr COLORREF kGreen = RGB(0, 128, 0);
    // Both flags lie within the first few seconds of the plot, the part under which the axis
    // writes the date.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", kStart, kRedCursorColor, FlagKind::Flag, true, L"")));
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"Gap", kStart + 3000 * kMs, kGreen, FlagKind::Flag, true, L"")));

    const plat::Bitmap shot = Render();
    Save(shot, "vis_graph_date_under_flags");
    const CVisGraphLayout& layout = graph.Layout;
    ASSERT_EQ(graph.Time.VisibleStart, kStart);
    // The red flag's tab must lie in the label line just under the row area; the check below then
    // shows it is not also drawn over the date.
    ASSERT_EQ(shot.GetPixel(graph.XAtTime(kStart) + 1, layout.RowAreaHeight + 2), kRedCursorColor)
        << "the cursor's tab in the flag label line";
    // The axis's day band, as the axis lays it out at the bottom of its area.
    const int axisBottom = layout.GetClientHeight() - layout.BottomBarHeight - layout.GetOverviewStripHeight();
    // Worked example: with a 40 px axis, bold is 16 and the date band is rows axisBottom-40 to
    // axisBottom-24, for the first 200 px of the plot.
    const int bold = (layout.GetTimeAxisHeight() - 8) / 2;
    const RECT date{layout.GetPlotLeft(), axisBottom - 2 * bold - 8, layout.GetPlotLeft() + 200,
                    axisBottom - bold - 7};
    int tabs = 0;
    int text = 0;
    for (int y = date.top; y < date.bottom; ++y)
        for (int x = date.left; x < date.right; ++x) {
            const COLORREF pixel = shot.GetPixel(x, y);
            tabs += pixel == kRedCursorColor || pixel == kGreen ? 1 : 0;
            // Dark pixels, with channel sums below 200, count as the date's letters.
            text += GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 200 ? 1 : 0;
        }
    EXPECT_EQ(tabs, 0) << "flag label tabs over the date";
    EXPECT_GT(text, 40) << "the date's letters";
}

} // namespace

namespace {

TEST_F(VisGraphTest, SampleBarBoxesValuesExactlyAtTheCursorAndNamesOthersInTheirColour)
{
    PresentationSettings& settings = GetPresentationSettings();
    // The settings are global, so a copy is kept and written back right after rendering, before
    // any assertion can leave the test early.
    const PresentationSettings before = settings;
    // Only the red and blue cursor sample bars are shown; units, labels, last values and curve
    // colouring are off, so the bar area holds just the two cursor columns.
    settings.RedCurSampleBar = 1;
    settings.BlueCurSampleBar = 1;
    settings.LastSampleBar = 0;
    settings.UnitBar = 0;
    settings.LabelBar = 0;
    settings.CurveColorValues = 0;
    CFlagList& flags = document->GetFlagList();
    // s0 has a sample every 200 ms: "R" lies on one, "B" between two.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", kStart + 20000 * kMs, kRedCursorColor, FlagKind::Flag, true, L"")));
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"B", kStart + 70100 * kMs, kBlueCursorColor, FlagKind::Flag, true, L"")));

    const plat::Bitmap shot = Render();
    settings = before;
    Save(shot, "vis_graph_sample_bar");
    const CVisGraphLayout& layout = graph.Layout;
    const int right = layout.GetClientWidth();
    // The sample bar starts 4 px inside its reserved width and is split into two equal columns.
    const int barLeft = right - layout.SampleBarWidth + 4;
    const int width = (right - barLeft) / 2;
    RECT line{};
    RECT stack{};
    // Row 0 is signal 0; its line rectangle bounds the pixels counted in each column.
    ASSERT_GE(graph.MakeRows().FindPlotRow(0, 0, &line, &stack), 0);
    const auto count = [&](int from, int to, bool red) {
        int n = 0;
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = from; x < to; ++x) {
                const COLORREF c = shot.GetPixel(x, y);
                const int strong = red ? GetRValue(c) : GetBValue(c);
                const int weak = std::max({GetGValue(c), red ? GetBValue(c) : GetRValue(c)});
                // A pixel counts as the cursor colour when its main channel is above 150 and both
                // other channels are below 90.
                n += strong > 150 && weak < 90 ? 1 : 0;
            }
        return n;
    };
    // Blue is the rightmost bar; red takes the rest.
    const int redInk = count(barLeft, right - width, true);
    const int blueInk = count(right - width, right, false);
    EXPECT_GT(redInk, 150) << "an exact value sits in a filled box";
    EXPECT_GT(blueInk, 0) << "a value between samples is still shown";
    // A filled box puts far more strongly coloured pixels in its column than text alone, so blue
    // must have under half of red's count.
    EXPECT_LT(blueInk, redInk / 2) << "but only as text";
}

} // namespace

namespace {

TEST_F(VisGraphTest, OnlyRowsInTheBandGetJobsAndScrollingTheRowsMovesThem)
{
    std::vector<CSignal*> signals = document->GetSignals();
    for (CSignal* signal : signals)
        signal->SetPlotHeight(300);
    ASSERT_EQ(signals[1]->GetPlotHeight(), 300);
    // s0 is stacked onto s1: one row, drawn as the stack's whole height.
    signals[0]->SetBackground(true);
    Render(300);
    ASSERT_TRUE(graph.Layout.RowScrollShown) << "rows of 300 px do not fit";
    EXPECT_LT(graph.Layout.RowAreaHeight, 300);
    std::vector<CSignal*> drawn = graph.Drawn();
    // Only rows that overlap the visible band are drawn; the stack's two members each get a job,
    // and signal 2 gets none.
    EXPECT_EQ(drawn.size(), 2u) << "the stack's two members; the third row lies below the band";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), signals[2]), 0);

    graph.ClearDrawn();
    // A page down must move the rows so that signal 2 enters the band and is drawn by the next
    // paint.
    graph.SendMessage(CScrollBarCtrl::WM_VSCROLL, CScrollBarCtrl::SB_PAGEDOWN, 0);
    EXPECT_GT(graph.Layout.RowScrollPos, 0);
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    ASSERT_TRUE(PumpUntil([&] { return graph.finished.load() == graph.queued.load(); }));
    drawn = graph.Drawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), signals[2]), 1) << "scrolled into the band";

    for (CSignal* signal : signals)
        signal->SetPlotHeight(20);
    // After the rows shrink to 20 px, the update call makes the graph lay out again; the hint
    // value is passed as it stands.
    graph.OnUpdate(nullptr, 7, nullptr);
    EXPECT_FALSE(graph.Layout.RowScrollShown) << "rows that fit hide the bar again";
    EXPECT_EQ(graph.Layout.RowScrollPos, 0);
}

} // namespace

namespace {

TEST_F(VisGraphTest, ScrollerAndStoredSettingsMoveThePlotAndItsColumns)
{
    Render();
    // Moving the time scroller moves what the plot starts with.
    const std::int64_t moved = kStart + 30000 * kMs;
    // The second argument is false here and in every call to SetPos in this document.
    graph.TimeScroller.SetPos(moved, false);
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    EXPECT_EQ(graph.Time.VisibleStart, moved);
    EXPECT_EQ(graph.TimeAtX(graph.Layout.GetPlotLeft()), moved);

    // A changed margin is stored with the settings; the restored window's name column is expected
    // to be 110 px wider than a fresh one's.
    graph.Layout.HeaderMargin = 260;
    CXmlArchive writer;
    writer.BeginElement("Views", true);
    graph.SaveSettings(writer);
    writer.EndElement(true);
    // The writer reports no errors, so the text read back below is a complete Views element.
    ASSERT_EQ(writer.GetErrorCount(), 0u);

    // A fresh window over the same document takes the margins and position.
    CountingGraph restored(document.document.get());
    ASSERT_TRUE(restored.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP));
    const int nameColumnBefore = restored.Layout.NameColumnWidth;
    // Reads back the writer's text, finds the Views element and enters it, so LoadSettings sees
    // what SaveSettings wrote.
    CXmlArchive reader = CXmlArchive::FromText(writer.GetOutput().c_str(), true);
    CXmlArchive views(false);
    ASSERT_TRUE(reader.FindElement("Views", false, true) && reader.EnterElement(views, true));
    restored.LoadSettings(views);
    EXPECT_EQ(restored.Layout.NameColumnWidth, nameColumnBefore + 110);
    EXPECT_EQ(restored.TimeScroller.GetPos(), moved);
    EXPECT_EQ(restored.GetTimePosition(), moved);
    restored.DestroyWindow();
}

// The document's view as far as the graph's settings go: its hints and
// its part of the document's record reach one graph window.
class GraphDocumentView : public CView, public IDocumentView {
public:
    // Holds a reference, so the graph must outlive this view.
    explicit GraphDocumentView(CVisGraph& graph) : m_graph(graph) {}
    // Passes every document update hint straight to the graph.
    void OnUpdate(CView* sender, LPARAM hint, void* object) override { m_graph.OnUpdate(sender, hint, object); }
    CDocFrame* GetParentFrame() const override { return nullptr; }
    // Lets the document's record load and save the graph's settings along with the document.
    void LoadVisSettings(CXmlArchive& archive) override { m_graph.LoadSettings(archive); }
    void SaveVisSettings(CXmlArchive& archive) override { m_graph.SaveSettings(archive); }
    // Growth, scrolling and zoom requests are ignored, so only update hints and settings reach the
    // graph.
    void NotifyDocumentGrown(bool, std::int64_t) override {}
    void ScrollToTime(std::int64_t, bool) override {}
    bool IsGraphActive() override { return true; }
    void ZoomGraphToRange(std::int64_t, std::int64_t) override {}

private:
    CVisGraph& m_graph;
};

TEST_F(VisGraphTest, ReopenedTraceShowsTheGraphWhereItWasClosed)
{
    const std::filesystem::path trace = Path("reopened.kvtrace");
    std::vector<std::int64_t> ramp;
    for (std::int64_t i = 0; i <= 1000; ++i)
        ramp.push_back(kStart + i * 200 * kMs);
    WriteTrace(trace, {{L"bench", {ramp}}});
    // Opens the trace in a document of its own whose view is a new graph
    // window, lets the window act, answers its visible start and closes.
    const auto showAndClose = [&trace](const std::function<void(CVisGraph&)>& act) {
        // The document lives on the stack, so automatic deletion is turned off before the document
        // is opened and closed.
        CKelvoraDoc shownDocument;
        shownDocument.m_bAutoDelete = false;
        CountingGraph shown(&shownDocument);
        GraphDocumentView view(shown);
        // The view is attached before opening, so loading the trace hands the stored settings to
        // the graph through LoadVisSettings.
        shownDocument.AddView(&view);
        std::int64_t start = -1;
        EXPECT_TRUE(shown.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP));
        // If the open fails, the result stays -1 and the test records a failure.
        if (shownDocument.OnOpenDocument(trace.wstring())) {
            act(shown);
            plat::Bitmap shot;
            EXPECT_TRUE(shown.PrintClient(shot));
            // The plot's left edge must show the same time the graph reports as its position.
            start = shown.TimeAtX(shown.Layout.GetPlotLeft());
            EXPECT_EQ(start, shown.GetTimePosition());
            // Closing lets the document save the graph's settings through SaveVisSettings before
            // the window goes away.
            shownDocument.OnCloseDocument();
        } else {
            ADD_FAILURE() << "the trace did not open";
        }
        // The window is destroyed before the view is removed from the document.
        shown.DestroyWindow();
        shownDocument.RemoveView(&view);
        return start;
    };
    const std::int64_t moved = kStart + 30000 * kMs;
    EXPECT_EQ(showAndClose([moved](CVisGraph& graph) { graph.TimeScroller.SetPos(moved, false); }), moved);
    // A call that leaves the graph alone must show the position saved when the trace was last
    // closed.
    EXPECT_EQ(showAndClose([](CVisGraph&) {}), moved) << "where it was closed";
    const std::int64_t later = kStart + 90000 * kMs;
    EXPECT_EQ(showAndClose([later](CVisGraph& graph) { graph.TimeScroller.SetPos(later, false); }), later);
    // A second round checks that a new position replaces the old stored one.
    EXPECT_EQ(showAndClose([](CVisGraph&) {}), later) << "where it was closed the second time";
}

} // namespace

namespace {

TEST_F(VisGraphTest, SelectionHintRepaintsTheNameColumnWithoutRedrawingTheRows)
{
    const plat::Bitmap before = Render();
    std::vector<CSignal*> signals = document->GetSignals();
    RECT line{};
    RECT stack{};
    ASSERT_GE(graph.MakeRows().FindPlotRow(1, 0, &line, &stack), 0);
    // The cell point sits 10 px below the row's centre; the plot point sits 2 px below the row's
    // top.
    const POINT inCell{graph.Layout.NameColumnWidth / 2, (line.top + line.bottom) / 2 + 10};
    const POINT inPlot{graph.Layout.GetPlotLeft() + 100, line.top + 2};

    signals[1]->SetSelected(true);
    // The hint value is passed as it stands; the row picture must survive it while the name column
    // is repainted.
    graph.OnUpdate(nullptr, 2, nullptr);
    EXPECT_TRUE(graph.IsPictureValid()) << "the rows' picture is kept";
    plat::Bitmap after;
    ASSERT_TRUE(graph.PrintClient(after));
    EXPECT_NE(after.GetPixel(inCell.x, inCell.y), before.GetPixel(inCell.x, inCell.y)) << "selected cell";
    // A plot pixel must be unchanged, which shows the rows were not redrawn.
    EXPECT_EQ(after.GetPixel(inPlot.x, inPlot.y), before.GetPixel(inPlot.x, inPlot.y));
    signals[1]->SetSelected(false);
}

} // namespace

namespace {

TEST_F(VisGraphTest, FocusedRowBelowTheBandIsScrolledIntoView)
{
    std::vector<CSignal*> signals = document->GetSignals();
    for (CSignal* signal : signals)
        signal->SetPlotHeight(300);
    // Three 300 px rows in a 300 px window need the row scroll bar; the window is visible so that
    // it can take focus.
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 300}, plat::WS_POPUP | plat::WS_VISIBLE));
    graph.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &graph; }));
    ASSERT_TRUE(graph.Layout.RowScrollShown);
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    ASSERT_EQ(graph.Layout.RowScrollPos, 0);

    document->SetFocusSignalIndex(2);
    // Redrawing with the focus on signal 2 must scroll the rows so that the focused row comes into
    // view.
    graph.RedrawSignalArea(true, false);
    // Row 2 starts two rows and their gaps below the first; its top now
    // sits at the band's top.
    const int bandTop = graph.Layout.GetChainBandHeight() + 5;
    // Worked example: each earlier row takes 300 px plus a 5 px gap, so rows top + 610 must equal
    // the chain band height + 5.
    EXPECT_EQ(graph.Layout.GetRowsTop() + 2 * (300 + 5), bandTop);
    // The scroll bar's position must follow the layout's scroll position.
    EXPECT_EQ(graph.RowScrollBar.GetScrollPos(), graph.Layout.RowScrollPos);
    EXPECT_FALSE(graph.IsPictureValid()) << "the rows are drawn anew";

    document->SetFocusSignalIndex(0);
    graph.RedrawSignalArea(true, false);
    // Focusing the first row scrolls back to the top.
    EXPECT_EQ(graph.Layout.RowScrollPos, 0) << "back up to a row above the band";
}

} // namespace

namespace {

// One second in the nanosecond units used here.
constexpr std::int64_t kSecond = 1000 * kMs;

// Where a child control of the graph lies in the graph's client area.
RECT PlacedRect(const plat::Wnd& graph, UINT id)
{
    // An id without a child gives an empty rectangle, so the comparisons fail rather than crash.
    const plat::Wnd* child = graph.GetDlgItem(id);
    if (child == nullptr)
        return RECT{};
    RECT screen{};
    child->GetWindowRect(&screen);
    POINT topLeft{screen.left, screen.top};
    graph.ScreenToClient(&topLeft);
    // Converts the child's screen rectangle to the graph's client area, keeping its size.
    return RECT{topLeft.x, topLeft.y, topLeft.x + screen.Width(), topLeft.y + screen.Height()};
}

void Click(CGlyphButton& button)
{
    // A press and release at (5, 5) inside the button, sent directly so that no message pumping is
    // needed.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(VisGraphTest, RangeButtonsFlankTheScrollerInARangeModeAndHideInWholeDocument)
{
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP | plat::WS_VISIBLE));
    const CVisGraphLayout& layout = graph.Layout;
    const int plotLeft = layout.GetPlotLeft();
    const int top = 700 - layout.BottomBarHeight;
    ASSERT_GT(layout.BottomBarHeight, 0);
    const UINT ids[] = {3800, 3801, 3802, 3803};

    // Right after creation, all four range buttons exist and none is visible.
    for (UINT id : ids) {
        ASSERT_NE(graph.GetDlgItem(id), nullptr) << id;
        EXPECT_FALSE(graph.GetDlgItem(id)->IsWindowVisible()) << id;
    }
    // Without range buttons, the scroller fills the bottom bar from the plot's left edge to the
    // window's right edge.
    EXPECT_EQ(PlacedRect(graph, CVisGraph::TimeScrollerId), (RECT{plotLeft, top, 1200, 700}));

    // Page glyphs by mode: day three arrows, hour two with a bar, minute and
    // second two; the step buttons keep a single arrow.
    const struct {
        ScrollRange mode;
        int pageGlyphWidth;
    } modes[] = {{ScrollRange::OneDay, 17}, {ScrollRange::OneHour, 13}, {ScrollRange::OneMinute, 11},
                 {ScrollRange::OneSecond, 11}};
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        graph.Time.ScrollRangeMode = m.mode;
        // ComputeLayout must run after the mode changes for the buttons and the scroller to be
        // placed again.
        graph.ComputeLayout();
        const struct {
            CGlyphButton& button;
            UINT id;
            int left;
            int glyphWidth;
        } buttons[] = {
            {graph.RangeBackPageButton, 3802, plotLeft, m.pageGlyphWidth},
            {graph.RangeBackButton, 3803, plotLeft + 26, 5},
            {graph.RangeForwardButton, 3801, 1200 - 52, 5},
            {graph.RangeForwardPageButton, 3800, 1200 - 26, m.pageGlyphWidth},
        };
        for (const auto& b : buttons) {
            EXPECT_EQ(graph.GetDlgItem(b.id), &b.button) << b.id;
            EXPECT_TRUE(b.button.IsWindowVisible()) << b.id;
            EXPECT_TRUE(b.button.IsWindowEnabled()) << b.id;
            EXPECT_EQ(PlacedRect(graph, b.id), (RECT{b.left, top, b.left + 26, 700})) << b.id;
            EXPECT_EQ(b.button.GetGlyph().Width(), b.glyphWidth) << b.id;
        }
        EXPECT_EQ(PlacedRect(graph, CVisGraph::TimeScrollerId), (RECT{plotLeft + 52, top, 1200 - 52, 700}));
    }

    // Going back to the whole-document mode hides the buttons again and gives the scroller back
    // its full width.
    graph.Time.ScrollRangeMode = ScrollRange::WholeDocument;
    graph.ComputeLayout();
    for (UINT id : ids)
        EXPECT_FALSE(graph.GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_EQ(PlacedRect(graph, CVisGraph::TimeScrollerId), (RECT{plotLeft, top, 1200, 700}));
}

TEST_F(VisGraphTest, RangeButtonsAreDisabledOverAnEmptyDocument)
{
    OpenDocument empty;
    ASSERT_TRUE(empty->IsEmpty());
    CountingGraph idle(empty.document.get());
    ASSERT_TRUE(idle.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP | plat::WS_VISIBLE));
    // Even over an empty document, a range mode shows the buttons but leaves them disabled.
    idle.Time.ScrollRangeMode = ScrollRange::OneMinute;
    idle.ComputeLayout();
    for (CGlyphButton* button :
         {&idle.RangeForwardPageButton, &idle.RangeForwardButton, &idle.RangeBackPageButton, &idle.RangeBackButton}) {
        EXPECT_TRUE(button->IsWindowVisible());
        EXPECT_FALSE(button->IsWindowEnabled());
    }
    idle.DestroyWindow();
}

TEST_F(VisGraphTest, RangeButtonClicksMoveTheRangeByStepAndPageUpToTheDocumentEnds)
{
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP | plat::WS_VISIBLE));
    // About a millisecond visible: the one-second range decides.
    graph.Time.TimeScale = 1e-6;
    graph.Time.ScrollRangeMode = ScrollRange::OneSecond;
    graph.ComputeLayout();
    // The first scroll to a time changes the view and answers true; repeating it changes nothing
    // and answers false.
    EXPECT_TRUE(graph.ScrollToTime(kStart + 100 * kSecond));
    EXPECT_FALSE(graph.ScrollToTime(kStart + 100 * kSecond));
    const std::int64_t offset = 100 * kMs;
    // Moving the visible start 100 ms past a whole second sets the range to start at that second.
    graph.SetVisibleStart(kStart + 100 * kSecond + offset, true);
    ASSERT_EQ(graph.Time.RangeStart, kStart + 100 * kSecond);
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    ASSERT_TRUE(graph.IsPictureValid());

    // One back step moves the range by one second; the scroller keeps the 100 ms offset within it.
    Click(graph.RangeBackButton);
    EXPECT_EQ(graph.Time.RangeStart, kStart + 99 * kSecond);
    EXPECT_EQ(graph.TimeScroller.GetPos(), kStart + 99 * kSecond + offset) << "the window moves with the range";
    EXPECT_EQ(graph.TimeScroller.GetRangeMin(), kStart + 99 * kSecond);
    EXPECT_FALSE(graph.IsPictureValid());

    // From 99 s, a forward page reaches 109 s, so a page here is ten seconds, and a step then adds
    // one more.
    Click(graph.RangeForwardPageButton);
    EXPECT_EQ(graph.Time.RangeStart, kStart + 109 * kSecond);
    Click(graph.RangeForwardButton);
    EXPECT_EQ(graph.Time.RangeStart, kStart + 110 * kSecond);

    // The document's last second is as far as the range goes.
    const std::int64_t lastSecond = document->GetEndTime() - kSecond;
    ASSERT_GT(lastSecond, kStart + 198 * kSecond);
    // Twelve pages from 110 s would pass 230 s, beyond the document, so the range stops at its
    // last second.
    for (int i = 0; i < 12; ++i)
        Click(graph.RangeForwardPageButton);
    EXPECT_EQ(graph.Time.RangeStart, lastSecond);
    ASSERT_TRUE(graph.PrintClient(shot));
    // A step at the end leaves the range where it is, and the picture printed just before stays
    // valid.
    Click(graph.RangeForwardButton);
    EXPECT_EQ(graph.Time.RangeStart, lastSecond);
    EXPECT_TRUE(graph.IsPictureValid()) << "a range that stays is not redrawn";

    // Twenty-one back pages move 210 s, more than enough to reach the document's start, where the
    // range stops.
    for (int i = 0; i < 21; ++i)
        Click(graph.RangeBackPageButton);
    EXPECT_EQ(graph.Time.RangeStart, kStart);
    EXPECT_EQ(graph.TimeScroller.GetRangeMin(), kStart);
}

TEST_F(VisGraphTest, ZoomToRangeLeavesTheRangeModeAndFillsThePlotWithTheRange)
{
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP | plat::WS_VISIBLE));
    graph.Time.TimeScale = 1e-6;
    graph.Time.ScrollRangeMode = ScrollRange::OneMinute;
    graph.ComputeLayout();
    graph.ScrollToTime(kStart + 30 * kSecond);
    // The scroller position is saved so that the two rejected zooms below can be shown to leave it
    // alone.
    const std::int64_t position = graph.TimeScroller.GetPos();

    // Empty and reversed ranges change nothing.
    graph.ZoomToRange(kStart + 20 * kSecond, kStart + 10 * kSecond);
    graph.ZoomToRange(kStart + 10 * kSecond, kStart + 10 * kSecond);
    EXPECT_EQ(graph.Time.ScrollRangeMode, ScrollRange::OneMinute);
    EXPECT_EQ(graph.Time.TimeScale, 1e-6);
    EXPECT_EQ(graph.TimeScroller.GetPos(), position);
    EXPECT_TRUE(graph.RangeBackButton.IsWindowVisible());

    // A valid zoom leaves the range mode for the whole document and hides the range buttons.
    graph.ZoomToRange(kStart + 10 * kSecond, kStart + 20 * kSecond);
    EXPECT_EQ(graph.Time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(graph.Time.RangeStart, kStart);
    EXPECT_FALSE(graph.RangeBackButton.IsWindowVisible());
    EXPECT_EQ(graph.TimeScroller.GetRangeMin(), kStart);
    EXPECT_EQ(graph.TimeScroller.GetRangeMax(), document->GetEndTime());
    // The scale fits the 10 s range from the plot's first pixel to its last, hence PlotWidth - 1.
    EXPECT_EQ(graph.Time.TimeScale, (graph.Layout.PlotWidth - 1) / double(10 * kSecond));
    EXPECT_EQ(graph.TimeScroller.GetPos(), kStart + 10 * kSecond);
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    // The plot's last pixel shows the range's end.
    const std::int64_t last = graph.TimeAtX(graph.Layout.GetPlotLeft() + graph.Layout.PlotWidth - 1);
    // The last plot pixel may be off from the range's end by the time one pixel covers, which is
    // 1/TimeScale.
    EXPECT_LE(std::llabs(last - (kStart + 20 * kSecond)), static_cast<long long>(1 / graph.Time.TimeScale));

    // A nanosecond cannot fill the plot: the largest scale.
    graph.ZoomToRange(kStart + kSecond, kStart + kSecond + 1);
    EXPECT_EQ(graph.Time.TimeScale, GetMaxZoomScale());
    EXPECT_EQ(graph.TimeScroller.GetPos(), kStart + kSecond);
}

TEST_F(VisGraphTest, GrowingDocumentRedrawsThePlotOnlyWhenItShowsTheOldEnd)
{
    Render();
    const std::int64_t visible = graph.Time.GetVisibleSpan();
    ASSERT_LT(visible, 200 * kSecond);
    ASSERT_EQ(graph.Time.VisibleStart, kStart);
    ASSERT_TRUE(graph.IsPictureValid());

    // Grown from beyond what the window shows: the rows' picture stays.
    graph.OnDocumentGrown(false, kStart + visible + 1);
    EXPECT_TRUE(graph.IsPictureValid());
    EXPECT_EQ(graph.TimeScroller.GetPos(), kStart);

    // Growth that starts right at the visible end touches what is shown, so the picture is marked
    // invalid.
    graph.OnDocumentGrown(false, kStart + visible);
    EXPECT_FALSE(graph.IsPictureValid());
    EXPECT_EQ(graph.TimeScroller.GetPos(), kStart);

    // Following: the window goes to the document's end and is drawn anew.
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    ASSERT_TRUE(graph.IsPictureValid());
    // When following, the window moves so that the new end sits at its right edge: the position is
    // end minus the visible span.
    graph.OnDocumentGrown(true, document->GetEndTime());
    EXPECT_EQ(graph.TimeScroller.GetPos(), document->GetEndTime() - visible);
    EXPECT_FALSE(graph.IsPictureValid());
}

} // namespace

namespace {

// The middle of signal i's name cell.
POINT NameCellCentre(CVisGraph& graph, int index)
{
    RECT line{};
    RECT stack{};
    // A row that is not found fails the expectation and leaves the line rectangle empty.
    EXPECT_GE(graph.MakeRows().FindPlotRow(index, 0, &line, &stack), 0);
    return POINT{graph.Layout.NameColumnWidth / 2, (line.top + line.bottom) / 2};
}

TEST_F(VisGraphTest, NameCellsSelectOnClickAndADragMovesTheRowBehindTheMark)
{
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP | plat::WS_VISIBLE));
    const std::vector<CSignal*> before = document->GetSignals();
    const POINT first = NameCellCentre(graph, 0);
    // A click in the name cell selects that row and makes it the focused signal.
    plat::SimulateClick(graph, plat::MouseButton::Left, first);
    ASSERT_TRUE(PumpUntil([&] { return before[0]->IsSelected(); }));
    EXPECT_EQ(document->GetFocusSignalIndex(), 0);
    EXPECT_FALSE(before[1]->IsSelected());

    // Press on the first row and drag it below the middle of the last one.
    RECT line{};
    RECT stack{};
    ASSERT_GE(graph.MakeRows().FindPlotRow(2, 0, &line, &stack), 0);
    // The target is 3 px above the last row's bottom, below its middle, so the row goes after it.
    const POINT target{first.x, line.bottom - 3};
    plat::SimulateMouseDown(graph, plat::MouseButton::Left, first);
    // The drag moves 20 px first and then on to the target, and is held until the graph reports it
    // is dragging.
    plat::SimulateMouseMove(graph, POINT{first.x, first.y + 20}, MK_LBUTTON);
    plat::SimulateMouseMove(graph, target, MK_LBUTTON);
    ASSERT_TRUE(PumpUntil([&] { return graph.IsDragging(); }));
    plat::Bitmap shot;
    ASSERT_TRUE(graph.PrintClient(shot));
    // The mark lies in the gap under the last row, in the text colour.
    const int markY = std::clamp<int>(line.bottom, 0, graph.Layout.RowAreaHeight - 5) + 2;
    EXPECT_EQ(shot.GetPixel(graph.Layout.NameColumnWidth / 2, markY), plat::GetSysColor(COLOR_WINDOWTEXT));

    plat::SimulateMouseUp(graph, plat::MouseButton::Left, target);
    ASSERT_TRUE(PumpUntil([&] { return !graph.IsDragging(); }));
    // Dropping below the last row moves the first signal to the end of the list.
    EXPECT_EQ(document->GetSignals(), (std::vector<CSignal*>{before[1], before[2], before[0]}));
    EXPECT_EQ(document->GetFocusSignalIndex(), 2) << "the focus moves with the row";
}

TEST_F(VisGraphTest, EscapeClearsTheSelectionAndTheWheelScrollsTallRows)
{
    for (CSignal* signal : document->GetSignals())
        signal->SetPlotHeight(300);
    ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 400}, plat::WS_POPUP | plat::WS_VISIBLE));
    graph.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &graph; }));
    ASSERT_TRUE(graph.Layout.RowScrollShown);

    plat::SimulateClick(graph, plat::MouseButton::Left, NameCellCentre(graph, 0));
    ASSERT_TRUE(PumpUntil([&] { return document->GetSignals()[0]->IsSelected(); }));
    plat::SimulateKey(graph, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !document->GetSignals()[0]->IsSelected(); }));
    // Escape clears both the selection and the focused signal, which becomes -1.
    EXPECT_EQ(document->GetFocusSignalIndex(), -1);

    const POINT inPlot{graph.Layout.GetPlotLeft() + 50, 100};
    plat::SimulateWheel(graph, inPlot, -120);
    ASSERT_TRUE(PumpUntil([&] { return graph.Layout.RowScrollPos > 0; }));
    // One wheel notch down scrolls the rows by the system's wheel line count times the graph's row
    // line step.
    EXPECT_EQ(graph.Layout.RowScrollPos, plat::GetWheelScrollLines() * CVisGraph::RowLineStep);
    // One notch up brings the rows back to the top.
    plat::SimulateWheel(graph, inPlot, 120);
    ASSERT_TRUE(PumpUntil([&] { return graph.Layout.RowScrollPos == 0; }));
}

} // namespace
