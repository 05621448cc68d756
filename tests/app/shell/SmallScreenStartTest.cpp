// The first start on a screen of 800 x 600, smaller than the first start's
// window of 1200 x 800: the main window opens inside the screen's work area
// with its title bar, and the default layout shows the document window, the
// tool boxes and the status bar inside it.

#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/Monitor.h"
#include "platform/qt/WndTestAccess.h"

#include "FirstStartApp.h"
#include "SmallScreen.h"
#include "platform/PaneGeometry.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SmallScreenStart : public app_test::FirstStartApp {
protected:
    void SetUp() override
    {
        // The start itself runs on the small screen, in the case's run there.
        if (std::getenv("KV_TEST_ON_SMALL_SCREEN") == nullptr)
            ProfileFolder::SetUp();
        else
            FirstStartApp::SetUp();
    }
};

} // namespace

TEST_F(SmallScreenStart, TheMainWindowAndItsDefaultLayoutLieInsideTheScreen)
{
    if (app_test::RunOnScreenOf(800, 600))
        return;
    const RECT area = plat::GetMonitorRect(POINT{400, 300}, true);
    ASSERT_EQ(area, (RECT{0, 0, 800, 600}));
    const QRect titled = plat::test::WidgetOf(Frame())->frameGeometry();
    const RECT outside{titled.left(), titled.top(), titled.left() + titled.width(), titled.top() + titled.height()};
    EXPECT_TRUE(app_test::Inside(area, outside)) << "the main window's frame " << app_test::RectText(outside);
    RECT window;
    Frame().GetWindowRect(&window);
    EXPECT_GT(window.right - window.left, 700) << "as large as the screen allows";
    EXPECT_GT(window.bottom - window.top, 500) << "as large as the screen allows";

    RECT client;
    Frame().GetClientRect(&client);
    for (UINT id : {kSignalsToolBox, kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox}) {
        const RECT pane = pane_test::PaneRectInClient(Frame(), id);
        EXPECT_TRUE(Frame().IsPaneVisible(id)) << id;
        EXPECT_TRUE(pane.right > pane.left && pane.bottom > pane.top && app_test::Inside(client, pane))
            << "tool box " << id << " at " << app_test::RectText(pane) << " in " << app_test::RectText(client);
    }
    EXPECT_TRUE(app_test::Inside(client, Frame().GetStatusBarRect()))
        << "the status bar " << app_test::RectText(Frame().GetStatusBarRect());
    // The document window lies inside the area between the tool boxes.
    const SIZE mdi = Frame().GetMdiAreaSize();
    EXPECT_GT(mdi.cx, 0);
    EXPECT_GT(mdi.cy, 0);
    ASSERT_NE(Frame().GetActiveMdiChild(), nullptr);
    const RECT document = Frame().GetMdiChildFrameRect(Frame().GetActiveMdiChild());
    EXPECT_TRUE(app_test::Inside(RECT{0, 0, mdi.cx, mdi.cy}, document))
        << "the document window " << app_test::RectText(document) << " in an area of " << mdi.cx << " x " << mdi.cy;
}
