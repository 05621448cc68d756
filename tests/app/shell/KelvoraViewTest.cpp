/*
 * Tests CKelvoraView, the tabbed view that holds the graph, the table and any further
 * visualisation windows above a strip containing a tab bar and a divider. SetUp writes a trace of
 * 101 time stamps, opens it, creates the view at 800×500 and shows it, then adds a SpyWnd as the
 * third tab. SpyWnd records every call the view passes on, so each test switches tabs and checks
 * which window received which hints, commands, scrolls, page counts, print steps and activations.
 * Further cases cover the strip layout at three widths, the page cap, an unwritable print target,
 * and a divider width carried into the app's settings and later views.
 */
#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"

#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "kelvora-app/views/PrintPageCount.h"
#include "kelvora-app/views/print/CPrintDlgGraph.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PrintDialog.h"
#include "platform/Printer.h"
#include "PumpUntil.h"

#include <algorithm>
#include <utility>
#include <chrono>

using namespace app_test;

namespace {

// Every time below is kStart plus a multiple of kMs; the trace steps by 100·kMs.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;

// A print dialog answered by the test; it keeps what it was shown with.
class SpyPrintDialog : public plat::PrintDialog {
public:
    explicit SpyPrintDialog(int answer) : answer(answer) {}
    int DoModal(plat::Wnd*) override
    {
        shownWith = m_pd;
        return answer;
    }
    int answer;
    plat::PrintDialogData shownWith;
};

// A second visualisation window that records what the view passes on.
class SpyWnd : public CKelvoraVisWnd {
public:
    // position starts at -1, so a value set by the view is distinguishable from "never scrolled".
    explicit SpyWnd(CKelvoraDoc* document) : CKelvoraVisWnd(document, {}) {}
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
    // The distinct results, 3 for portrait and 5 for landscape, show which orientation the view
    // asked for; countNotFinal shows that the flag is passed back.
    int CountPrintPages(plat::DC&, bool portrait, bool* countNotFinal) override
    {
        *countNotFinal = true;
        return portrait ? 3 : 5;
    }
    // The caller takes ownership of the dialog, and lastDialog keeps a raw pointer to the latest
    // one for inspection.
    std::unique_ptr<plat::PrintDialog> CreatePrintDialog() override
    {
        auto dialog = std::make_unique<SpyPrintDialog>(dialogAnswer);
        lastDialog = dialog.get();
        return dialog;
    }
    void BeginPrinting(plat::DC& dc, plat::PrintInfo* info) override { printing.push_back({"begin", &dc, info}); }
    void PrintPage(plat::DC& dc, plat::PrintInfo* info) override { printing.push_back({"page", &dc, info}); }
    void EndPrinting(plat::DC& dc, plat::PrintInfo* info) override { printing.push_back({"end", &dc, info}); }
    // Takes only ownCommand. Every other id returns false so the view handles it; ownCommand
    // starts at 0.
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
    int dialogAnswer = plat::IDOK;
    SpyPrintDialog* lastDialog = nullptr;
    // dc and info are compared by address, so the test can check that the same objects were passed
    // through each print step.
    struct PrintCall {
        std::string step;
        plat::DC* dc;
        plat::PrintInfo* info;
        bool operator==(const PrintCall&) const = default;
    };
    std::vector<PrintCall> printing;
};

// Windows that draw graphs, around documents with the application's plug-ins.
class GraphWindowTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    TestHost host;
};

class KelvoraViewTest : public GraphWindowTest {
protected:
    // After the graph and the table.
    static constexpr int kSpyTab = 2;

