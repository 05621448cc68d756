// Dragging a splitter bar with synthesised input: the limits, the ways of
// ending a drag, the notification to the parent, and the drag rectangle.

#include "core/ResourceString.h"
#include "ui/gfx/GraphEx.h"
#include "ui/CDivider.h"
#include "ui/CLayeredDragRectWnd.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "InputScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The divider's id; every notification must carry it as idFrom.
constexpr UINT DividerId = 17;
// The host's client size; a horizontal bar moves within the height and a vertical one within the
// width.
constexpr int HostWidth = 400;
constexpr int HostHeight = 300;
// The bar's size across its axis; since the position is the bar's leading edge, the far limit
// subtracts it.
constexpr int BarThickness = 6;

// The parent: keeps every notification the bar sends.
class DividerHost : public plat::Wnd {
public:
    // One notification as received: the code, sender id and window, and the position from the
    // DividerNotification around the header.
    struct Received {
        UINT code;
        std::uintptr_t id;
        HWND from;
        std::int32_t position;
    };
    std::vector<Received> notifications;

protected:
    bool OnNotify(WPARAM, NMHDR* header, LRESULT* result) override
    {
        // Every notification is read as a DividerNotification, which holds because CDivider bars
        // are the host's only notifying children in these tests.
        const auto* notification = reinterpret_cast<const DividerNotification*>(header);
        notifications.push_back({header->code, header->idFrom, header->hwndFrom, notification->position});
        *result = 0;
        return true;
    }
};

class DividerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        if (!IsHighColorDisplay())
            GraphEx_Init();
        // The previous loader is kept for TearDown; plat::LoadString lets LoadResourceString read
        // the resource string in the hint-text test.
        m_previousStrings = SetStringTableLoader(&plat::LoadString);
        // A visible popup at screen (100, 100), so host client and screen coordinates differ,
        // which TrackedEdge has to convert.
        ASSERT_TRUE(host.Create(nullptr, 0, RECT{100, 100, 100 + HostWidth, 100 + HostHeight},
                                plat::WS_POPUP | plat::WS_VISIBLE));
    }
    void TearDown() override
    {
        divider.DestroyWindow();
        host.DestroyWindow();
        // A few rounds of pumping run messages posted during destruction before the loader is
        // restored and the next test starts.
        for (int i = 0; i < 3; ++i)
            plat::PumpMessages();
        SetStringTableLoader(m_previousStrings);
    }

    // A vertical bar at x = 150 across the host, or a horizontal one at y = 150.
    void CreateDivider(bool horizontal)
    {
        // Either bar starts at position 150, is 6 thick and spans the host.
        const RECT rect = horizontal ? RECT{0, 150, HostWidth, 150 + BarThickness}
                                     : RECT{150, 0, 150 + BarThickness, HostHeight};
        // The last two arguments are the axis and the gripper flag that GripperAndFramePaintings
        // varies.
        ASSERT_TRUE(divider.Create(plat::WS_CHILD | plat::WS_VISIBLE, rect, &host, DividerId, horizontal, true));
        ASSERT_EQ(divider.GetPosition(), 150);
        // A horizontal bar moves up and down, so it shows the north-south cursor; a vertical one
        // shows the west-east cursor.
        EXPECT_EQ(divider.GetCursor(), horizontal ? plat::IDC_SIZENS : plat::IDC_SIZEWE);
    }

    // A point of the bar's client area moved by `along` on its axis.
    static POINT Along(bool horizontal, int along) { return horizontal ? POINT{200, 3 + along} : POINT{3 + along, 100}; }

    // Presses the bar at its grab point, then plays the steps.
    void Drag(bool horizontal, std::vector<std::function<void()>> steps)
    {
        // The press returns only after the drag is over, so the steps are queued first; stalled
        // then tells whether they ended it.
        script.Start(std::move(steps));
        plat::SimulateMouseDown(divider, plat::MouseButton::Left, Along(horizontal, 0));
        EXPECT_FALSE(script.stalled) << "the steps did not end the drag";
        // However a drag ends, the bar must have given up mouse capture.
        EXPECT_EQ(plat::Wnd::GetCapture(), nullptr);
    }

    std::function<void()> MoveBy(bool horizontal, int along)
    {
        return [this, horizontal, along] {
            // MK_LBUTTON marks the left button as still held, as in a real drag.
            plat::SimulateMouseMove(divider, Along(horizontal, along), MK_LBUTTON);
        };
    }
    std::function<void()> Release(bool horizontal, int along)
    {
        return [this, horizontal, along] {
            plat::SimulateMouseUp(divider, plat::MouseButton::Left, Along(horizontal, along));
        };
    }

    // The tracking rectangle's edge on the bar's axis, relative to the host's
    // client area.
    int TrackedEdge(bool horizontal) const
    {
        RECT shown;
        GetDragRectWnd().GetWindowRect(&shown);
        POINT origin{0, 0};
        host.ClientToScreen(&origin);
        // The rectangle's screen edge minus the host client origin; for example, a left edge at
        // screen x 140 with the client at x 100 gives 40.
        return horizontal ? shown.top - origin.y : shown.left - origin.x;
    }

    // The last drag ended with the bar at the position and told the parent.
    void ExpectNotified(std::size_t count, std::int32_t position)
    {
        // ASSERT stops the test before back() when the count differs.
        ASSERT_EQ(host.notifications.size(), count);
        const DividerHost::Received& last = host.notifications.back();
        EXPECT_EQ(last.code, 0xF000u);
        EXPECT_EQ(last.id, DividerId);
        EXPECT_EQ(last.from, divider.GetSafeHwnd());
        EXPECT_EQ(last.position, position);
        // The bar's own position must agree with what it reported.
        EXPECT_EQ(divider.GetPosition(), position);
    }

    DividerHost host;
    CDivider divider;
    InputScript script;

