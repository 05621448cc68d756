#include "ui/CToolTipCtrl.h"
#include "ui/CDialogButton.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include "TestPaths.h"

namespace {

// Notes what the tip's timers did as they run: on a busy machine the show
// and the auto-pop can both run within one pump, unseen by a poll between.
class TimedToolTip : public CToolTipCtrl {
public:
    bool shownByTimer = false;
    bool hiddenAfterShown = false;

protected:
    void OnTimer(UINT id) override
    {
        CToolTipCtrl::OnTimer(id);
        if (IsTipShown())
            shownByTimer = true;
        else if (shownByTimer)
            hiddenAfterShown = true;
    }
};

class ToolTipTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(tips.Create());
        // Tips show as soon as the mouse is over a tool and stay.
        tips.SetDelayTime(CToolTipCtrl::TTDT_AUTOMATIC, 0);
        ASSERT_TRUE(find.Create(&host, 10, RECT{10, 10, 110, 40}));
        ASSERT_TRUE(reset.Create(&host, 11, RECT{120, 10, 220, 40}));
    }
    void TearDown() override
    {
        tips.DestroyWindow();
        GuiTest::TearDown();
    }
    // Waits for the timers of the tip; the bound only ends a failing test,
    // and is wide enough for a machine whose cores are all busy.
    template <typename Condition>
    static bool PumpUntil(Condition done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    bool PumpUntil(bool shown)
    {
        return PumpUntil([&] { return tips.IsTipShown() == shown; });
    }

    TimedToolTip tips;
    CDialogButton find{L"Find", false, nullptr};
    CDialogButton reset{L"Reset", false, nullptr};
};

// Whole-window and rectangle tools: the tip follows the tool under the
// mouse, goes on a press, and returns only after the mouse left the tool.
TEST_F(ToolTipTest, TipFollowsTheToolUnderTheMouse)
{
    const RECT rightHalf{50, 0, 100, 30};
    ASSERT_TRUE(tips.AddTool(find, L"Find next match (F3)", &rightHalf, 1));
    ASSERT_TRUE(tips.AddTool(reset, L"Reset filter"));
    EXPECT_EQ(tips.GetToolCount(), 2);

    plat::SimulateMouseMove(find, POINT{10, 10});
    EXPECT_FALSE(tips.IsTipShown());
    plat::SimulateMouseMove(find, POINT{60, 10});
    ASSERT_TRUE(tips.IsTipShown());
    EXPECT_EQ(tips.GetShownText(), L"Find next match (F3)");
    // Below the mouse point.
    POINT screen{60, 10};
    find.ClientToScreen(&screen);
    RECT tip;
    tips.GetWindowRect(&tip);
    EXPECT_EQ(tip.left, screen.x);
    EXPECT_GT(tip.top, screen.y);

    plat::SimulateMouseMove(reset, POINT{5, 5});
    EXPECT_EQ(tips.GetShownText(), L"Reset filter");
    tips.UpdateTipText(L"Reset the filter", reset);
    EXPECT_EQ(tips.GetShownText(), L"Reset the filter");

    plat::SimulateMouseDown(reset, plat::MouseButton::Left, POINT{5, 5});
    EXPECT_FALSE(tips.IsTipShown());
    plat::SimulateMouseUp(reset, plat::MouseButton::Left, POINT{5, 5});
    plat::SimulateMouseMove(reset, POINT{8, 8});
    EXPECT_FALSE(tips.IsTipShown());
    plat::SimulateMouseMove(find, POINT{10, 10});
    plat::SimulateMouseMove(reset, POINT{8, 8});
    EXPECT_TRUE(tips.IsTipShown());

    plat::SimulateMouseLeave(reset);
    EXPECT_FALSE(tips.IsTipShown());
    tips.DelTool(reset);
    plat::SimulateMouseMove(reset, POINT{8, 8});
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_EQ(tips.GetToolCount(), 1);
}

// The mouse over a disabled button reaches its parent; the tip still shows.
TEST_F(ToolTipTest, DisabledToolStillShowsItsTip)
{
    ASSERT_TRUE(tips.AddTool(find, L"Find previous match (Shift+F3)"));
    find.EnableWindow(false);
    plat::SimulateMouseMove(find, POINT{30, 10});
    ASSERT_TRUE(tips.IsTipShown());
    EXPECT_EQ(tips.GetShownText(), L"Find previous match (Shift+F3)");
    // Off the button, on the bare parent.
    plat::SimulateMouseMove(host, POINT{300, 200});
    EXPECT_FALSE(tips.IsTipShown());
}

// An inactive control shows nothing; a relayed move counts as the user's.
TEST_F(ToolTipTest, InactiveControlShowsNothing)
{
    ASSERT_TRUE(tips.AddTool(find, L"Find"));
    tips.Activate(false);
    plat::SimulateMouseMove(find, POINT{30, 10});
    EXPECT_FALSE(tips.IsTipShown());
    tips.Activate(true);
    tips.RelayEvent(find, WM_MOUSEMOVE, 0, MAKELPARAM(31, 10));
    EXPECT_TRUE(tips.IsTipShown());
    tips.Activate(false);
    EXPECT_FALSE(tips.IsTipShown());
}