    // Times are kStart + i·100·kMs for i = 0…100, that is 101 stamps.
    void SetUp() override
    {
        GraphWindowTest::SetUp();
        std::vector<std::int64_t> times;
        for (std::int64_t i = 0; i <= 100; ++i)
            times.push_back(kStart + i * 100 * kMs);
        const std::filesystem::path path = Path("view.kvtrace");
        WriteTrace(path, {{L"bench", {times}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        // Created as an 800×500 popup, with no parent.
        ASSERT_TRUE(view.Create(nullptr, 0, RECT{0, 0, 800, 500}, plat::WS_POPUP));
        // Hidden windows are not laid out.
        view.ShowWindow(SW_SHOW);
        // The view takes ownership of the window; spy stays a borrowed pointer that is valid until
        // the view is destroyed.
        auto owned = std::make_unique<SpyWnd>(document.document.get());
        spy = owned.get();
        ASSERT_TRUE(view.AddVisWnd(std::move(owned)));
    }
    void TearDown() override
    {
        // The view is destroyed before the base fixture's teardown runs.
        view.DestroyWindow();
        GraphWindowTest::TearDown();
    }

    // A child's rectangle in the view's client coordinates.
    RECT ChildRect(plat::Wnd& child) { return GetRectInClient(view, child); }

    // Members are built in declaration order, so document and frame exist before view takes
    // references to them.
    OpenDocument document;
    app_test::DocFrameStub frame;
    CKelvoraView view{*document.document, frame};
    SpyWnd* spy = nullptr;
};

} // namespace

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
        // The divider keeps its 6 pixels right of the tab bar.
        EXPECT_EQ(ChildRect(view.GetDivider()),
                  (RECT{c.tabWidth, c.cy - h, c.tabWidth + CKelvoraView::DividerWidth, c.cy}))
            << c.cx;
        // Every visualisation window fills the full width and ends BandHeight above the strip.
        for (int i = 0; i < view.GetVisWndCount(); ++i) {
            const RECT area = ChildRect(*view.GetVisWnd(i));
            EXPECT_EQ(area.left, 0);
            EXPECT_EQ(area.top, 0);
            EXPECT_EQ(area.right, c.cx);
            EXPECT_EQ(area.bottom, c.cy - h - CKelvoraView::BandHeight) << c.cx;
        }
    }
}

TEST_F(KelvoraViewTest, RefreshHintOnlyRedrawsOtherHintsReachEveryWindow)
{
    // Tab 0 holds the graph, so the spy is not the current window here.
    ASSERT_NE(dynamic_cast<CVisGraph*>(view.GetVisWnd(0)), nullptr);
    const int before = spy->invalidated;
    // HintRefresh is not passed to OnUpdate, yet every window, including the non-current spy, is
    // invalidated.
    view.OnUpdate(nullptr, CKelvoraDoc::HintRefresh, nullptr);
    EXPECT_TRUE(spy->hints.empty()) << "hint 0 never reaches the windows";
    EXPECT_GT(spy->invalidated, before);

    // Any other hint, even an arbitrary 4, is forwarded unchanged and in order.
    view.OnUpdate(nullptr, 4, nullptr);
    view.OnUpdate(nullptr, CKelvoraDoc::HintDataChanged, nullptr);
    EXPECT_EQ(spy->hints, (std::vector<LPARAM>{4, CKelvoraDoc::HintDataChanged}));

    // The follow flag and start time are passed to each window as given.
    view.NotifyDocumentGrown(true, kStart);
    EXPECT_EQ(spy->grown, (std::vector<std::pair<bool, std::int64_t>>{{true, kStart}}));
}

