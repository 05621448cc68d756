// Tool boxes in the rows of the real main frame: minimising into the row of
// strips, restoring, separator drags and what a restart brings back.

#include "kelvora-app/shell/CMainFrame.h"

#include "AppFixture.h"
#include "platform/PaneGeometry.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"
#include "TestPaths.h"

namespace {

using Rows = std::vector<std::vector<UINT>>;

class ToolBoxRowsApp : public app_test::AppFixture {
protected:
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    CToolBox& Box(UINT id) { return *Frame().GetToolBox(id); }
    // A pane's frame in the main window's client coordinates.
    RECT PaneRect(UINT id) { return pane_test::PaneRectInClient(Frame(), id); }
    SIZE PaneSize(UINT id)
    {
        const RECT r = PaneRect(id);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // The middle of the gap between two panes side by side, or above one.
    POINT GapRight(UINT left)
    {
        const RECT r = PaneRect(left);
        return POINT{r.right + 2, (r.top + r.bottom) / 2};
    }
    POINT GapAbove(UINT id)
    {
        const RECT r = PaneRect(id);
        return POINT{(r.left + r.right) / 2, r.top - 3};
    }
    // A point of the caption clear of its buttons.
    POINT CaptionPoint(UINT id)
    {
        const RECT pane = PaneRect(id);
        return POINT{pane.left + 30, pane.top + Box(id).GetCaptionHeight() / 2};
    }
    void ClickMinimizeButton(UINT id, UINT modifiers)
    {
        const RECT pane = PaneRect(id);
        const RECT caption{0, 0, pane.right - pane.left, Box(id).GetCaptionHeight()};
        const RECT button = Box(id).GetCaptionButtonRect(plat::HTMINBUTTON, caption);
        const POINT at{pane.left + (button.left + button.right) / 2, pane.top + (button.top + button.bottom) / 2};
        plat::SimulateDrag(Frame(), at, at, modifiers);
        plat::PumpMessages();
    }
};

} // namespace

TEST_F(ToolBoxRowsApp, MinimisedBoxesBecomeStripsAtTheOuterEdgeAndGoBack)
{
    Start();
    CMainFrame& frame = Frame();
    ASSERT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));
    const int rowRight = PaneRect(3001).right;

    Box(3000).Minimize();
    Box(3001).Minimize();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3004}, {3000, 3001}}));
    const int caption = Box(3000).GetCaptionHeight();
    for (UINT id : {3000u, 3001u})
        EXPECT_EQ(PaneSize(id), (SIZE{6 * caption, caption + 8})) << id;
    EXPECT_LT(PaneRect(3004).bottom, PaneRect(3000).top) << "the strips lie outward";
    EXPECT_GE(PaneRect(3004).right, rowRight - 2) << "the old row closed up";
    Box(3005).Minimize();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Left), (Rows{{3005}}));
    EXPECT_EQ(PaneSize(3005), (SIZE{caption + 8, 6 * caption}));
    // A picture for a person to look at.
    plat::PumpMessages();
    plat::Bitmap shot;
    ASSERT_TRUE(frame.Grab(shot));
    EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("docking-minimised.png")));
    Box(3005).Restore();
    EXPECT_GT(PaneSize(3005).cx, caption + 8);

    Box(3000).Restore();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004}, {3001}}));
    EXPECT_FALSE(Box(3000).IsMinimized());
    EXPECT_GT(PaneSize(3000).cy, caption + 8);
    Box(3001).Restore();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));

    // Ctrl on the minimise button: the whole dock bar, in row order.
    ClickMinimizeButton(3002, MK_CONTROL);
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));
    for (UINT id : {3002u, 3000u, 3004u, 3001u})
        EXPECT_TRUE(Box(id).IsMinimized()) << id;
    EXPECT_FALSE(Box(3005).IsMinimized());
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, RestoreWithoutItsOldRowGetsARowOfItsOwn)
{
    Start();
    CMainFrame& frame = Frame();
    Box(3000).Minimize();
    // Everything it stood beside goes elsewhere meanwhile.
    for (UINT id : {3002u, 3004u, 3001u})
        frame.DockPane(id, plat::DockSide::Top);
    Box(3000).Restore();
    EXPECT_FALSE(Box(3000).IsMinimized());
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3000}}));
    EXPECT_GT(PaneSize(3000).cy, Box(3000).GetCaptionHeight() + 8);
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, SeparatorDragsMovePixelsBetweenNeighboursAndBecomePreferred)
{
    Start();
    CMainFrame& frame = Frame();
    const SIZE flags = PaneSize(3000);
    const SIZE video = PaneSize(3004);
    const POINT gap = GapRight(3000);
    plat::SimulateDrag(frame, gap, POINT{gap.x + 40, gap.y});
    EXPECT_EQ(PaneSize(3000).cx, flags.cx + 40);
    EXPECT_EQ(PaneSize(3004).cx, video.cx - 40);
    for (UINT id : {3002u, 3000u, 3004u, 3001u})
        EXPECT_EQ(Box(id).m_preferredHorzSize.cx, PaneSize(id).cx) << id;

    // Far beyond: Flags stops at its least width, which its caption needs.
    const POINT moved = GapRight(3000);
    plat::SimulateDrag(frame, moved, POINT{moved.x - 2000, moved.y});
    const int least = std::max<int>(Box(3000).m_minHorzSize.cx, Box(3000).GetCaptionLength());
    EXPECT_EQ(PaneSize(3000).cx, least);
    EXPECT_EQ(Box(3000).m_horzSize.cx, least) << "the box follows its pane";

    // The inner edge up: the whole row grows alike.
    const int height = PaneSize(3002).cy;
    const POINT edge = GapAbove(3000);
    plat::SimulateDrag(frame, edge, POINT{edge.x, edge.y - 30});
    for (UINT id : {3002u, 3000u, 3004u, 3001u}) {
        EXPECT_EQ(PaneSize(id).cy, height + 30) << id;
        EXPECT_EQ(Box(id).m_preferredHorzSize.cy, height + 30) << id;
    }

    // Hidden and shown again, Video keeps its length.
    const int length = PaneSize(3004).cx;
    frame.ShowPane(3004, false);
    frame.ShowToolBox(3004);
    plat::PumpMessages();
    EXPECT_EQ(PaneSize(3004).cx, length);
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, RestartBringsBackSizesMinimisedOrderAndFloatingBoxes)
{
    Start();
    const POINT gap = GapRight(3000);
    plat::SimulateDrag(Frame(), gap, POINT{gap.x + 30, gap.y});
    const POINT edge = GapAbove(3000);
    plat::SimulateDrag(Frame(), edge, POINT{edge.x, edge.y - 30});
    std::map<UINT, SIZE> seen;
    for (UINT id : {3002u, 3000u, 3004u, 3001u})
        seen[id] = PaneSize(id);
    CloseAndExit();
    for (const auto& [id, size] : seen) {
        const std::wstring section = CToolBox::StateSection(L"ControlBarState", id);
        EXPECT_EQ(plat::Profile::GetInt(section, L"HorzCX", -1), size.cx) << id;
        EXPECT_EQ(plat::Profile::GetInt(section, L"HorzCY", -1), size.cy) << id;
    }

    // The window comes back fitted onto the (smaller) screen: the row's
    // thickness stays, its lengths share the new width.
    Start();
    for (const auto& [id, size] : seen)
        EXPECT_EQ(PaneSize(id).cy, size.cy) << id;
    Box(3001).Minimize();
    Box(3000).Minimize();
    Frame().FloatPane(3004, POINT{300, 300});
    CloseAndExit();

    Start();
    EXPECT_EQ(Frame().GetPaneRows(plat::DockSide::Bottom), (Rows{{3002}, {3001, 3000}}));
    EXPECT_EQ(Frame().GetPaneSide(3004), plat::DockSide::Floating);
    EXPECT_TRUE(Frame().IsPaneVisible(3004));
    CloseAndExit();

    // Layout bytes the frame refuses: the default layout, every box there.
    plat::Profile::WriteBinary(L"ControlBarState-Layout", L"State", std::vector<BYTE>{1, 2, 3, 4});
    Start();
    EXPECT_TRUE(Frame().IsBarStateValid(L"ControlBarState"));
    EXPECT_EQ(Frame().GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));
    EXPECT_EQ(Frame().GetPaneRows(plat::DockSide::Left), (Rows{{3005}}));
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, DamagedProfilesAreReadSafely)
{
    Start();
    CloseAndExit();
    // Sizes beyond every screen come back as the screen's size; the
    // "Minimized" values order the boxes however odd they are.
    const RECT screen = plat::GetVirtualScreenRect();
    plat::Profile::WriteInt(CToolBox::StateSection(L"ControlBarState", 3002), L"HorzCY", 1000000);
    plat::Profile::WriteInt(CToolBox::StateSection(L"ControlBarState", 3004), L"Minimized", -5);
    plat::Profile::WriteInt(CToolBox::StateSection(L"ControlBarState", 3001), L"Minimized", 2);
    plat::Profile::WriteInt(CToolBox::StateSection(L"ControlBarState", 3000), L"Minimized", 2);
    Start();
    EXPECT_EQ(Frame().GetPaneRows(plat::DockSide::Bottom), (Rows{{3002}, {3004, 3000, 3001}}));
    Box(3002).LoadState(L"ControlBarState");
    EXPECT_EQ(Box(3002).m_horzSize.cy, screen.bottom - screen.top);
    EXPECT_EQ(plat::Profile::GetInt(CToolBox::StateSection(L"ControlBarState", 3002), L"HorzCY", 0), 1000000);
    CloseAndExit();

    // A bar count no frame can hold is refused at once.
    plat::Profile::WriteInt(L"ControlBarState-Summary", L"Bars", 2000000000);
    Start();
    EXPECT_FALSE(Frame().IsBarStateValid(L"ControlBarState"));
    EXPECT_EQ(Frame().GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, CaptionDragsKeepOwnRowSizesFloatWithCtrlAndCancelWithEscape)
{
    Start();
    CMainFrame& frame = Frame();
    // Dropped back into its own row it keeps its width.
    const SIZE flags = PaneSize(3000);
    const POINT caption = CaptionPoint(3000);
    plat::SimulateDrag(frame, caption, POINT{caption.x + 20, caption.y + 5});
    plat::PumpMessages();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000, 3004, 3001}}));
    // Its width, give or take the pixels the row's fitting hands round.
    EXPECT_NEAR(PaneSize(3000).cx, flags.cx, 3);

    // Escape leaves the box where it was.
    const Rows before = frame.GetPaneRows(plat::DockSide::Bottom);
    const RECT properties = PaneRect(3002);
    plat::SimulateDrag(frame, CaptionPoint(3002), POINT{properties.left + 300, properties.top - 200}, 0, VK_ESCAPE);
    plat::PumpMessages();
    EXPECT_EQ(frame.GetPaneSide(3002), plat::DockSide::Bottom);
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), before);

    // Ctrl, held at the start or pressed on the way, floats the box at once
    // and it goes with the mouse to where the button is released.
    struct CtrlCase {
        UINT id;
        UINT modifiers;
        UINT key;
    };
    for (const CtrlCase& drag : {CtrlCase{3002, MK_CONTROL, 0}, CtrlCase{3000, 0, VK_CONTROL}}) {
        const POINT from = CaptionPoint(drag.id);
        const POINT to{from.x + 250, from.y - 200};
        const RECT docked = frame.GetPaneFrameRect(drag.id);
        plat::SimulateDrag(frame, from, to, drag.modifiers, drag.key);
        plat::PumpMessages();
        EXPECT_EQ(frame.GetPaneSide(drag.id), plat::DockSide::Floating) << drag.id;
        const RECT floating = frame.GetPaneFrameRect(drag.id);
        EXPECT_EQ(floating.left - docked.left, to.x - from.x) << drag.id;
        EXPECT_EQ(floating.top - docked.top, to.y - from.y) << drag.id;
    }

    // Escape during a Ctrl drag puts the box back.
    plat::SimulateDrag(frame, CaptionPoint(3004), POINT{properties.left + 300, properties.top - 200}, MK_CONTROL,
                       VK_ESCAPE);
    plat::PumpMessages();
    EXPECT_EQ(frame.GetPaneSide(3004), plat::DockSide::Bottom);
    CloseAndExit();
}

TEST_F(ToolBoxRowsApp, ABoxDroppedOnTheStripsLandsInARowJustInside)
{
    Start();
    CMainFrame& frame = Frame();
    Box(3001).Minimize();
    Box(3004).Minimize();
    ASSERT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3002, 3000}, {3001, 3004}}));
    const RECT strip = PaneRect(3004);
    plat::SimulateDrag(frame, CaptionPoint(3002), POINT{strip.right + 40, (strip.top + strip.bottom) / 2});
    plat::PumpMessages();
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3000}, {3002}, {3001, 3004}}));
    // A minimised box dragged out is restored where it lands.
    const RECT flags = PaneRect(3000);
    plat::SimulateDrag(frame, CaptionPoint(3001), POINT{flags.right - 8, (flags.top + flags.bottom) / 2});
    plat::PumpMessages();
    EXPECT_FALSE(Box(3001).IsMinimized());
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{3000, 3001}, {3002}, {3004}}));
    CloseAndExit();
}
