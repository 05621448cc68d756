// The main frame's wheel rule on the real frame: a turn that reaches it
// unhandled (over a tool box that takes no wheel) goes on, as it came, to
// the active document window's view, once; a turn that came up from that
// view stays with the frame.

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/GdiConstants.h"
#include "platform/InputSimulator.h"

#include "AppFixture.h"

#include <gtest/gtest.h>
#include <cstdio>

namespace {

// A view that counts the turns it gets and passes them on to its parent,
// as a view that takes no wheel does. A turn that kept coming back down
// would go round for ever: the view stops it after a few.
class CountingView : public plat::Wnd, public CView {
public:
    void OnUpdate(CView*, LPARAM, void*) override {}
    CDocFrame* GetParentFrame() const override { return nullptr; }

    int turns = 0;
    UINT flags = 0;
    short delta = 0;
    POINT point{};

protected:
    bool OnMouseWheel(UINT keyFlags, short turn, POINT at) override
    {
        flags = keyFlags;
        delta = turn;
        point = at;
        if (++turns > 3)
            return true;
        return plat::Wnd::OnMouseWheel(keyFlags, turn, at);
    }
};

// A document window inside the main frame whose active view is the
// counting view, with a child window of its own inside it.
class ViewFrame : public plat::Wnd, public CDocFrame {
public:
    CDocument* GetDocument() const override { return document; }
    CView* GetActiveView() const override { return &view; }
    void ActivateFrame() override {}
    void OnUpdateFrameTitle() override {}

    CDocument* document = nullptr;
    mutable CountingView view;
    plat::Wnd inner;
};

class MainFrameWheel : public app_test::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start());
        CMainFrame& main = *app->GetMainFrame();
        frame.document = &document;
        ASSERT_TRUE(frame.Create(&main, 0, RECT{0, 0, 400, 300}, plat::WS_CHILD));
        ASSERT_TRUE(frame.view.Create(&frame, 1, RECT{0, 0, 300, 200}, plat::WS_CHILD | plat::WS_VISIBLE));
        ASSERT_TRUE(frame.inner.Create(&frame.view, 2, RECT{0, 0, 100, 100}, plat::WS_CHILD | plat::WS_VISIBLE));
        ASSERT_TRUE(main.AddMdiChild(&frame, L"wheel"));
        main.ShowMdiChild(&frame, SW_SHOWNORMAL);
        plat::PumpMessages();
        ASSERT_EQ(app->GetActiveChildFrame(), &frame);
    }
    void TearDown() override
    {
        if (app != nullptr)
            app->GetMainFrame()->RemoveMdiChild(&frame);
        frame.DestroyWindow();
        AppFixture::TearDown();
    }

    app_test::FakeDoc document;
    ViewFrame frame;
};

} // namespace

TEST_F(MainFrameWheel, ATurnOverAToolBoxGoesToTheActiveViewOnceAsItCame)
{
    CMainFrame& main = *app->GetMainFrame();
    ASSERT_TRUE(main.IsPaneVisible(kVideoToolBox));
    const RECT pane = main.GetPaneFrameRect(kVideoToolBox);
    const POINT screen{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};

    ASSERT_TRUE(plat::SimulateWheelAtScreen(screen, -120, MK_CONTROL));
    plat::PumpMessages();
    EXPECT_EQ(frame.view.turns, 1) << "offered once; coming back up from the view it stays with the frame";
    EXPECT_EQ(frame.view.delta, -120);
    EXPECT_EQ(frame.view.flags, UINT(MK_CONTROL));
    EXPECT_EQ(frame.view.point.x, screen.x);
    EXPECT_EQ(frame.view.point.y, screen.y);
}

TEST_F(MainFrameWheel, ATurnFromInsideTheViewIsNotSentBackDown)
{
    plat::SimulateWheel(frame.inner, POINT{5, 5}, 120);
    plat::PumpMessages();
    EXPECT_EQ(frame.view.turns, 1) << "up through the view to the frame, and not back";
    EXPECT_EQ(frame.view.delta, 120);
}