private:
    StringTableLoader m_previousStrings = nullptr;
};

// Each TEST_P runs twice: false for a vertical bar, true for a horizontal one.
class DividerAxisTest : public DividerTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Horizontal() const { return GetParam(); }
    // The host's length along the bar's axis: 300 for a horizontal bar, 400 for a vertical one.
    int Room() const { return Horizontal() ? HostHeight : HostWidth; }
};

TEST_P(DividerAxisTest, DragBeyondBothLimitsIsClampedAndReported)
{
    const bool horizontal = Horizontal();
    CreateDivider(horizontal);
    // The bar is held within [40, Room - 30 - 6]; the upper end is 364 for a vertical bar and 264
    // for a horizontal one.
    divider.SetMinBefore(40);
    divider.SetMinAfter(30);
    int trackedBefore = -1;
    int trackedAfter = -1;
    bool shownDuringDrag = false;
    // Moving 1000 either way overshoots both limits; the lambdas read the tracking rectangle
    // between moves, while the drag still runs.
    Drag(horizontal, {MoveBy(horizontal, -1000),
                      [&] {
                          trackedBefore = TrackedEdge(horizontal);
                          shownDuringDrag = GetDragRectWnd().IsWindowVisible();
                      },
                      MoveBy(horizontal, 1000), [&] { trackedAfter = TrackedEdge(horizontal); },
                      Release(horizontal, 1000)});
    EXPECT_TRUE(shownDuringDrag);
    EXPECT_EQ(trackedBefore, 40);
    EXPECT_EQ(trackedAfter, Room() - 30 - BarThickness);
    EXPECT_FALSE(GetDragRectWnd().IsWindowVisible());
    // Release at +1000 leaves the bar at the after-limit, reported once.
    ExpectNotified(1, Room() - 30 - BarThickness);
}

TEST_P(DividerAxisTest, EveryWayOfEndingKeepsTheTrackedPosition)
{
    const bool horizontal = Horizontal();
    CreateDivider(horizontal);
    struct Ending {
        const char* name;
        std::function<void()> step;
    };
    // Escape, a left-button release, and a right-button press with the left held each end the
    // drag; each must keep the position tracked so far.
    const std::vector<Ending> endings{
        {"Escape", [this] { plat::SimulateKey(divider, VK_ESCAPE); }},
        {"left button up", Release(horizontal, 20)},
        {"right button down",
         [this, horizontal] {
             plat::SimulateMouseDown(divider, plat::MouseButton::Right, Along(horizontal, 20), MK_LBUTTON);
         }},
    };
    std::size_t count = 0;
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Read each round, since every earlier ending moved the bar: the rounds end at 170, 190
        // and 210.
        const int start = divider.GetPosition();
        bool stillDragging = false;
        // A key other than Escape is swallowed and the drag goes on.
        Drag(horizontal, {MoveBy(horizontal, 20), [this] { plat::SimulateKey(divider, 'A'); },
                          [&] { stillDragging = plat::Wnd::GetCapture() == &divider; }, ending.step});
        EXPECT_TRUE(stillDragging);
        // One more notification per ending, e.g. the third expects 3 and start + 20 = 210.
        ExpectNotified(++count, start + 20);
    }
}

