#include "kelvora-app/views/CScrollTool.h"
#include "kelvora-app/views/IMutableScroller.h"
#include "platform/Bitmap.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// One notification as the parent received it: its code, the position change and the overshoot
// reported with it.
struct Notice {
    UINT code;
    std::int64_t delta;
    std::int32_t overshoot;
};

class NoticeParent : public plat::Wnd {
public:
    std::vector<Notice> notices;

protected:
    // Every notification that reaches the parent is read as an NMSCROLLTOOL, whatever its code,
    // and kept in arrival order; returning true marks it handled.
    bool OnNotify(WPARAM, NMHDR* header, LRESULT* result) override
    {
        const auto* info = reinterpret_cast<NMSCROLLTOOL*>(header);
        notices.push_back({header->code, info->delta, info->overshoot});
        *result = 0;
        return true;
    }
};

class ScrollToolTest : public ::testing::Test {
protected:
    // Horizontal tool 216 x 16: buttons of 16, a track of 184 pixels.
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 300, 100}, plat::WS_POPUP));
        ASSERT_TRUE(tool.Create(plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 216, 16}, &parent, 3804, true));
        // The size message is sent directly so that the buttons, track and thumb are laid out
        // before the first range is set.
        tool.SendMessage(WM_SIZE, 0, MAKELPARAM(216, 16));
        ASSERT_TRUE(tool.SetRange(0, 1000, 1, 100, false));
        tool.EnableWindow(true);
        parent.notices.clear();
    }
    void TearDown() override { parent.DestroyWindow(); }

    // x and y are packed into the low and high words of lParam, as mouse messages carry them.
    void Mouse(UINT message, int x, int y) { tool.SendMessage(message, 0, MAKELPARAM(x, y)); }
    void Tick(UINT id, int count)
    {
        // Each message stands for one expiry of the timer with the given id.
        for (int i = 0; i < count; ++i)
            tool.SendMessage(WM_TIMER, id, 0);
    }

    NoticeParent parent;
    CScrollTool tool;
};

TEST_F(ScrollToolTest, SetPosClampsAndAlwaysNotifiesTheRealDelta)
{
    struct Case {
        std::int64_t wanted, landed, delta;
    };
    // With page 100 the highest position is 1000 − 100 = 900. A request for 2000 lands on 900 with
    // delta 900 from 0. Asking for 900 again still sends one notice, with delta 0. A request for
    // −5 lands on 0 with delta −900.
    const Case cases[] = {{2000, 900, 900}, {900, 900, 0}, {-5, 0, -900}, {450, 450, 450}};
    for (const Case& c : cases) {
        parent.notices.clear();
        tool.SetPos(c.wanted, false);
        EXPECT_EQ(tool.GetPos(), c.landed) << c.wanted;
        ASSERT_EQ(parent.notices.size(), 1u);
        EXPECT_EQ(parent.notices[0].code, CScrollTool::kPositionChanged);
        EXPECT_EQ(parent.notices[0].delta, c.delta) << c.wanted;
    }
}

TEST_F(ScrollToolTest, InvalidRangeDisablesAndParksSilently)
{
    struct Case {
        std::int64_t minimum, maximum, line, page;
    };
    // These ranges are refused: a negative page, a negative line, a page of 90 that equals the
    // span 100 − 10, an empty range, and a page far larger than a span of 5 near the top of int64.
    const Case cases[] = {{10, 100, 1, -1}, {10, 100, -1, 5}, {10, 100, 1, 90}, {10, 10, 0, 0},
                          {std::numeric_limits<std::int64_t>::max() - 5, std::numeric_limits<std::int64_t>::max(), 1,
                           std::numeric_limits<std::int64_t>::max()}};
    for (const Case& c : cases) {
        tool.EnableWindow(true);
        tool.SetPos(50, false);
        parent.notices.clear();
        // Although notify is true, the refused range parks the position at the minimum without
        // sending any notice.
        EXPECT_FALSE(tool.SetRange(c.minimum, c.maximum, c.line, c.page, true));
        EXPECT_FALSE(tool.IsWindowEnabled());
        EXPECT_FALSE(tool.IsThumbShown());
        EXPECT_EQ(tool.GetPos(), c.minimum);
        EXPECT_TRUE(parent.notices.empty());
        ASSERT_TRUE(tool.SetRange(0, 1000, 1, 100, false));
    }
}

TEST_F(ScrollToolTest, ThumbSizeFollowsThePageWithoutOverflowOnHugeRanges)
{
    const std::int64_t big = std::int64_t(1) << 62;
    struct Case {
        std::int64_t minimum, maximum, page;
        int size;
    };
    // The thumb length is 184 × page / span, rounded down, and never less than 10 pixels. In the
    // third case neither the span 2^63 nor the product 184 × 2^62 fits in int64, yet the result
    // must still be 92.
    const Case cases[] = {
        {0, 1000, 100, 18},                            // 184 × 100 / 1000
        {0, 1000000000000, 0, 10},                     // never below 10 pixels
        {-big, big, big, 92},                          // 184 × 2^62 / 2^63: would wrap in 64 bits
        {0, std::numeric_limits<std::int64_t>::max(), big, 92},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tool.SetRange(c.minimum, c.maximum, 1, c.page, false));
        EXPECT_EQ(tool.GetThumbSize(), c.size) << c.page;
        EXPECT_TRUE(tool.IsThumbShown());
        tool.SetPos(c.maximum, false);
        const RECT thumb = tool.GetThumbRect();
        // The forward button starts at 216 − 16 = 200, so at the top position the thumb must end
        // at 199 or 200.
        EXPECT_LE(thumb.right, 200) << "thumb ends at the forward button";
        EXPECT_GE(thumb.right, 199);
    }
}

