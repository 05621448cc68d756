// Window > New Window shows the active document in one more window, made by
// the document's template. While a document has several windows their
// titles number them. Each window has its own view: it scrolls, zooms and
// switches between graph and table on its own, while a change of the
// document shows in all of them. Closing a window keeps the document open;
// closing its last window closes the document, once its close check lets it.

#include "core/TextHelpers.h"
#include "kelvora-app/flags/CFlag.h"
#include "platform/Profile.h"
#include "platform/qt/WndTestAccess.h"

#include "AppFixture.h"
#include "FirstStartApp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kNewWindow = 57648;
constexpr UINT kZoomIn = 32779;
constexpr UINT kEndOfDocument = 32809;

struct CloseCheck {
    int asked = 0;
    bool allowed = true;
};

// Opens any path; its close check answers as the test says.
class CheckedDoc : public app_test::FakeDoc {
public:
    explicit CheckedDoc(CloseCheck& check) : m_check(check) {}
    bool SaveModified() override
    {
        ++m_check.asked;
        return m_check.allowed;
    }

private:
    CloseCheck& m_check;
};

class NewWindowInApp : public app_test::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CKelvoraApp::SetDocumentFactory([this] { return std::make_unique<CheckedDoc>(closeCheck); });
    }
    plat::MainFrameWnd& Main() const { return *app->GetMainFrame(); }
    std::vector<std::wstring> Titles(const CDocument* document) const
    {
        std::vector<std::wstring> titles;
        for (CDocFrame* frame : app->GetDocTemplate()->GetFrames(document))
            titles.push_back(Main().GetMdiChildTitle(dynamic_cast<plat::Wnd*>(frame)));
        return titles;
    }
    // The Window menu as it shows when opened: its document windows, and
    // whether New Window can be chosen.
    std::vector<std::string> OpenWindowMenu(bool& newWindowEnabled) const
    {
        std::vector<std::string> windows;
        newWindowEnabled = false;
        for (QAction* top : plat::test::WidgetOf(Main())->findChild<QMenuBar*>()->actions()) {
            if (top->menu() == nullptr || top->text() != "&Window")
                continue;
            Q_EMIT top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions()) {
                if (action->data().toUInt() == kNewWindow)
                    newWindowEnabled = action->isEnabled();
                if (action->text().startsWith('&') && action->text().at(1).isDigit())
                    windows.push_back(action->text().toStdString() + (action->isChecked() ? " *" : ""));
            }
        }
        return windows;
    }
    static void Close(CDocFrame* frame)
    {
        dynamic_cast<plat::Wnd*>(frame)->SendMessage(WM_CLOSE);
        plat::PumpMessages();
    }

    CloseCheck closeCheck;
};

} // namespace

