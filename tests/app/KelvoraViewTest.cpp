/*
 * Exercises the document view and its child frame in real windows. In each view test the graph
 * comes first, and a spy window added in setup records every hint, growth notice, activation,
 * command and time position the view passes on. One group of tests checks the layout of the tab
 * strip and the window area above it. Another checks which notices reach every window, which reach
 * only the current one, and which window sees a command first. The frame test creates the view
 * inside a main window and polls the shared trace for a signal that a second writer adds.
 */
#include "DocumentTestSupport.h"

#include "core/gfx/GraphEx.h"
#include "kelvora-app/CCmdTarget.h"
#include "kelvora-app/CChildFrame.h"
#include "kelvora-app/CDocFrame.h"
#include "kelvora-app/CKelvoraView.h"
#include "kelvora-app/CKelvoraVisWnd.h"
#include "kelvora-app/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "PumpUntil.h"

#include <algorithm>
#include <utility>
#include <chrono>

using namespace app_test;

namespace {

// The base time of every sample in these traces, with kMs as one millisecond in the same units.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;

// A parent frame for the view that has no document and no active view, and whose activation and
// title updates do nothing.
class StubFrame : public CDocFrame {
public:
    CDocument* GetDocument() const override { return nullptr; }
    CView* GetActiveView() const override { return nullptr; }
    void ActivateFrame() override {}
    void OnUpdateFrameTitle() override {}
};

// A second visualisation window that records what the view passes on.
class SpyWnd : public CKelvoraVisWnd, public CCmdTarget {
public:
    explicit SpyWnd(CKelvoraDoc* document) : CKelvoraVisWnd(document, false, false) {}
    std::wstring GetViewName() override { return L"Spy"; }
    std::int64_t GetTimePosition() override { return position; }
    void SetTimePosition(std::int64_t time) override { position = time; }
    void OnDocumentGrown(bool follow, std::int64_t from) override { grown.push_back({follow, from}); }
    int HitTestRow(POINT) override { return -1; }
    void RedrawSignalArea(bool, bool) override {}
    void ScrollToBegin() override {}
    void ScrollToEnd() override {}
    void OnUpdate(CView*, LPARAM hint, void*) override { hints.push_back(hint); }
    void OnInvalidate() override { ++invalidated; }
    void OnActivate(bool shown) override { activations.push_back(shown); }
    // Returns different counts for portrait (3) and landscape (5), so the test can tell which
    // orientation the view passed through.
    int CountPrintPages(plat::DC&, bool portrait, bool* countNotFinal) override
    {
        *countNotFinal = true;
        return portrait ? 3 : 5;
    }
    // Takes only the command set in ownCommand. The counter shows whether the view offered the
    // command to this window before handling it itself.
    bool OnCmdMsg(UINT id, plat::CommandState*) override
    {
        if (id != ownCommand)
            return false;
        ++commands;
        return true;
    }

    std::int64_t position = -1;
    std::vector<std::pair<bool, std::int64_t>> grown;
    int invalidated = 0;
    int commands = 0;
    UINT ownCommand = 0;
    std::vector<LPARAM> hints;
    std::vector<bool> activations;
};

// Windows that draw graphs, around documents with the application's plug-ins.
class GraphWindowTest : public ScratchFolder {
protected:
    // The user interface and GraphEx are started once for the whole suite and shut down after its
    // last test.
    static void SetUpTestSuite()
    {
        plat::InitUi();
        GraphEx_Init();
    }
    static void TearDownTestSuite() { GraphEx_Exit(); }

