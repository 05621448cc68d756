// The tool-box layout a new user starts with survives minimising and
// restoring: all boxes at once (F11, Shift+F11) and one box at a time (its
// minimise button, then a double click on its strip). Every box comes back
// into its row, at its place there and with its size, and a restart with the
// profile that run wrote shows the same layout again. A restart fits the
// window onto the screen: the restarts are made from a window that already
// fits.

#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "platform/Bitmap.h"
#include "platform/ForegroundWindow.h"
#include "platform/InputSimulator.h"
#include "platform/Monitor.h"
#include "platform/qt/WndTestAccess.h"

#include "FirstStartApp.h"
#include "platform/PaneGeometry.h"
#include "PumpUntil.h"
#include "TestPaths.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>

namespace {

constexpr UINT kDockedBoxes[] = {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox,
                                 kSignalsToolBox};
constexpr UINT kF11 = VK_F1 + 10;
// "Within a few pixels": what the rows' fitting may hand round.
constexpr int kTolerance = 3;
// The status bar stands for everything below the bottom row.
constexpr UINT kStatusBar = 0;

using Layout = std::map<UINT, RECT>;

std::string Describe(const RECT& r)
{
    std::ostringstream text;
    text << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return text.str();
}

// The rectangles that moved by more than the tolerance.
std::string Moved(const Layout& now, const Layout& before)
{
    std::ostringstream moved;
    for (const auto& [id, was] : before) {
        const RECT is = now.at(id);
        if (std::abs(is.left - was.left) > kTolerance || std::abs(is.top - was.top) > kTolerance ||
            std::abs(is.right - was.right) > kTolerance || std::abs(is.bottom - was.bottom) > kTolerance)
            moved << " " << (id == kStatusBar ? std::string("status bar") : std::to_string(id)) << " "
                  << Describe(was) << " -> " << Describe(is) << ";";
    }
    return moved.str();
}

struct WindowSize {
    int width;
    int height;
};

class MinimiseRestoreLayout : public app_test::FirstStartApp {
protected:
    void SetUp() override
    {
        plat::InitUi();
        FirstStartApp::SetUp();
    }
    void Resize(WindowSize size)
    {
        RECT window;
        Frame().GetWindowRect(&window);
        if (window.Width() == size.width && window.Height() == size.height)
            return;
        Frame().MoveWindow(0, 0, size.width, size.height);
        app_test::PumpFor(std::chrono::milliseconds(200));
    }
    // The window as large as the screen's work area, where a restart keeps it.
    // The window with its frame as large as the screen's work area.
    void FitOntoScreen()
    {
        const RECT area = plat::GetMonitorRect(POINT{0, 0}, true);
        const QWidget* window = plat::test::WidgetOf(Frame());
        const QRect inside = window->geometry();
        const QRect frame = window->frameGeometry();
        const RECT margins{inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom()};
        Frame().MoveWindow(area.left + margins.left, area.top + margins.top,
                           area.right - area.left - margins.left - margins.right,
                           area.bottom - area.top - margins.top - margins.bottom);
        app_test::PumpFor(std::chrono::milliseconds(200));
    }
    CToolBox& Box(UINT id) const { return *Frame().GetToolBox(id); }
    RECT PaneRect(UINT id) const { return pane_test::PaneRectInClient(Frame(), id); }
    Layout Current() const
    {
        plat::PumpMessages();
        Layout layout;
        for (UINT id : kDockedBoxes)
            layout[id] = PaneRect(id);
        layout[kStatusBar] = Frame().GetStatusBarRect();
        return layout;
    }
    // A key as the user types it, with the focus in the graph.
    void PressInGraph(UINT key, UINT modifiers = 0)
    {
        plat::SetForegroundWindow(Frame());
        graph->SetFocus();
        plat::SimulateKey(*graph, key, {}, modifiers);
        app_test::PumpFor(std::chrono::milliseconds(100));
    }
    // The minimise button, or the restore button of a strip.
    void ClickMinimizeButton(UINT id)
    {
        const RECT pane = PaneRect(id);
        // A strip in a side dock bar has its caption along its left side.
        const RECT caption = Box(id).IsCaptionVertical()
                                 ? RECT{0, 0, Box(id).GetCaptionHeight(), pane.bottom - pane.top}
                                 : RECT{0, 0, pane.right - pane.left, Box(id).GetCaptionHeight()};
        const RECT button = Box(id).GetCaptionButtonRect(plat::HTMINBUTTON, caption);
        const POINT at{pane.left + (button.left + button.right) / 2, pane.top + (button.top + button.bottom) / 2};
        plat::SimulateDrag(Frame(), at, at);
        plat::PumpMessages();
    }
    // A double click on a strip's caption, clear of its buttons.
    void DoubleClickStrip(UINT id)
    {
        const RECT pane = PaneRect(id);
        const POINT at = Box(id).IsCaptionVertical() ? POINT{(pane.left + pane.right) / 2, pane.bottom - 20}
                                                     : POINT{pane.left + 20, (pane.top + pane.bottom) / 2};
        plat::SimulateDoubleClickInside(Frame(), at);
        plat::PumpMessages();
    }
    void Shoot(const std::string& name) const
    {
        plat::Bitmap shot;
        ASSERT_TRUE(Frame().Grab(shot));
        EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath(name + ".png")));
    }
    // File > Quit, and the program started again on the trace with the
    // profile the run wrote.
    void Restart()
    {
        Quit();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
    }
};