TEST_F(NewWindowInApp, NumbersTheWindowsAndOnlyTheLastOneClosesTheDocument)
{
    Start();
    // Without a document it makes nothing.
    Main().SendMessage(WM_COMMAND, kNewWindow);
    EXPECT_TRUE(Main().GetMdiChildren().empty());

    CDocument* document = app->OpenDocumentFile(Path("a.kvtrace").wstring());
    ASSERT_NE(document, nullptr);
    plat::PumpMessages();
    CDocFrame* first = app->GetActiveChildFrame();
    EXPECT_EQ(Titles(document), std::vector<std::wstring>{L"a.kvtrace"}) << "one window: no number";
    bool enabled = false;
    EXPECT_EQ(OpenWindowMenu(enabled), std::vector<std::string>{"&1 a.kvtrace *"});
    EXPECT_TRUE(enabled) << "New Window can be chosen";

    Main().SendMessage(WM_COMMAND, kNewWindow);
    plat::PumpMessages();
    const std::vector<CDocFrame*> frames = app->GetDocTemplate()->GetFrames(document);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], first);
    EXPECT_EQ(app->GetActiveChildFrame(), frames[1]) << "the new window comes to the front";
    EXPECT_EQ(app->GetActiveDocument(), document);
    EXPECT_EQ(Titles(document), (std::vector<std::wstring>{L"a.kvtrace:1", L"a.kvtrace:2"}));
    EXPECT_EQ(OpenWindowMenu(enabled), (std::vector<std::string>{"&1 a.kvtrace:1", "&2 a.kvtrace:2 *"}));

    // A third window; closing the second numbers the others anew and keeps
    // the document without asking it.
    Main().SendMessage(WM_COMMAND, kNewWindow);
    plat::PumpMessages();
    ASSERT_EQ(app->GetDocTemplate()->GetFrames(document).size(), 3u);
    Close(frames[1]);
    EXPECT_EQ(Titles(document), (std::vector<std::wstring>{L"a.kvtrace:1", L"a.kvtrace:2"}));
    Close(first);
    EXPECT_EQ(Titles(document), std::vector<std::wstring>{L"a.kvtrace"});
    EXPECT_EQ(closeCheck.asked, 0);
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments(), std::vector<CDocument*>{document});
    ASSERT_EQ(Main().GetMdiChildren().size(), 1u);

    // The last window asks the document, which may refuse.
    CDocFrame* last = app->GetDocTemplate()->GetFrames(document).front();
    closeCheck.allowed = false;
    Close(last);
    EXPECT_EQ(closeCheck.asked, 1);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments(), std::vector<CDocument*>{document});
    EXPECT_EQ(Main().GetMdiChildren().size(), 1u);
    closeCheck.allowed = true;
    Close(last);
    EXPECT_EQ(closeCheck.asked, 2);
    EXPECT_TRUE(app->GetDocTemplate()->GetDocuments().empty());
    EXPECT_TRUE(Main().GetMdiChildren().empty());
    CloseAndExit();
}

TEST_F(NewWindowInApp, PlacesEveryNewWindowWithinTheWorkArea)
{
    // Windows shown normally, where their places show.
    plat::Profile::WriteInt(L"Settings", L"MDIChildsMaximized", 0);
    Start();
    ASSERT_NE(app->OpenDocumentFile(Path("a.kvtrace").wstring()), nullptr);
    plat::PumpMessages();
    for (int i = 0; i < 10; ++i) {
        Main().SendMessage(WM_COMMAND, kNewWindow);
        plat::PumpMessages();
    }
    const std::vector<plat::Wnd*> windows = Main().GetMdiChildren();
    ASSERT_EQ(windows.size(), 11u);
    const SIZE area = Main().GetMdiAreaSize();
    int placesAtTheTopLeft = 0;
    for (const plat::Wnd* window : windows) {
        ASSERT_EQ(Main().GetMdiChildShowState(window), SW_SHOWNORMAL);
        const RECT r = Main().GetMdiChildFrameRect(window);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.cx && r.bottom <= area.cy)
            << WideToUtf8(Main().GetMdiChildTitle(window)) << " at " << r.left << "," << r.top << " " << r.right
            << "," << r.bottom << " in an area of " << area.cx << "x" << area.cy;
        placesAtTheTopLeft += r.left == 0 && r.top == 0 ? 1 : 0;
    }
    EXPECT_LT(placesAtTheTopLeft, 11) << "each new window one step on";
    EXPECT_GT(placesAtTheTopLeft, 1) << "eleven windows do not fit one below the other";
    CloseAndExit();
}