TEST_F(KelvoraViewTest, TabCommandsSwitchWindowsAndRouteToTheCurrentOneFirst)
{
    ASSERT_EQ(view.GetTabBar().GetCurSel(), 0);
    EXPECT_TRUE(view.IsGraphActive());
    plat::CommandState graphState, tableState;
    // Both queries fill the state: graph is a checked radio item, and table is enabled but
    // unchecked.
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
    EXPECT_NE(dynamic_cast<CVisTable*>(view.GetActiveVisWnd()), nullptr) << "the table is the second tab";
    EXPECT_FALSE(view.IsGraphActive());
    // Selecting the spy's tab activates it once, which is recorded as {true}.
    view.GetTabBar().SetCurSel(kSpyTab);
    ASSERT_EQ(view.GetActiveVisWnd(), spy);
    EXPECT_EQ(spy->activations, std::vector<bool>{true});

    // Now the current window takes the command before the view.
    before = spy->invalidated;
    // With the spy current, it takes the command first, so the view's own redraw does not happen.
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdRefresh, nullptr));
    EXPECT_EQ(spy->commands, 1);
    EXPECT_EQ(spy->invalidated, before);

    // Page counting asks the current window only.
    plat::Bitmap paper(100, 100);
    plat::DC printer(paper);
    bool notFinal = false;
    // false asks for landscape, and the spy answers 5.
    EXPECT_EQ(view.GetActivePageCount(printer, false, &notFinal), 5);
    EXPECT_TRUE(notFinal);

    // With false only the current window scrolls; switching to the graph deactivates the spy
    // (false), so the 7·kMs scroll misses it, while the true scroll at 9·kMs reaches it.
    view.ScrollToTime(kStart + 5 * kMs, false);
    EXPECT_EQ(spy->position, kStart + 5 * kMs);
    ASSERT_TRUE(view.OnCmdMsg(CKelvoraView::CmdShowGraph, nullptr));
    EXPECT_EQ(spy->activations, (std::vector<bool>{true, false}));
    view.ScrollToTime(kStart + 7 * kMs, false);
    EXPECT_EQ(spy->position, kStart + 5 * kMs) << "only the current window scrolls";
    view.ScrollToTime(kStart + 9 * kMs, true);
    EXPECT_EQ(spy->position, kStart + 9 * kMs);

    // A range shown by the document zooms the graph so that it fills the plot.
    auto* graph = dynamic_cast<CVisGraph*>(view.GetVisWnd(0));
    ASSERT_NE(graph, nullptr);
    // The start becomes the graph's position, and the scale maps the 2000·kMs span onto PlotWidth
    // − 1 pixel steps; for PlotWidth 701 that is 700 / (2000·kMs).
    view.ZoomGraphToRange(kStart + 2000 * kMs, kStart + 4000 * kMs);
    EXPECT_EQ(graph->GetTimePosition(), kStart + 2000 * kMs);
    EXPECT_DOUBLE_EQ(graph->Time.TimeScale, double(graph->Layout.PlotWidth - 1) / double(2000 * kMs));
}

TEST_F(KelvoraViewTest, PrintingUsesTheCurrentWindowsDialogAndCapsTheLastPageCount)
{
    plat::Bitmap paper(100, 100);
    plat::DC printer(paper);
    // The graph is current: its own dialog, its own pages (a page too small
    // for anything prints nothing and breaks nothing).
    {
        // The graph supplies its own dialog type.
        EXPECT_NE(dynamic_cast<CPrintDlgGraph*>(view.GetVisWnd(0)->CreatePrintDialog().get()), nullptr);
        plat::PrintInfo info;
        view.OnBeginPrinting(printer, &info);
        view.OnPrint(printer, &info);
        view.OnEndPrinting(printer, &info);
        EXPECT_TRUE(spy->printing.empty()) << "only the current window prints";
    }

    view.GetTabBar().SetCurSel(kSpyTab);
    ASSERT_EQ(view.GetActiveVisWnd(), spy);
    struct Case {
        int lastCount;
        int answer;
        bool prepared;
        UINT pages;
        UINT previewPages;
    };
    // Traced cases: pages = min(last count, 10000) and preview pages = min(last count, 2). So
    // 12000 gives 10000 and 2, 0 gives 0 and 0, 1 gives 1 and 1, and 7 gives 7 and 2. Cancelling
    // makes OnPreparePrinting return false, but info is still filled.
    for (const Case& c : {Case{12000, plat::IDOK, true, 10000, 2}, Case{0, plat::IDOK, true, 0, 0},
                          Case{1, plat::IDOK, true, 1, 1}, Case{7, plat::IDCANCEL, false, 7, 2}}) {
        SetLastPrintPageCount(c.lastCount);
        spy->dialogAnswer = c.answer;
        plat::PrintInfo info;
        EXPECT_EQ(view.OnPreparePrinting(&info), c.prepared) << c.lastCount;
        ASSERT_NE(spy->lastDialog, nullptr);
        EXPECT_EQ(info.dialog.get(), spy->lastDialog) << "the window's dialog replaces the framework's";
        // The dialog is shown with the whole range and the template.
        const plat::PrintDialogData& shown = spy->lastDialog->shownWith;
        EXPECT_EQ(shown.minPage, 1);
        EXPECT_EQ(shown.maxPage, 65535);
        EXPECT_EQ(shown.templateId, CKelvoraView::PrintTemplateId);
        EXPECT_NE(shown.flags & plat::PD_ENABLEPRINTTEMPLATE, 0u);
        EXPECT_EQ(info.GetMaxPage(), c.pages) << c.lastCount;
        EXPECT_EQ(info.dialog->m_pd.toPage, c.pages) << c.lastCount;
        EXPECT_EQ(info.previewPages, c.previewPages) << c.lastCount;
    }
    // The last page count is process-wide, so it is reset for later tests.
    SetLastPrintPageCount(0);

    plat::PrintInfo info;
    // With the spy current, each print step is forwarded once, with the same DC and info.
    view.OnBeginPrinting(printer, &info);
    view.OnPrint(printer, &info);
    view.OnEndPrinting(printer, &info);
    using Call = SpyWnd::PrintCall;
    EXPECT_EQ(spy->printing,
              (std::vector<Call>{{"begin", &printer, &info}, {"page", &printer, &info}, {"end", &printer, &info}}));
}

