// One notch of the mouse wheel over every window of the first-start layout,
// delivered at a point of the screen as the window system delivers it. The
// windows that scroll scroll by one notch; over the others the turn goes up
// to the main frame, which offers it to the active view once, and nothing
// moves.

#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"

#include "FirstStartApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

POINT Center(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

class WheelOverLayout : public app_test::FirstStartApp {
protected:
    POINT OnFrame(POINT client) const
    {
        app->GetMainFrame()->ClientToScreen(&client);
        return client;
    }
    POINT OnGraph(POINT client) const
    {
        graph->ClientToScreen(&client);
        return client;
    }
    // Where the graph stands: its first visible time and its row scrolling.
    std::pair<std::int64_t, int> GraphPosition() const
    {
        return {graph->TimeScroller.GetPos(), graph->Layout.RowScrollPos};
    }
};

} // namespace

TEST_F(WheelOverLayout, WindowsThatTakeNoWheelLeaveEverythingWhereItWas)
{
    CMainFrame& main = *app->GetMainFrame();
    const RECT status = main.GetStatusBarRect();
    const RECT zoomBar = main.GetToolBarRect(kZoomToolBarId);
    const RECT markBar = main.GetToolBarRect(kMarkMeasureToolBarId);
    ASSERT_GT(status.bottom, status.top);
    ASSERT_GT(zoomBar.bottom, zoomBar.top);
    ASSERT_GT(markBar.bottom, markBar.top);
    RECT client;
    main.GetClientRect(&client);
    const int barsTop = std::min(zoomBar.top, markBar.top);
    ASSERT_GT(barsTop, 4) << "the menu bar above the tool bars";

    const auto& layout = graph->Layout;
    const int plotRight = layout.GetPlotLeft() + layout.PlotWidth;
    const int timeAxisY = layout.RowAreaHeight + layout.GetTimeAxisHeight() / 2;
    ASSERT_GT(layout.SampleBarWidth, 0);

    struct Place {
        std::string name;
        POINT screen;
    };
    std::vector<Place> places = {
        {"status bar", OnFrame(Center(status))},
        {"menu bar", OnFrame(POINT{client.right - 10, barsTop / 2})},
        {"zoom tool bar", OnFrame(Center(zoomBar))},
        {"mark and measure tool bar", OnFrame(POINT{markBar.right - 3, Center(markBar).y})},
        {"time axis", OnGraph(POINT{(layout.GetPlotLeft() + plotRight) / 2, timeAxisY})},
        {"sample bar", OnGraph(POINT{plotRight + layout.SampleBarWidth / 2, layout.RowAreaHeight / 2})},
    };
    // Every tool box of the layout, the Measure box in both of its parts.
    for (UINT id : {kFlagsToolBox, kMeasureToolBox, kPropertiesToolBox, kDescriptionToolBox, kVideoToolBox,
                    kSignalsToolBox}) {
        if (!main.IsPaneVisible(id))
            continue;
        const RECT pane = main.GetPaneFrameRect(id);
        const int height = pane.bottom - pane.top;
        places.push_back({"tool box " + std::to_string(id) + " top",
                          POINT{(pane.left + pane.right) / 2, pane.top + height / 4}});
        places.push_back({"tool box " + std::to_string(id) + " bottom",
                          POINT{(pane.left + pane.right) / 2, pane.bottom - height / 4}});
    }
    ASSERT_TRUE(main.IsPaneVisible(kVideoToolBox));
    ASSERT_TRUE(main.IsPaneVisible(kMeasureToolBox));

    const auto before = GraphPosition();
    for (const Place& place : places) {
        for (int delta : {-120, 120}) {
            ASSERT_TRUE(plat::SimulateWheelAtScreen(place.screen, delta)) << place.name;
            plat::PumpMessages();
        }
        EXPECT_EQ(GraphPosition(), before) << "over the " << place.name;
    }
    ASSERT_NE(app->GetActiveChildFrame(), nullptr) << "the program goes on";
}

TEST_F(WheelOverLayout, PlotAndScrollBarsScrollOneNotchAtATime)
{
    const auto& layout = graph->Layout;
    ASSERT_TRUE(layout.RowScrollShown) << "the sample's rows need the row scroll bar";
    const int lines = plat::GetWheelScrollLines();

    const POINT plot = OnGraph(Center(layout.GetPlotRect()));
    ASSERT_TRUE(plat::SimulateWheelAtScreen(plot, -120));
    plat::PumpMessages();
    EXPECT_EQ(layout.RowScrollPos, lines * CVisGraph::RowLineStep) << "one notch over the plot";

    RECT rowBar = layout.GetRowScrollBarRect();
    ASSERT_TRUE(plat::SimulateWheelAtScreen(OnGraph(Center(rowBar)), 120));
    plat::PumpMessages();
    EXPECT_EQ(layout.RowScrollPos, 0) << "one notch back over the row scroll bar";

    // The time scroller steps lines; the sample's range is wider than the view.
    const std::int64_t start = graph->TimeScroller.GetPos();
    const std::int64_t line = graph->TimeScroller.GetLine();
    ASSERT_GT(line, 0);
    RECT scroller;
    graph->TimeScroller.GetWindowRect(&scroller);
    ASSERT_TRUE(plat::SimulateWheelAtScreen(Center(scroller), -120));
    plat::PumpMessages();
    EXPECT_EQ(graph->TimeScroller.GetPos(), start + lines * line) << "one notch over the time scroll bar";
}