namespace {

class NewWindowOnATrace : public app_test::FirstStartApp {
protected:
    // Window > New Window on the sample trace; the new window's graph.
    CVisGraph* OpenSecondWindow()
    {
        app->GetMainFrame()->SendMessage(WM_COMMAND, kNewWindow);
        plat::PumpMessages();
        second = dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
        if (second == nullptr || second == frame || second->GetKelvoraView() == nullptr)
            return nullptr;
        return dynamic_cast<CVisGraph*>(second->GetKelvoraView()->GetActiveVisWnd());
    }
    // The flag's label tab in the graph's picture, in the flag's colour.
    static bool ShowsFlag(CVisGraph& shown, const CFlag& flag)
    {
        if (!app_test::WaitForFinishedPicture(shown))
            return false;
        plat::Bitmap picture;
        if (!shown.PrintClient(picture))
            return false;
        return picture.GetPixel(shown.XAtTime(flag.GetTime()) + 1, shown.Layout.RowAreaHeight + 2) ==
               flag.GetColor();
    }

    CChildFrame* second = nullptr;
};

} // namespace

TEST_F(NewWindowOnATrace, EachWindowHasItsOwnViewAndShowsTheDocumentsChanges)
{
    CMainFrame& main = *app->GetMainFrame();
    CVisGraph* graph2 = OpenSecondWindow();
    ASSERT_NE(graph2, nullptr);
    ASSERT_NE(graph2, graph);
    ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph2));
    EXPECT_EQ(graph2->TimeScroller.GetPos(), graph->TimeScroller.GetPos()) << "it starts where the other one shows";
    EXPECT_EQ(document->GetViews().size(), 2u);

    // A flag placed in the first window shows in the second.
    const std::int64_t middle =
        graph2->Time.VisibleStart + std::int64_t(graph2->Layout.PlotWidth / 2 / graph2->Time.TimeScale);
    constexpr COLORREF kProbe = RGB(0, 170, 0);
    CFlag probe(L"probe", middle, kProbe, FlagKind::Flag, true, L"");
    EXPECT_FALSE(ShowsFlag(*graph2, probe));
    const CFlag* placed = graph->PlaceCursorOrFlag(L"probe", kRedCursorTextId, kProbe, middle);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(ShowsFlag(*graph2, *placed));
    plat::Bitmap picture;
    ASSERT_TRUE(graph2->PrintClient(picture));
    EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("new-window-second-graph.png")));

    // Scrolling and zooming the second window leave the first where it was.
    const std::int64_t firstPosition = graph->TimeScroller.GetPos();
    const double firstScale = graph->Time.TimeScale;
    const std::int64_t secondPosition = graph2->TimeScroller.GetPos();
    const double secondScale = graph2->Time.TimeScale;
    ASSERT_EQ(app->GetActiveChildFrame(), second) << "the commands go to the second window";
    main.SendMessage(WM_COMMAND, kEndOfDocument);
    main.SendMessage(WM_COMMAND, kZoomIn);
    EXPECT_GT(graph2->TimeScroller.GetPos(), secondPosition);
    EXPECT_GT(graph2->Time.TimeScale, secondScale);
    EXPECT_EQ(graph->TimeScroller.GetPos(), firstPosition);
    EXPECT_EQ(graph->Time.TimeScale, firstScale);

    // The table in the second window; the first stays on its graph.
    main.SendMessage(WM_COMMAND, CKelvoraView::CmdShowTable);
    EXPECT_EQ(second->GetKelvoraView()->GetTabBar().GetCurSel(), 1);
    EXPECT_EQ(frame->GetKelvoraView()->GetTabBar().GetCurSel(), 0);

    // Closing the first window keeps the document in the second.
    frame->SendMessage(WM_CLOSE);
    plat::PumpMessages();
    frame = nullptr;
    graph = nullptr;
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments(), std::vector<CDocument*>{document});
    EXPECT_EQ(document->GetViews(), std::vector<CView*>{second->GetKelvoraView()});
    EXPECT_EQ(app->GetActiveChildFrame(), second);
    EXPECT_EQ(main.GetMdiChildTitle(second), L"sample.kvtrace");
    // The second one closes it.
    second->SendMessage(WM_CLOSE);
    plat::PumpMessages();
    EXPECT_TRUE(app->GetDocTemplate()->GetDocuments().empty());
    EXPECT_TRUE(main.GetMdiChildren().empty());
}