// Printing into a PDF file that cannot be written tells the user which file
// it was; one that is written says nothing.
TEST_F(KelvoraViewTest, APrintThatCannotBeWrittenIsReported)
{
    // The application printer is shared, so its name and output file are saved here and restored
    // at the end.
    plat::Printer& printer = plat::Printer::GetApplicationPrinter();
    const std::wstring printerName = printer.GetPrinterName();
    const std::filesystem::path outputFile = printer.GetOutputFile();
    // With an empty printer name, the output file set below is where the print goes.
    printer.SetPrinterName(L"");
    view.GetTabBar().SetCurSel(kSpyTab);
    ASSERT_EQ(view.GetActiveVisWnd(), spy);
    const std::filesystem::path written = Path("printed.pdf");
    // A folder that is a file cannot hold the output, whoever runs the test.
    const std::filesystem::path unwritable = Path("view.kvtrace") / "printed.pdf";
    for (const bool writable : {true, false}) {
        const std::filesystem::path target = writable ? written : unwritable;
        SCOPED_TRACE(target.string());
        printer.SetOutputFile(target);
        // A last count of 1 makes the print a single page.
        SetLastPrintPageCount(1);
        MessageBoxes boxes;
        // A writable target yields a non-empty file and no message; the unwritable one yields
        // exactly one error box naming the file.
        view.OnFilePrint();
        if (writable) {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_GT(std::filesystem::file_size(target), 0u);
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find(target.wstring()), std::wstring::npos) << "names the file";
            EXPECT_NE(boxes.shown[0].text.find(L"Writing to the target file failed"), std::wstring::npos);
            EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONERROR);
        }
    }
    SetLastPrintPageCount(0);
    printer.SetPrinterName(printerName);
    printer.SetOutputFile(outputFile);
}

TEST_F(KelvoraViewTest, ActivationOfTheViewReachesTheCurrentWindowOnly)
{
    // With the graph current, activation does not reach the spy.
    view.OnActivateView(true);
    EXPECT_TRUE(spy->activations.empty()) << "the graph is current";
    view.GetTabBar().SetCurSel(kSpyTab);
    ASSERT_EQ(spy->activations, std::vector<bool>{true});
    // Deactivation and reactivation of the view are each forwarded to the current spy, after the
    // true from switching tabs.
    view.OnActivateView(false);
    view.OnActivateView(true);
    EXPECT_EQ(spy->activations, (std::vector<bool>{true, false, true}));
}

TEST_F(KelvoraViewTest, MovingTheDividerSizesTheTabBarHereAndInLaterViews)
{
    // The app object provides the settings that the divider move updates.
    CKelvoraApp app;
    view.MoveWindow(0, 0, 800, 500);
    plat::PumpMessages();
    const int h = view.GetStripHeight();
    // Simulates the divider reporting a new position of 260; NotifyParent returning 1 means the
    // view handled it.
    DividerNotification moved;
    moved.header.code = CDivider::kPositionChanged;
    moved.position = 260;
    EXPECT_EQ(view.GetDivider().NotifyParent(moved.header), 1);
    plat::PumpMessages();
    EXPECT_EQ(view.GetTabBarWidth(), 260);
    // The tab bar now ends at 260 and the divider spans 260…266.
    EXPECT_EQ(ChildRect(view.GetTabBar()), (RECT{0, 500 - h, 260, 500}));
    EXPECT_EQ(ChildRect(view.GetDivider()), (RECT{260, 500 - h, 266, 500}));
    EXPECT_EQ(app.GetSettings().initialTabBarWidth, 260) << "written back when the main window closes";

    app_test::DocFrameStub otherFrame;
    // A view created afterwards starts with the stored width of 260.
    CKelvoraView later(*document.document, otherFrame);
    EXPECT_EQ(later.GetTabBarWidth(), 260);
}