// A window that finds its tools itself: each record under the mouse is its
// own tool with its own text; no record, no tip.
TEST_F(ToolTipTest, HitTestSuppliesToolsAndTexts)
{
    int asked = 0;
    tips.SetHitTest(host, [&](POINT point, CToolTipCtrl::ToolHit& hit) {
        ++asked;
        if (point.y < 100 || point.y >= 140)
            return false;
        const int column = point.x / 100;
        hit.id = std::uintptr_t(column);
        hit.rect = RECT{column * 100, 100, column * 100 + 100, 140};
        hit.text = L"cell " + std::to_wstring(column);
        return true;
    });
    plat::SimulateMouseMove(host, POINT{150, 120});
    EXPECT_EQ(tips.GetShownText(), L"cell 1");
    plat::SimulateMouseMove(host, POINT{250, 120});
    EXPECT_EQ(tips.GetShownText(), L"cell 2");
    plat::SimulateMouseMove(host, POINT{250, 200});
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_EQ(asked, 3);
    tips.SetHitTest(host, nullptr);
    plat::SimulateMouseMove(host, POINT{150, 120});
    EXPECT_FALSE(tips.IsTipShown());
}

// With the delays: the tip waits for the initial delay and goes after the
// auto-pop time, not to return while the mouse stays on the tool.
TEST_F(ToolTipTest, DelaysShowAndPopTheTip)
{
    tips.SetDelayTime(CToolTipCtrl::TTDT_INITIAL, 30);
    tips.SetDelayTime(CToolTipCtrl::TTDT_AUTOPOP, 150);
    ASSERT_TRUE(tips.AddTool(find, L"Find"));
    plat::SimulateMouseMove(find, POINT{30, 10});
    EXPECT_FALSE(tips.IsTipShown());
    ASSERT_TRUE(PumpUntil([&] { return tips.shownByTimer; }));
    ASSERT_TRUE(PumpUntil([&] { return tips.hiddenAfterShown; }));
    EXPECT_FALSE(tips.IsTipShown());
    plat::SimulateMouseMove(find, POINT{31, 10});
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Pump();
    EXPECT_FALSE(tips.IsTipShown());

    tips.SetDelayTime(CToolTipCtrl::TTDT_AUTOMATIC, -1);
    EXPECT_EQ(tips.GetDelayTime(CToolTipCtrl::TTDT_INITIAL), 500);
    EXPECT_EQ(tips.GetDelayTime(CToolTipCtrl::TTDT_RESHOW), 100);
    EXPECT_EQ(tips.GetDelayTime(CToolTipCtrl::TTDT_AUTOPOP), 5000);
}

// Line breaks always start a new line; a maximum width wraps long lines.
TEST_F(ToolTipTest, TextWrapsAtTheMaximumWidth)
{
    const std::wstring text = L"Filter signals (wildcards '*' and '?' applicable)";
    ASSERT_TRUE(tips.AddTool(find, text));
    plat::SimulateMouseMove(find, POINT{30, 10});
    RECT oneLine;
    tips.GetWindowRect(&oneLine);
    tips.Pop();

    tips.SetMaxTipWidth(120);
    tips.UpdateTipText(text, find);
    // Off the tool and back.
    plat::SimulateMouseMove(host, POINT{300, 200});
    plat::SimulateMouseMove(find, POINT{30, 10});
    ASSERT_TRUE(tips.IsTipShown());
    RECT wrapped;
    tips.GetWindowRect(&wrapped);
    EXPECT_LE(wrapped.Width(), 120 + 10);
    EXPECT_GE(wrapped.Height(), 2 * oneLine.Height() - 12);

    plat::Bitmap shot;
    ASSERT_TRUE(tips.PrintClient(shot));
    EXPECT_EQ(shot.GetPixel(2, 2), plat::GetSysColor(COLOR_INFOBK));
    EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("tool-tip.png")));

    tips.SetMaxTipWidth(-1);
    tips.UpdateTipText(L"Name\nDescription", find);
    RECT twoLines;
    tips.GetWindowRect(&twoLines);
    EXPECT_GE(twoLines.Height(), 2 * oneLine.Height() - 12);
}

// Either side may go first without the other touching freed memory.
TEST_F(ToolTipTest, ToolsAndControlOutliveEachOther)
{
    auto button = std::make_unique<CDialogButton>(L"Gone", false, nullptr);
    ASSERT_TRUE(button->Create(&host, 12, RECT{10, 50, 110, 80}));
    ASSERT_TRUE(tips.AddTool(*button, L"Gone soon"));
    plat::SimulateMouseMove(*button, POINT{5, 5});
    EXPECT_TRUE(tips.IsTipShown());
    button.reset();
    Pump();
    plat::SimulateMouseMove(host, POINT{20, 60});
    EXPECT_FALSE(tips.IsTipShown());

    {
        CToolTipCtrl shortLived;
        ASSERT_TRUE(shortLived.Create());
        ASSERT_TRUE(shortLived.AddTool(find, L"Find"));
    }
    Pump();
    plat::SimulateMouseMove(find, POINT{30, 10});
    plat::SimulateMouseMove(host, POINT{300, 200});
    EXPECT_FALSE(tips.IsTipShown());
}

} // namespace