TEST_P(DividerAxisTest, ClickWithoutMovingReportsTheUnchangedPosition)
{
    const bool horizontal = Horizontal();
    CreateDivider(horizontal);
    // Release at the grab point without any move.
    Drag(horizontal, {Release(horizontal, 0)});
    // An unmoved click still notifies, with the unchanged 150.
    ExpectNotified(1, 150);
}

TEST_P(DividerAxisTest, LimitsBeyondTheRoomHoldTheBarAtTheDragMinimum)
{
    const bool horizontal = Horizontal();
    CreateDivider(horizontal);
    // Both limits together exceed the room, e.g. 350 and 350 in 400; the bar still ends at Room -
    // 50 after a drag back by 100, the before limit.
    divider.SetMinBefore(Room() - 50);
    divider.SetMinAfter(Room() - 50);
    Drag(horizontal, {MoveBy(horizontal, -100), Release(horizontal, -100)});
    ExpectNotified(1, Room() - 50);
}

// The generator names the instances Vertical and Horizontal instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Axes, DividerAxisTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Horizontal" : "Vertical");
                         });

TEST_F(DividerTest, WithoutLayeredWindowsTheDragStillMovesTheBar)
{
    // A display of 8 bits per pixel: the tracking rectangle is drawn by
    // inversion instead of the translucent window.
    GraphEx_Exit();
    // After GraphEx_Exit, ShowDragRect returns false: no layered window shows the rectangle.
    EXPECT_FALSE(ShowDragRect(RECT{0, 0, 50, 50}, false, false, false));
    CreateDivider(false);
    // Moves to 30 then 60 from the grab point; release at 60 gives 150 + 60 = 210.
    Drag(false, {MoveBy(false, 30), MoveBy(false, 60), Release(false, 60)});
    // Restored before ExpectNotified, whose ASSERT could return early and leave GraphEx shut down
    // for later tests.
    GraphEx_Init();
    ExpectNotified(1, 210);
}

TEST_F(DividerTest, GripperAndFramePaintings)
{
    for (const bool gripper : {true, false}) {
        SCOPED_TRACE(gripper ? "gripper" : "frame");
        CDivider bar;
        ASSERT_TRUE(bar.Create(plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 100, HostWidth, 110}, &host, 1, true,
                               gripper));
        plat::Bitmap image;
        ASSERT_TRUE(bar.PrintClient(image));
        const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
        const COLORREF light = plat::GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF shadow = plat::GetSysColor(COLOR_BTNSHADOW);
        if (gripper) {
            // Centre (200, 5): grips of 100 x 3 at y 2 and 5, each with a
            // light top and a dark bottom line; face beside them.
            EXPECT_EQ(image.GetPixel(5, 5), face);
            EXPECT_EQ(image.GetPixel(200, 2), light);
            EXPECT_EQ(image.GetPixel(200, 4), shadow);
            EXPECT_EQ(image.GetPixel(200, 5), light);
            EXPECT_EQ(image.GetPixel(200, 7), shadow);
            EXPECT_EQ(image.GetPixel(149, 3), face);
        } else {
            // Frame style: the top and bottom rows are edge lines unlike the face, the middle row
            // is face.
            EXPECT_NE(image.GetPixel(5, 0), face);
            EXPECT_EQ(image.GetPixel(5, 5), face);
            EXPECT_NE(image.GetPixel(5, 9), face);
        }
    }
}

