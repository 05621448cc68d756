// The document window: it opens maximised by the rules of the main window's
// active child and the remembered state, never gets smaller than 200 x 200,
// tells the tool boxes and its view of activation, and polls its document.

#include "AppFixture.h"
#include "DamagedTrace.h"
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"

#include "ui/gfx/GraphEx.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/SystemColors.h"
#include "platform/qt/WndTestAccess.h"
#include "PumpUntil.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <chrono>

using namespace app_test;

namespace {

constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;

class ChildFrameInApp : public AppFixture {
protected:
    CChildFrame* Open(const std::string& name)
    {
        if (app->OpenDocumentFile(Path(name).wstring()) == nullptr)
            return nullptr;
        plat::PumpMessages();
        return dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
    }
    int ShowState(CChildFrame* frame) const { return app->GetMainFrame()->GetMdiChildShowState(frame); }
    static int Remembered() { return plat::Profile::GetInt(L"Settings", L"MDIChildsMaximized", -1); }
    void Close(CChildFrame* frame)
    {
        frame->SendMessage(WM_CLOSE);
        plat::PumpMessages();
    }
    // The program with two documents' windows, "b" in front of "a".
    void StartWithTwoWindows(CChildFrame*& a, CChildFrame*& b)
    {
        Start();
        a = Open("a.kvtrace");
        b = Open("b.kvtrace");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
};

} // namespace

TEST_F(ChildFrameInApp, OpensMaximisedLikeTheActiveWindowOrAsTheLastOneClosed)
{
    Start();
    plat::MainFrameWnd& main = *app->GetMainFrame();
    // Nothing remembered: the first window opens maximised.
    CChildFrame* a = Open("a.kvtrace");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ShowState(a), SW_SHOWMAXIMIZED);

    main.ShowMdiChild(a, SW_SHOWNORMAL);
    CChildFrame* b = Open("b.kvtrace");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, a);
    EXPECT_EQ(ShowState(b), SW_SHOWNORMAL) << "the active window is not maximised";
    EXPECT_EQ(main.GetActiveMdiChild(), b);

    // Closing a window in favour of another leaves the remembered state alone.
    Close(b);
    EXPECT_EQ(Remembered(), -1);
    EXPECT_EQ(main.GetActiveMdiChild(), a);

    // The last window closes maximised: remembered, and the next opens so.
    main.ShowMdiChild(a, SW_SHOWMAXIMIZED);
    Close(a);
    EXPECT_TRUE(main.GetMdiChildren().empty());
    EXPECT_EQ(Remembered(), 1);
    CChildFrame* c = Open("c.kvtrace");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ShowState(c), SW_SHOWMAXIMIZED);

    // Closed normal, the next one opens normal.
    main.ShowMdiChild(c, SW_SHOWNORMAL);
    Close(c);
    EXPECT_EQ(Remembered(), 0);
    CChildFrame* d = Open("d.kvtrace");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ShowState(d), SW_SHOWNORMAL);
    Close(d);
    CloseAndExit();
}

namespace {

// Answers the message box that is up, as the user does.
class BoxAnswerer : public plat::Wnd {
public:
    BoxAnswerer()
    {
        CreateMessageOnly();
        SetTimer(1, 20);
    }
    ~BoxAnswerer() override { DestroyWindow(); }
    int answered = 0;

protected:
    void OnTimer(UINT) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++answered;
            box->accept();
        }
    }
};

} // namespace

// A trace of the command line whose first block is damaged shows the
// storage error while it opens. The box hands the activation back to the
// new window, still hidden: that window must not count as the active one
// whose state it takes.
TEST_F(ChildFrameInApp, OpensMaximisedAfterAMessageShownWhileItsDocumentOpened)
{
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    WriteTwoSignalTrace(Path("damaged.kvtrace"), Damage::Undecodable);
    DamageDataBlock(Path("damaged.kvtrace"), 0, 0, Damage::Undecodable);
    const BoxAnswerer answerer;
    Start({Path("damaged.kvtrace").wstring()});
    plat::PumpMessages();
    auto* a = dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(ShowState(a), SW_SHOWMAXIMIZED);
    Close(a);
    CloseAndExit();
}

TEST_F(ChildFrameInApp, ActivationTellsTheFlagsAndSignalsToolBoxes)
{
    Start();
    std::vector<bool> flagRefreshes;
    app->GetMainFrame()->m_hooks.refreshFlags = [&](bool noDocument) { flagRefreshes.push_back(noDocument); };
    CChildFrame* a = Open("a.kvtrace");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(flagRefreshes, std::vector<bool>{false});

    // Switching windows: only the gaining window tells them.
    CChildFrame* b = Open("b.kvtrace");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(flagRefreshes, (std::vector<bool>{false, false}));
    Close(b);
    EXPECT_EQ(flagRefreshes, (std::vector<bool>{false, false, false}));

    // The last window going away leaves no document.
    Close(a);
    EXPECT_EQ(flagRefreshes, (std::vector<bool>{false, false, false, true}));
    app->GetMainFrame()->m_hooks.refreshFlags = nullptr;
    CloseAndExit();
}

TEST_F(ChildFrameInApp, NeverSmallerThan200ByItsMaximisedSize)
{
    Start();
    CChildFrame* a = Open("a.kvtrace");
    ASSERT_NE(a, nullptr);
    MINMAXINFO info;
    info.ptMaxSize = POINT{900, 150};
    info.ptMaxTrackSize = POINT{500, 500};
    a->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize, (POINT{CChildFrame::MinTrackSize, CChildFrame::MinTrackSize}));
    EXPECT_EQ(info.ptMaxTrackSize, (POINT{900, 500})) << "raised per axis to the maximised size";
    Close(a);
    CloseAndExit();
}