    TestHost host;
};

class KelvoraViewTest : public GraphWindowTest {
protected:
    // The trace holds 101 times, 100 ms apart, so it spans 10 s from kStart. The view is an 800 ×
    // 500 popup. The spy is added after the view is created, so it follows the graph as the second
    // window.
    void SetUp() override
    {
        GraphWindowTest::SetUp();
        std::vector<std::int64_t> times;
        for (std::int64_t i = 0; i <= 100; ++i)
            times.push_back(kStart + i * 100 * kMs);
        const std::filesystem::path path = Path("view.kvtrace");
        WriteTrace(path, {{L"bench", {times}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_TRUE(view.Create(nullptr, 0, RECT{0, 0, 800, 500}, plat::WS_POPUP));
        // Hidden windows are not laid out.
        view.ShowWindow(SW_SHOW);
        // The view takes ownership through the unique pointer; the raw pointer stays valid only
        // while the view lives.
        auto owned = std::make_unique<SpyWnd>(document.document.get());
        spy = owned.get();
        ASSERT_TRUE(view.AddVisWnd(std::move(owned)));
    }
    void TearDown() override
    {
        // Destroys the view's windows before the base class tears down the folder and the
        // document.
        view.DestroyWindow();
        GraphWindowTest::TearDown();
    }

    // A child's rectangle in the view's client coordinates.
    RECT ChildRect(plat::Wnd& child)
    {
        RECT rect;
        child.GetWindowRect(&rect);
        POINT topLeft{rect.left, rect.top};
        POINT bottomRight{rect.right, rect.bottom};
        view.ScreenToClient(&topLeft);
        view.ScreenToClient(&bottomRight);
        return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }

    OpenDocument document;
    StubFrame frame;
    // The document is declared before the view, so it is constructed first and the view's
    // reference to it is valid.
    CKelvoraView view{*document.document, frame};
    SpyWnd* spy = nullptr;
};

} // namespace

// For each size, the tab bar occupies the bottom h pixels, starting at the left edge. Every window
// fills the full width above the tab bar and a band of BandHeight. With a 150 px width, the bar is
// cut to 150 − 6 = 144.
TEST_F(KelvoraViewTest, StripAtTheBottomAndWindowsAboveItsBand)
{
    const int h = view.GetStripHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(view.GetTabBarWidth(), 200);
    struct Case {
        int cx, cy, tabWidth;
    };
    // Below tab bar width + 6 the tab bar leaves 6 pixels at the right.
    for (const Case& c : {Case{800, 500, 200}, Case{206, 300, 200}, Case{150, 300, 144}}) {
        view.MoveWindow(0, 0, c.cx, c.cy);
        plat::PumpMessages();
        const RECT tab = ChildRect(view.GetTabBar());
        EXPECT_EQ(tab.left, 0) << c.cx;
        EXPECT_EQ(tab.top, c.cy - h) << c.cx;
        EXPECT_EQ(tab.right, c.tabWidth) << c.cx;
        EXPECT_EQ(tab.bottom, c.cy) << c.cx;
        for (int i = 0; i < view.GetVisWndCount(); ++i) {
            const RECT area = ChildRect(*view.GetVisWnd(i));
            EXPECT_EQ(area.left, 0);
            EXPECT_EQ(area.top, 0);
            EXPECT_EQ(area.right, c.cx);
            EXPECT_EQ(area.bottom, c.cy - h - CKelvoraView::BandHeight) << c.cx;
        }
    }
}

// The refresh hint is handled by the view alone, which invalidates its windows. Any other hint is
// forwarded to each window in the order sent, and a growth notice reaches the spy with its
// arguments unchanged.
TEST_F(KelvoraViewTest, RefreshHintOnlyRedrawsOtherHintsReachEveryWindow)
{
    ASSERT_NE(dynamic_cast<CVisGraph*>(view.GetVisWnd(0)), nullptr);
    const int before = spy->invalidated;
    view.OnUpdate(nullptr, CKelvoraDoc::HintRefresh, nullptr);
    EXPECT_TRUE(spy->hints.empty()) << "hint 0 never reaches the windows";
    EXPECT_GT(spy->invalidated, before);

    view.OnUpdate(nullptr, 4, nullptr);
    view.OnUpdate(nullptr, CKelvoraDoc::HintDataChanged, nullptr);
    EXPECT_EQ(spy->hints, (std::vector<LPARAM>{4, CKelvoraDoc::HintDataChanged}));

    view.NotifyDocumentGrown(true, kStart);
    EXPECT_EQ(spy->grown, (std::vector<std::pair<bool, std::int64_t>>{{true, kStart}}));
}

// While the graph is current, the view handles Refresh itself: the spy's counter stays at 0 even
// though the spy claims the command, and every window is invalidated. After the switch, the spy is
// current, consumes Refresh first, and the view then does no invalidation. A scroll with false
// moves only the current window, while true moves the spy even when it is not current.
TEST_F(KelvoraViewTest, TabCommandsSwitchWindowsAndRouteToTheCurrentOneFirst)
{
    ASSERT_EQ(view.GetTabBar().GetCurSel(), 0);
    EXPECT_TRUE(view.IsGraphActive());
    plat::CommandState graphState, tableState;
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdShowGraph, &graphState));
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdShowTable, &tableState));
    EXPECT_TRUE(graphState.radio && graphState.checked);
    EXPECT_TRUE(tableState.enabled);
    EXPECT_FALSE(tableState.checked);

    // Refresh goes to the view while the graph is current: every window redraws.
    spy->ownCommand = CKelvoraView::CmdRefresh;
    int before = spy->invalidated;
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdRefresh, nullptr));
    EXPECT_EQ(spy->commands, 0);
    EXPECT_GT(spy->invalidated, before);

    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdShowTable, nullptr));
    EXPECT_EQ(view.GetActiveVisWnd(), spy);
    EXPECT_FALSE(view.IsGraphActive());
    EXPECT_EQ(spy->activations, std::vector<bool>{true});

    // Now the current window takes the command before the view.
    before = spy->invalidated;
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdRefresh, nullptr));
    EXPECT_EQ(spy->commands, 1);
    EXPECT_EQ(spy->invalidated, before);

    // Page counting asks the current window only.
    plat::Bitmap paper(100, 100);
    plat::DC printer(paper);
    bool notFinal = false;
    // Landscape is asked for, so the spy's 5 comes back along with its not-final mark.
    EXPECT_EQ(view.GetActivePageCount(printer, false, &notFinal), 5);
    EXPECT_TRUE(notFinal);

    view.ScrollToTime(kStart + 5 * kMs, false);
    EXPECT_EQ(spy->position, kStart + 5 * kMs);
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdShowGraph, nullptr));
    EXPECT_EQ(spy->activations, (std::vector<bool>{true, false}));
    view.ScrollToTime(kStart + 7 * kMs, false);
    EXPECT_EQ(spy->position, kStart + 5 * kMs) << "only the current window scrolls";
    view.ScrollToTime(kStart + 9 * kMs, true);
    EXPECT_EQ(spy->position, kStart + 9 * kMs);
}