TEST_F(ScrollToolTest, ARefusedRangeKeepsTheThumbWithinTheTrackWhenLaidOutAgain)
{
    // A refused range leaves a page beyond the range; the next layout must
    // still see a thumb at most as long as the track, so none is shown.
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t minimum, maximum, page;
    };
    const Case cases[] = {{0, 1000, 5000}, {top - 5, top, top}, {-top, 10 - top, top}};
    for (const Case& c : cases) {
        EXPECT_FALSE(tool.SetRange(c.minimum, c.maximum, 1, c.page, false));
        // Laying the tool out again after a refusal must keep the thumb length between 10 and the
        // 184-pixel track.
        tool.SendMessage(WM_SIZE, 0, MAKELPARAM(216, 16));
        EXPECT_GE(tool.GetThumbSize(), 10) << c.page;
        EXPECT_LE(tool.GetThumbSize(), 184) << c.page;
        EXPECT_FALSE(tool.IsThumbShown()) << c.page;
        ASSERT_TRUE(tool.SetRange(0, 1000, 1, 100, false));
    }
}

TEST_F(ScrollToolTest, WheelStepsAsManyLinesAsTheSystemSettingSays)
{
    const int saved = plat::GetWheelScrollLines();
    for (const int lines : {1, 5}) {
        plat::SetWheelScrollLines(lines);
        ASSERT_EQ(plat::GetWheelScrollLines(), lines);
        tool.SetPos(100, false);
        // The wheel delta is carried in the high word of wParam. A delta of −120 is one notch
        // towards the user and moves forward by the configured line count.
        tool.SendMessage(WM_MOUSEWHEEL, WPARAM(std::uint16_t(-120)) << 16, 0);
        EXPECT_EQ(tool.GetPos(), 100 + lines) << "a notch towards the user";
        tool.SendMessage(WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
        EXPECT_EQ(tool.GetPos(), 100) << "a notch away";
    }
    // The system setting is restored so that later tests see the wheel step they started with.
    plat::SetWheelScrollLines(saved);
}

TEST_F(ScrollToolTest, HeldArrowScrollsAtOnceThenRepeatsAfterSixTicks)
{
    // x = 210 lies on the forward button (200..216). The press steps one line at once; timer 4
    // then waits six ticks and steps one line per tick, so three more ticks give 4.
    Mouse(WM_LBUTTONDOWN, 210, 8);
    EXPECT_EQ(tool.GetPos(), 1);
    Tick(4, 6);
    EXPECT_EQ(tool.GetPos(), 1) << "initial delay";
    Tick(4, 3);
    EXPECT_EQ(tool.GetPos(), 4);
    // Moving onto the track at x = 100 keeps the press but stops the repeat while the pointer is
    // away from the arrow.
    Mouse(WM_MOUSEMOVE, 100, 8);
    Tick(4, 2);
    EXPECT_EQ(tool.GetPos(), 4) << "no repeat while the pointer is off the arrow";
    Mouse(WM_LBUTTONUP, 100, 8);
    // A double click on an arrow is a second press.
    Mouse(WM_LBUTTONDBLCLK, 5, 8);
    EXPECT_EQ(tool.GetPos(), 3);
    Mouse(WM_LBUTTONUP, 5, 8);
}

TEST_F(ScrollToolTest, HeldTrackPagesUntilTheThumbReachesThePointer)
{
    // x = 150 lies past the thumb, so the press pages forward by 100 at once. Timer 3 keeps paging
    // and must stop once the thumb covers the pointer, well before position 900.
    Mouse(WM_LBUTTONDOWN, 150, 8);
    EXPECT_EQ(tool.GetPos(), 100);
    Tick(3, 30);
    const RECT thumb = tool.GetThumbRect();
    EXPECT_LE(thumb.left, 150);
    EXPECT_GT(thumb.right + 9, 150) << "stopped where the thumb reached the pointer";
    EXPECT_LT(tool.GetPos(), 900);
    Mouse(WM_LBUTTONUP, 150, 8);
}

TEST_F(ScrollToolTest, ThumbDragSnapsBackOutsideTheBandAndReportsOvershoot)
{
    const RECT thumb = tool.GetThumbRect();
    // Pressing inside the thumb starts a drag and sends kThumbPressed.
    Mouse(WM_LBUTTONDOWN, thumb.left + 2, 8);
    ASSERT_FALSE(parent.notices.empty());
    EXPECT_EQ(parent.notices.back().code, CScrollTool::kThumbPressed);

    Mouse(WM_MOUSEMOVE, thumb.left + 2 + 83, 8);
    // The thumb can travel 184 − 18 = 166 pixels to cover positions 0..900, so a move of 83 pixels
    // gives 900 × 83 / 166 = 450.
    EXPECT_EQ(tool.GetPos(), 900 * 83 / 166);
    // 120 pixels below a 16-pixel tool is outside the band in which the drag follows the pointer,
    // so the position returns to where the drag started.
    Mouse(WM_MOUSEMOVE, thumb.left + 2 + 83, 8 + 120);
    EXPECT_EQ(tool.GetPos(), 0) << "back where the drag started";
    Mouse(WM_MOUSEMOVE, 250, 8);
    EXPECT_EQ(tool.GetPos(), 900);
    // Past the right end the position clamps at 900. The notice carries how far the pointer went
    // beyond the tool's width: 250 − 216 = 34.
    EXPECT_EQ(parent.notices.back().overshoot, 250 - 216);

    Mouse(WM_LBUTTONUP, 250, 8);
    EXPECT_EQ(parent.notices.back().code, CScrollTool::kThumbReleased);
}

TEST_F(ScrollToolTest, DisablingEndsAPressAndAThumbDrag)
{
    Mouse(WM_LBUTTONDOWN, 210, 8);
    ASSERT_EQ(tool.GetPos(), 1);
    // Disabling ends the held arrow press, so enabling the tool again does not restart the repeat.
    tool.EnableWindow(false);
    tool.EnableWindow(true);
    Tick(4, 10);
    EXPECT_EQ(tool.GetPos(), 1) << "the repeat ended with the press";

    const RECT thumb = tool.GetThumbRect();
    Mouse(WM_LBUTTONDOWN, thumb.left + 2, 8);
    // Disabling in the middle of a drag releases the thumb and reports it as a button release
    // would be reported.
    tool.EnableWindow(false);
    EXPECT_EQ(parent.notices.back().code, CScrollTool::kThumbReleased);
    tool.EnableWindow(true);
    Mouse(WM_MOUSEMOVE, 150, 8);
    EXPECT_EQ(tool.GetPos(), 1) << "no drag after the release";
}

class CountingScroller : public IMutableScroller {
public:
    std::vector<int> parts;
    // Records each part the tool asks to scroll, instead of the tool moving itself.
    void Scroll(CScrollTool&, int part) override { parts.push_back(part); }
};

TEST_F(ScrollToolTest, ListenerTakesOverArrowPageAndWheelSteps)
{
    CountingScroller listener;
    tool.SetListener(&listener);
    Mouse(WM_LBUTTONDOWN, 210, 8);
    Mouse(WM_LBUTTONUP, 210, 8);
    Mouse(WM_LBUTTONDOWN, 150, 8);
    Mouse(WM_LBUTTONUP, 150, 8);
    // MAKELPARAM(0, 120) is used as wParam here only to put 120 in the high word, which is one
    // notch away from the user.
    tool.SendMessage(WM_MOUSEWHEEL, MAKELPARAM(0, 120), 0);
    // The forward arrow gives part 3 and a track click right of the thumb gives part 2. One wheel
    // notch away gives three part-0 steps. The tool's own position stays at 0 because the listener
    // handled every step.
    EXPECT_EQ(listener.parts, (std::vector<int>{3, 2, 0, 0, 0}));
    EXPECT_EQ(tool.GetPos(), 0);

    tool.SetListener(nullptr);
    tool.SendMessage(WM_MOUSEWHEEL, MAKELPARAM(0, -120), 0);
    // Without a listener, the same wheel setting moves the tool itself three lines forward.
    EXPECT_EQ(tool.GetPos(), 3);
    tool.EnableWindow(false);
    tool.LineForward();
    EXPECT_EQ(tool.GetPos(), 3) << "a disabled tool ignores steps";
}

} // namespace

namespace {

TEST_F(ScrollToolTest, PaintShowsTheThumbFaceOnlyWhileEnabled)
{
    tool.SetPos(450, false);
    const RECT thumb = tool.GetThumbRect();
    plat::Bitmap shot;
    ASSERT_TRUE(tool.PrintClient(shot));
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    // Two pixels inside the thumb's left edge show the button face colour.
    EXPECT_EQ(shot.GetPixel(thumb.left + 2, 2), face);
    // The track is drawn as a pattern of alternating pixels, so neighbouring pixels just left of
    // the thumb differ.
    EXPECT_NE(shot.GetPixel(thumb.left - 3, 2), shot.GetPixel(thumb.left - 2, 2)) << "dithered track";

    tool.EnableWindow(false);
    ASSERT_TRUE(tool.PrintClient(shot));
    // When the tool is disabled the thumb is not drawn, and the same spot shows the alternating
    // track pattern.
    EXPECT_NE(shot.GetPixel(thumb.left + 2, 2), shot.GetPixel(thumb.left + 3, 2)) << "no thumb, only the pattern";
}

} // namespace
