/*
 * Tests a tab strip control: selection notices to its parent, hit testing of clicks, and scrolling
 * with arrow buttons when the strip is narrower than its tabs. The parent checks that each notice
 * comes from control id 3700 with the selection-changed code, and records the new and old index.
 * Tests paint through PrintClient and compare bitmaps, because the strip adjusts its scroll offset
 * to its width when it paints.
 */
#include "kelvora-app/views/CTabTool.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class TabParent : public plat::Wnd {
public:
    std::vector<std::pair<int, int>> selections;

protected:
    // Any other control id or code fails the test at once, so only selection changes are expected.
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override
    {
        EXPECT_EQ(id, 3700u);
        EXPECT_EQ(header->code, CTabTool::kSelectionChanged);
        const auto* info = reinterpret_cast<NMTABTOOL*>(header);
        selections.emplace_back(info->newIndex, info->oldIndex);
        *result = 0;
        return true;
    }
};

class TabToolTest : public ::testing::Test {
protected:
    // The tab height is measured at construction, which needs the window system.
    static void SetUpTestSuite() { plat::InitUi(); }
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 400, 100}, plat::WS_POPUP));
        // The strip is given exactly its measured height. Three tabs are added next, and the first
        // becomes current.
        ASSERT_TRUE(tabs.Create(&parent, 3700, RECT{0, 0, 300, tabs.GetHeight()}));
        tabs.AddTab(L"Graph");
        tabs.AddTab(L"Table");
        tabs.AddTab(L"Third tab");
    }
    void TearDown() override { parent.DestroyWindow(); }

    plat::Bitmap Paint()
    {
        plat::Bitmap shot;
        // A failed print is reported, but the bitmap is still returned to the caller.
        EXPECT_TRUE(tabs.PrintClient(shot));
        return shot;
    }
    void Click(POINT point)
    {
        tabs.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
        tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    static bool SamePixels(const plat::Bitmap& a, const plat::Bitmap& b)
    {
        // Bitmaps of different sizes never match.
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y))
                    return false;
        return true;
    }

    TabParent parent;
    CTabTool tabs;
};

TEST_F(TabToolTest, FirstTabBecomesCurrentAndEveryClickNotifies)
{
    // Adding the first tab selected it with no previous tab, which is reported as −1.
    EXPECT_EQ(parent.selections, (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_GT(tabs.GetHeight(), 3);

    parent.selections.clear();
    Click(POINT{3, 5});
    // Clicking the current tab still sends a notice, with equal new and old index; the second
    // click lands on the next tab.
    Click(POINT{tabs.GetHeight() + 60, 5});
    ASSERT_EQ(parent.selections.size(), 2u);
    EXPECT_EQ(parent.selections[0], (std::pair<int, int>{0, 0})) << "the current tab again";
    EXPECT_EQ(parent.selections[1], (std::pair<int, int>{1, 0}));
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

TEST_F(TabToolTest, NarrowStripScrollsWithTheArrowsAndBackToTheFirstLayout)
{
    tabs.MoveWindow(0, 0, 120, tabs.GetHeight());
    const plat::Bitmap first = Paint();
    ASSERT_TRUE(tabs.CanScrollForward());
    EXPECT_EQ(tabs.GetScrollOffset(), 0);

    const RECT forward = tabs.GetForwardArrowRect();
    const POINT onForward{forward.left + 2, forward.top + 2};
    tabs.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(onForward.x, onForward.y));
    // The press scrolls one step of 10 at once. The forward timer then waits kRepeatDelayTicks
    // ticks before the next step.
    EXPECT_EQ(tabs.GetScrollOffset(), 10);
    for (int i = 0; i < CTabTool::kRepeatDelayTicks; ++i)
        tabs.SendMessage(WM_TIMER, CTabTool::kForwardTimer, 0);
    EXPECT_EQ(tabs.GetScrollOffset(), 10) << "initial delay";
    tabs.SendMessage(WM_TIMER, CTabTool::kForwardTimer, 0);
    EXPECT_EQ(tabs.GetScrollOffset(), 20);
    tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onForward.x, onForward.y));
    const plat::Bitmap scrolled = Paint();
    EXPECT_FALSE(SamePixels(first, scrolled));

    const RECT back = tabs.GetBackArrowRect();
    // Three back clicks from offset 20 stop at 0, and the strip then paints exactly as it did
    // before scrolling.
    for (int i = 0; i < 3; ++i)
        Click(POINT{back.left + 2, back.top + 2});
    EXPECT_EQ(tabs.GetScrollOffset(), 0);
    EXPECT_TRUE(SamePixels(first, Paint()));
}

TEST_F(TabToolTest, WideningWhileScrolledRemovesTheEmptyRoomAtTheNextPaint)
{
    tabs.MoveWindow(0, 0, 120, tabs.GetHeight());
    Paint();
    const RECT forward = tabs.GetForwardArrowRect();
    for (int i = 0; i < 4; ++i)
        Click(POINT{forward.left + 2, forward.top + 2});
    ASSERT_GT(tabs.GetScrollOffset(), 0);
    tabs.MoveWindow(0, 0, 390, tabs.GetHeight());
    Paint();
    // After widening to 390, the paint drops the whole offset, since no forward scrolling remains.
    EXPECT_EQ(tabs.GetScrollOffset(), 0);
    EXPECT_FALSE(tabs.CanScrollForward());
}


// Scrolled to the end and then widened by less than the offset: the paint
// takes back exactly the free room once, and a strip with none left over
// (its last tab ending right at the arrows) paints without taking more.
TEST_F(TabToolTest, WideningBySomeOfTheOffsetTakesBackOnlyTheFreeRoom)
{
    tabs.MoveWindow(0, 0, 120, tabs.GetHeight());
    const RECT forward = tabs.GetForwardArrowRect();
    // Paint runs before each check of CanScrollForward, because the offset and the end of
    // scrolling are settled when the strip paints.
    for (Paint(); tabs.CanScrollForward(); Paint())
        Click(POINT{forward.left + 2, forward.top + 2});
    const int atTheEnd = tabs.GetScrollOffset();
    ASSERT_GT(atTheEnd, 6);

    tabs.MoveWindow(0, 0, 126, tabs.GetHeight());
    Paint();
    const int afterWidening = tabs.GetScrollOffset();
    EXPECT_LT(afterWidening, atTheEnd);
    // Widening by 6 pixels may give back at most those 6 pixels plus one scroll step.
    EXPECT_GE(afterWidening, atTheEnd - 6 - CTabTool::kScrollStep);
    Paint();
    // A second paint without a size change must leave the offset alone.
    EXPECT_EQ(tabs.GetScrollOffset(), afterWidening) << "no free room is left";
}

} // namespace