// Window > Tile Horizontally stacks the two documents top to bottom, each as
// wide as the MDI area; Tile Vertically sets them side by side, each as high
// as it; Cascade leaves both far larger than their least size.
TEST_F(ChildFrameInApp, WindowCommandsTileAndCascadeTheDocuments)
{
    constexpr UINT kCascade = 57650;
    constexpr UINT kTileHorizontally = 57651;
    constexpr UINT kTileVertically = 57652;
    CChildFrame* a = nullptr;
    CChildFrame* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTwoWindows(a, b));
    plat::MainFrameWnd& main = *app->GetMainFrame();
    const SIZE area = main.GetMdiAreaSize();
    ASSERT_GT(area.cx, 2 * CChildFrame::MinTrackSize);
    ASSERT_GT(area.cy, 2 * CChildFrame::MinTrackSize);

    main.SendMessage(WM_COMMAND, kTileHorizontally);
    const RECT top = main.GetMdiChildFrameRect(a);
    const RECT bottom = main.GetMdiChildFrameRect(b);
    EXPECT_EQ(top, (RECT{0, 0, area.cx, area.cy / 2}));
    EXPECT_EQ(bottom, (RECT{0, area.cy / 2, area.cx, area.cy}));

    main.SendMessage(WM_COMMAND, kTileVertically);
    EXPECT_EQ(main.GetMdiChildFrameRect(a), (RECT{0, 0, area.cx / 2, area.cy}));
    EXPECT_EQ(main.GetMdiChildFrameRect(b), (RECT{area.cx / 2, 0, area.cx, area.cy}));

    main.SendMessage(WM_COMMAND, kCascade);
    for (CChildFrame* frame : {a, b}) {
        const RECT r = main.GetMdiChildFrameRect(frame);
        EXPECT_GE(r.Width(), 2 * area.cx / 3);
        EXPECT_GE(r.Height(), 2 * area.cy / 3);
        EXPECT_LE(r.right, area.cx);
        EXPECT_LE(r.bottom, area.cy);
    }
    EXPECT_NE(main.GetMdiChildFrameRect(a).left, main.GetMdiChildFrameRect(b).left) << "each offset from the other";
    Close(b);
    Close(a);
    CloseAndExit();
}

// Window > Arrange Icons lines the minimised document windows up along the
// bottom of the MDI area, side by side from the left, also after the user
// moved one of them away.
TEST_F(ChildFrameInApp, ArrangeIconsLinesTheMinimisedWindowsUpAtTheBottom)
{
    constexpr UINT kArrangeIcons = 57649;
    CChildFrame* a = nullptr;
    CChildFrame* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTwoWindows(a, b));
    plat::MainFrameWnd& main = *app->GetMainFrame();
    // The user minimises the window in front, then the one behind it.
    for (CChildFrame* frame : {b, a}) {
        plat::test::WidgetOf(*frame)->parentWidget()->showMinimized();
        plat::PumpMessages();
    }
    plat::test::WidgetOf(*a)->parentWidget()->move(150, 120);
    plat::PumpMessages();
    ASSERT_EQ(ShowState(a), SW_SHOWMINIMIZED);
    ASSERT_EQ(ShowState(b), SW_SHOWMINIMIZED);
    ASSERT_EQ(main.GetMdiChildFrameRect(a).top, 120);

    main.SendMessage(WM_COMMAND, kArrangeIcons);
    const SIZE area = main.GetMdiAreaSize();
    const RECT first = main.GetMdiChildFrameRect(a);
    const RECT second = main.GetMdiChildFrameRect(b);
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.bottom, area.cy);
    EXPECT_EQ(second.left, first.right) << "side by side";
    EXPECT_EQ(second.bottom, area.cy);
    EXPECT_LT(first.Height(), CChildFrame::MinTrackSize) << "only their title bars";
    EXPECT_EQ(ShowState(a), SW_SHOWMINIMIZED) << "they stay minimised";
    Close(b);
    Close(a);
    CloseAndExit();
}

namespace {

class ChildFrameTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    TestHost host;
};

} // namespace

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
        EXPECT_EQ(document->GetEndTime(), kStart + 20 * kMs + 1);
    }
    const auto& views = document->GetViews();
    EXPECT_EQ(views.size(), 1u) << "the closed frame's view left the document";
}

TEST_F(ChildFrameTest, SizeGripShowsInTheStripCornerOnlyWhileNotMaximised)
{
    const std::filesystem::path path = Path("grip.kvtrace");
    WriteTrace(path, {{L"bench", {{kStart, kStart + 10 * kMs}}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    plat::MainFrameWnd main;
    ASSERT_TRUE(main.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
    CChildFrame frame(main, *document.document);
    ASSERT_TRUE(frame.CreateFrame());
    CKelvoraView* view = frame.GetKelvoraView();
    ASSERT_NE(view, nullptr);
    // The bottom-right pixel of the grip's first ridge.
    const auto ridge = [view] {
        plat::Bitmap shot;
        EXPECT_TRUE(view->PrintClient(shot));
        return shot.GetPixel(shot.Width() - 1, shot.Height() - 2);
    };
    main.ShowMdiChild(&frame, SW_SHOWNORMAL);
    plat::PumpMessages();
    EXPECT_EQ(ridge(), plat::GetSysColor(COLOR_BTNSHADOW));
    main.ShowMdiChild(&frame, SW_SHOWMAXIMIZED);
    plat::PumpMessages();
    EXPECT_EQ(ridge(), plat::GetSysColor(COLOR_BTNFACE));
}