// Pixels of the drag rectangle: a black frame around a face-coloured line and
// a shadow-coloured inside, or only black when it is too small.
TEST_F(DividerTest, DragRectPainting)
{
    // The top band is the caption height plus 2 with a caption, and 6 without.
    const int captionBand = plat::GetSystemMetrics(SM_CYCAPTION) + 2;
    struct Case {
        const char* name;
        RECT rect;
        bool caption;
        bool onlyBlack;
    };
    // From the left, the frame is black columns 0 to 5, face at 6 and shadow from 7, mirrored on
    // the right; 15 wide is the least that fits: 6 + 1 + 1 + 1 + 6. 14 wide and band + 8 high lack
    // the shadow line and are all black.
    const std::vector<Case> cases{
        {"14 wide", RECT{10, 10, 24, 110}, false, true},
        {"15 wide", RECT{10, 10, 25, 110}, false, false},
        {"band + 8 high", RECT{10, 10, 110, 10 + 6 + 8}, false, true},
        {"caption band + 8 high", RECT{10, 10, 110, 10 + captionBand + 8}, true, true},
        {"large with caption band", RECT{10, 10, 210, 110}, true, false},
    };
    CLayeredDragRectWnd window;
    ASSERT_TRUE(window.Create());
    const COLORREF black = RGB(0, 0, 0);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        window.ShowAt(test.rect, test.caption, false);
        plat::Bitmap image;
        ASSERT_TRUE(window.PrintClient(image));
        // The client is exactly the rectangle's size, so pixel offsets count from the rectangle's
        // top-left.
        ASSERT_EQ(image.Width(), test.rect.Width());
        ASSERT_EQ(image.Height(), test.rect.Height());
        const int band = test.caption ? captionBand : 6;
        const int w = image.Width();
        const int h = image.Height();
        if (test.onlyBlack) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(image.GetPixel(x, y), black) << x << "," << y;
            // Black-only cases skip the frame checks.
            continue;
        }
        // Columns 0 to 5 and rows up to band - 1 are black, the face line runs at column 6 and row
        // band, and the shadow starts at (7, band + 1); at the far side the face is at w - 7 and
        // black from w - 6.
        EXPECT_EQ(image.GetPixel(5, band), black);
        EXPECT_EQ(image.GetPixel(6, band - 1), black);
        EXPECT_EQ(image.GetPixel(6, band), plat::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(image.GetPixel(w - 7, h - 7), plat::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(image.GetPixel(7, band + 1), plat::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(image.GetPixel(w - 8, h - 8), plat::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(image.GetPixel(w - 6, h - 6), black);
    }
    window.Hide();
    EXPECT_FALSE(window.IsWindowVisible());
}

TEST_F(DividerTest, DragRectHintTextIsDrawnInsideTheShadow)
{
    CLayeredDragRectWnd window;
    ASSERT_TRUE(window.Create());
    // The last flag asks for the hint text on a 400 x 120 rectangle.
    window.ShowAt(RECT{0, 0, 400, 120}, false, true);
    plat::Bitmap image;
    ASSERT_TRUE(window.PrintClient(image));
    const COLORREF shadow = plat::GetSysColor(COLOR_BTNSHADOW);
    int textPixels = 0;
    // Counts pixels unlike the shadow inside a 17-pixel inset; more than 20 means text was drawn
    // there.
    for (int y = 17; y < 103; ++y)
        for (int x = 17; x < 383; ++x)
            textPixels += image.GetPixel(x, y) != shadow ? 1 : 0;
    EXPECT_GT(textPixels, 20);
    // The hint comes from resource string 10010.
    EXPECT_EQ(LoadResourceString(10010), L"Press the CTRL key to avoid docking.");
}

// The drag rectangle belongs to the main window when there is one: it goes
// when the main window is destroyed, and the next drag makes it anew.
TEST_F(DividerTest, DragRectIsOwnedByTheMainWindow)
{
    // Drops any drag window from earlier tests so the next ShowDragRect makes one owned by the new
    // frame.
    GetDragRectWnd().DestroyWindow();
    plat::MainFrameWnd frame;
    ASSERT_TRUE(frame.CreateFrame(RECT{0, 0, 400, 300}, L"Main"));
    ASSERT_EQ(plat::MainFrameWnd::GetMainWindow(), &frame);
    ASSERT_TRUE(ShowDragRect(RECT{10, 10, 110, 110}, false, false, false));
    EXPECT_TRUE(GetDragRectWnd().IsWindowVisible());
    RECT shown;
    GetDragRectWnd().GetWindowRect(&shown);
    // The window sits exactly at the given rectangle, so ShowDragRect takes screen coordinates.
    EXPECT_EQ(shown, (RECT{10, 10, 110, 110})) << "still placed on the screen";
    frame.DestroyWindow();
    EXPECT_EQ(plat::MainFrameWnd::GetMainWindow(), nullptr);
    // Destroying the frame took the drag window with it.
    EXPECT_FALSE(GetDragRectWnd().IsCreated()) << "it went with its owner";
    // Without a main window the next drag makes a window of its own.
    ASSERT_TRUE(ShowDragRect(RECT{20, 20, 120, 120}, false, false, false));
    EXPECT_TRUE(GetDragRectWnd().IsWindowVisible());
    ShowDragRect(RECT{}, false, false, true);
}

} // namespace
