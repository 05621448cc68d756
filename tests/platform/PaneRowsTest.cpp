// Docked panes of the main frame in rows: rows read from the panes'
// places, rows arranged anew, and separator drags reported at their end.

#include "platform/InputSimulator.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/qt/WndTestAccess.h"

#include <QImage>

#include "PaneGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records each separator drag with its press point and release point, one entry per finished drag.
class Frame : public plat::MainFrameWnd {
public:
    std::vector<std::pair<POINT, POINT>> separatorDrags;

protected:
    void OnPaneSeparatorDragged(POINT from, POINT to) override { separatorDrags.emplace_back(from, to); }
};

using Rows = std::vector<std::vector<UINT>>;

// Each test gets a fresh frame with pane windows 1 to 4, added to the frame as pane IDs 101 to
// 104.
class PaneRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }

    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
        for (UINT id = 1; id <= 4; ++id) {
            auto& content = contents.emplace_back(std::make_unique<plat::Wnd>());
            ASSERT_TRUE(content->Create(&frame, id, RECT{0, 0, 50, 50}, plat::WS_CHILD, L""));
            ASSERT_TRUE(frame.AddDockPane(content.get(), 100 + id, L"Pane"));
            frame.ShowPane(100 + id, true);
        }
        frame.ShowWindow(SW_SHOW);
        // Panes 101, 102 and 103 end up in one bottom row, in that order, and pane 104 sits alone
        // on the left.
        frame.DockPane(101, plat::DockSide::Bottom);
        frame.DockPaneBeside(102, 101);
        frame.DockPaneBeside(103, 102);
        frame.DockPane(104, plat::DockSide::Left);
        // Messages are pumped so that the dock layout has settled before any test reads rows or
        // rectangles.
        plat::PumpMessages();
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        contents.clear();
    }
    RECT PaneRect(UINT id) { return pane_test::PaneRectInClient(frame, id); }

    Frame frame;
    std::vector<std::unique_ptr<plat::Wnd>> contents;
};

} // namespace

TEST_F(PaneRowsTest, RowsFollowThePanesAndCanBeArrangedAnew)
{
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{101, 102, 103}}));
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Left), (Rows{{104}}));
    EXPECT_TRUE(frame.GetPaneRows(plat::DockSide::Top).empty());

    frame.ArrangePaneRows(plat::DockSide::Bottom, Rows{{103}, {101, 102}});
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{103}, {101, 102}}));
    // Client y grows downward, so the first arranged row {103} ends above the second row {101,
    // 102}.
    EXPECT_LT(PaneRect(103).bottom, PaneRect(101).top);
    frame.ShowPane(102, false);
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{103}, {101}})) << "hidden panes are in no row";
}

TEST_F(PaneRowsTest, ASeparatorDragIsReportedWhenItEnds)
{
    const RECT first = PaneRect(101);
    const RECT second = PaneRect(102);
    // The press point is midway across the gap between panes 101 and 102, at the vertical middle
    // of pane 101.
    const POINT gap{(first.right + second.left) / 2, (first.top + first.bottom) / 2};
    plat::SimulateDrag(frame, gap, POINT{gap.x - 40, gap.y});
    // Dragging the separator 40 pixels left takes 40 pixels of width from pane 101 and gives them
    // to pane 102; for example, widths of 300 and 300 become 260 and 340.
    EXPECT_EQ(PaneRect(101).right - PaneRect(101).left, first.right - first.left - 40);
    EXPECT_EQ(PaneRect(102).right - PaneRect(102).left, second.right - second.left + 40);
    ASSERT_EQ(frame.separatorDrags.size(), 1u);
    EXPECT_EQ(frame.separatorDrags[0].first, gap);
    EXPECT_EQ(frame.separatorDrags[0].second, (POINT{gap.x - 40, gap.y}));

    // A press on a pane is no separator drag.
    const POINT inside{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    // A press in the middle of pane 102 is not on a separator, so the recorded drags stay at one.
    plat::SimulateDrag(frame, inside, POINT{inside.x + 10, inside.y});
    EXPECT_EQ(frame.separatorDrags.size(), 1u);
}

TEST_F(PaneRowsTest, GapsBetweenPanesShowTheButtonFaceNotTheFramesOwnBackground)
{
    // The frame's window erases to the window colour; the dock areas
    // around the panes must not let it through.
    const RECT first = PaneRect(101);
    const RECT second = PaneRect(102);
    // The panes must leave a gap between them, or the sampled pixel would fall inside a pane.
    ASSERT_LT(first.right, second.left);
    const QImage shot = plat::test::WidgetOf(frame)->grab().toImage();
    // The column at first.right is the first one to the right of pane 101, and 4 pixels down keeps
    // the sample clear of the row's top edge.
    const QColor gap = shot.pixelColor(first.right, first.top + 4);
    EXPECT_EQ(RGB(gap.red(), gap.green(), gap.blue()), plat::GetSysColor(COLOR_BTNFACE));
}