class AllBoxes : public MinimiseRestoreLayout, public ::testing::WithParamInterface<WindowSize> {};

class OneBox : public MinimiseRestoreLayout, public ::testing::WithParamInterface<UINT> {};

} // namespace

TEST_P(AllBoxes, MinimiseAllAndRestoreAllKeepEveryBoxWhereItWas)
{
    Resize(GetParam());
    const Layout first = Current();
    const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    Shoot("all-before-" + size);

    PressInGraph(kF11);
    for (UINT id : kDockedBoxes)
        EXPECT_TRUE(Box(id).IsMinimized()) << id;
    Shoot("all-minimised-" + size);
    PressInGraph(kF11, MK_SHIFT);
    for (UINT id : kDockedBoxes)
        EXPECT_FALSE(Box(id).IsMinimized()) << id;
    Shoot("all-restored-" + size);
    EXPECT_EQ(Moved(Current(), first), "") << "after Shift+F11";

    FitOntoScreen();
    const Layout fitted = Current();
    ASSERT_NO_FATAL_FAILURE(Restart());
    Shoot("all-restarted-" + size);
    EXPECT_EQ(Moved(Current(), fitted), "") << "after a restart";

    // Quit while minimised: the next start shows the strips again, and
    // restoring them gives the same layout.
    PressInGraph(kF11);
    ASSERT_NO_FATAL_FAILURE(Restart());
    for (UINT id : kDockedBoxes)
        EXPECT_TRUE(Box(id).IsMinimized()) << id;
    PressInGraph(kF11, MK_SHIFT);
    EXPECT_EQ(Moved(Current(), fitted), "") << "restored after a restart while minimised";
    // The document opened while they were strips: restored, they show it.
    EXPECT_GT(dynamic_cast<CSignalToolBox&>(Box(kSignalsToolBox)).GetList().GetItemCount(), 0);
    EXPECT_GT(dynamic_cast<CFlagToolBox&>(Box(kFlagsToolBox)).GetList().GetItemCount(), 0);
}

TEST_P(OneBox, MinimisedAndRestoredItKeepsItsPlaceAndSize)
{
    const UINT id = GetParam();
    const Layout first = Current();
    ClickMinimizeButton(id);
    ASSERT_TRUE(Box(id).IsMinimized());
    DoubleClickStrip(id);
    ASSERT_FALSE(Box(id).IsMinimized());
    EXPECT_EQ(Moved(Current(), first), "") << "restored by a double click";

    ClickMinimizeButton(id);
    ASSERT_TRUE(Box(id).IsMinimized());
    ClickMinimizeButton(id);
    ASSERT_FALSE(Box(id).IsMinimized());
    EXPECT_EQ(Moved(Current(), first), "") << "restored by its button";

    // Quit while minimised, restored after the restart.
    FitOntoScreen();
    const Layout fitted = Current();
    ClickMinimizeButton(id);
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(Box(id).IsMinimized());
    DoubleClickStrip(id);
    ASSERT_FALSE(Box(id).IsMinimized());
    EXPECT_EQ(Moved(Current(), fitted), "") << "restored after a restart";
}

INSTANTIATE_TEST_SUITE_P(Window, AllBoxes, ::testing::Values(WindowSize{1200, 800}, WindowSize{1600, 1000}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
INSTANTIATE_TEST_SUITE_P(Box, OneBox,
                         ::testing::Values(kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox,
                                           kSignalsToolBox),
                         [](const ::testing::TestParamInfo<UINT>& info) { return std::to_string(info.param); });
