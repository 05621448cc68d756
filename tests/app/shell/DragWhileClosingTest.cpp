// A drag's own message loop delivers everything else meanwhile: a command
// that closes the document can arrive while a splitter of its graph is
// dragged. The graph goes with the document; the drag must not touch it
// afterwards (the input storm found this through the window menu's Close).

#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"

#include "FirstStartApp.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kCmdFileClose = 57602;

class DragWhileClosing : public app_test::FirstStartApp {};

} // namespace

TEST_F(DragWhileClosing, TheDocumentClosesDuringASplitterDragOfItsGraph)
{
    const POINT splitter{graph->Layout.NameColumnWidth + 2, graph->Layout.RowAreaHeight / 2};
    ASSERT_EQ(graph->Layout.HitTest(splitter), GraphHitZone::NameSplitter);
    // Delivered by the drag's loop, once the button is down.
    app->GetMainFrame()->PostMessage(WM_COMMAND, kCmdFileClose);
    plat::SimulateMouseDown(*graph, plat::MouseButton::Left, splitter);
    app_test::PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(app->GetActiveDocument(), nullptr) << "the document closed";
    EXPECT_TRUE(app->GetMainFrame()->IsCreated()) << "the program goes on";
    graph = nullptr;
    frame = nullptr;
    document = nullptr;
}