using ChildFrameTest = GraphWindowTest;

// The frame lives in its own scope, so it and its view are destroyed before the last check. A
// second open of the same trace file adds a signal named "late", with a single 4-byte sample at
// kStart + 20 ms. The loop then pumps messages for up to 5 s, polling every 20 ms, until the
// frame's poll has loaded the new signal.
TEST_F(ChildFrameTest, ShowsTheGraphAndPollsItsDocumentForNewSignals)
{
    const std::filesystem::path path = Path("poll.kvtrace");
    WriteTrace(path, {{L"bench", {{kStart, kStart + 10 * kMs}}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    ASSERT_EQ(document->GetSignals().size(), 1u);

    plat::MainFrameWnd main;
    ASSERT_TRUE(main.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
    {
        CChildFrame frame(main, *document.document);
        ASSERT_TRUE(frame.CreateFrame());
        CKelvoraView* view = frame.GetKelvoraView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(frame.GetActiveView(), view);
        EXPECT_EQ(view->GetParentFrame(), &frame);
        const auto& views = document->GetViews();
        EXPECT_NE(std::find(views.begin(), views.end(), view), views.end()) << "the document tells the view";
        EXPECT_NE(dynamic_cast<CVisGraph*>(view->GetActiveVisWnd()), nullptr);

        // Another holder of the trace adds a signal; the frame's poll finds it.
        DM::CSharedTraceFile writer;
        ASSERT_EQ(writer.Open(path, false, false), 0u);
        ASSERT_NE(writer.GetTrace()->GetSource(0), nullptr);
        DM::SourceRef source(writer.GetTrace()->GetSource(0));
        DM::SignalRef* added = nullptr;
        ASSERT_EQ(source.AddSignal(added, L"late", 9, 4, false), 0u);
        const std::int32_t value = 7;
        ASSERT_EQ(added->AddSample(&value, 4, kStart + 20 * kMs), 0u);
        app_test::PumpUntil([&] { return document->GetSignals().size() >= 2; }, std::chrono::seconds(5),
                            std::chrono::milliseconds(20));
        EXPECT_EQ(document->GetSignals().size(), 2u);
        // The end time is one unit past the newest sample, so it moves out to the late signal's
        // sample.
        EXPECT_EQ(document->GetEndTime(), kStart + 20 * kMs + 1);
    }
    // By now the frame and its view are destroyed, and the document's list of views is checked
    // again.
    const auto& views = document->GetViews();
    EXPECT_EQ(views.size(), 1u) << "the closed frame's view left the document";
}
