/*
 * Exercises CToolBox's sizing-edge bits and frame hit-testing, first on bare boxes and then inside
 * the running main frame. The helper sets the sizing style and dock bar and recomputes the edges
 * for a given place in the row. The first tests compare the resulting style bits, or the code
 * HitTestFrame returns for given points, with the expected values. The fixture tests show that a
 * row's real neighbours, hidden or minimised, decide the edges. They also show that Alt pressed
 * inside a floating box moves the focus to the main frame.
 */
#include "kelvora-app/toolboxes/CToolBox.h"

#include "AppFixture.h"
#include "platform/InputSimulator.h"

namespace {

// One expectation: a dock bar, the box's place in its row, and the edge bits expected beside
// kToolBoxSizingEdges.
struct EdgeCase {
    UINT dockBar;
    bool first;
    bool last;
    DWORD edges;
};

// A docked box with sizing edges on, placed in its row.
void Place(CToolBox& box, UINT dockBar, bool first, bool last)
{
    // The dock bar is assigned before the recalculation, because the expected edges differ from
    // bar to bar.
    box.SetToolBoxStyle(kToolBoxSizingEdges);
    box.SetDockBarId(dockBar);
    box.RecalcSizingEdges(first, last);
}

} // namespace

TEST(ToolBoxFrame, EdgesBetweenNeighboursAndTowardsTheCentre)
{
    constexpr DWORD L = kToolBoxEdgeLeft, R = kToolBoxEdgeRight, T = kToolBoxEdgeTop, B = kToolBoxEdgeBottom;
    // On a horizontal bar the edge towards the centre is always present, and each side edge
    // appears only where there is a neighbour. For example, bottom with first=true and last=false
    // gives T|R. A vertical bar swaps the roles, and a floating box gets no edge bits.
    for (const EdgeCase& c : {EdgeCase{kDockBarBottom, true, true, T}, EdgeCase{kDockBarBottom, true, false, T | R},
                              EdgeCase{kDockBarBottom, false, true, T | L}, EdgeCase{kDockBarTop, false, false, B | L | R},
                              EdgeCase{kDockBarLeft, true, true, R}, EdgeCase{kDockBarLeft, false, false, R | T | B},
                              EdgeCase{kDockBarRight, true, false, L | B}, EdgeCase{kDockBarFloat, false, false, 0}}) {
        CToolBox box;
        Place(box, c.dockBar, c.first, c.last);
        // The streamed bar and flags identify which case failed.
        EXPECT_EQ(box.GetToolBoxStyle(), kToolBoxSizingEdges | c.edges) << c.dockBar << " " << c.first << c.last;
    }
    CToolBox minimised;
    minimised.SetDockBarId(kDockBarBottom);
    minimised.Minimize();
    minimised.RecalcSizingEdges(false, false);
    // The mask keeps only the low four edge bits, so the style flag itself is ignored.
    EXPECT_EQ(minimised.GetToolBoxStyle() & 0xF, 0u) << "a minimised box has no edges to drag";
}

TEST(ToolBoxFrame, HitTestAnswersEdgesThenButtonsThenClient)
{
    // The middle box of a bottom row: left, right and top edges.
    CToolBox box;
    // Not first and not last on the bottom bar, this box has left, right and top edges but no
    // bottom one.
    Place(box, kDockBarBottom, false, false);
    const RECT window{0, 0, 200, 100};
    struct Case {
        POINT point;
        UINT hit;
    };
    // The window is inset by 1 pixel; a horizontal row's side edges stop 5
    // pixels short of top and bottom, where the top edge answers first.
    for (const Case& c : {Case{{1, 50}, plat::HTLEFT}, Case{{5, 50}, plat::HTLEFT}, Case{{6, 50}, plat::HTCLIENT},
                          Case{{198, 50}, plat::HTRIGHT}, Case{{194, 50}, plat::HTRIGHT}, Case{{100, 1}, plat::HTTOP},
                          Case{{100, 5}, plat::HTTOP}, Case{{2, 2}, plat::HTTOP}, Case{{2, 96}, plat::HTCLIENT},
                          Case{{100, 98}, plat::HTCLIENT}, Case{{0, 50}, plat::HTCLIENT}}) {
        // For example, x=5 is still the 5-pixel left edge past the 1-pixel inset, and x=6 is
        // client. (2,96) is client because there is no bottom edge. (0,50) is in the inset and
        // answers client.
        EXPECT_EQ(box.HitTestFrame(c.point, window), c.hit) << c.point.x << "," << c.point.y;
    }
    // The caption buttons sit inside the border and the edges.
    // The border is 5 pixels, and each draggable edge takes 5 more.
    const RECT caption{10, 10, 190, 10 + box.GetCaptionHeight()};
    // Button rects are asked for in caption-local coordinates, and the caption offset is added
    // back when hit-testing the window.
    const RECT local{0, 0, caption.right - caption.left, caption.bottom - caption.top};
    const RECT close = box.GetCaptionButtonRect(plat::HTCLOSE, local);
    const RECT minimize = box.GetCaptionButtonRect(plat::HTMINBUTTON, local);
    EXPECT_EQ(box.HitTestFrame(POINT{caption.left + close.left, caption.top + close.top}, window), plat::HTCLOSE);
    EXPECT_EQ(box.HitTestFrame(POINT{caption.left + minimize.left, caption.top + minimize.top}, window),
              plat::HTMINBUTTON);
    // A caption point clear of the buttons answers client, not a dedicated caption code.
    EXPECT_EQ(box.HitTestFrame(POINT{50, caption.top + 2}, window), plat::HTCLIENT) << "the caption drags the box";

    // In a vertical row the top and bottom edges stop short at the sides.
    CToolBox column;
    // In a left column, not first but last, the box gets right and top edges only.
    Place(column, kDockBarLeft, false, true);
    EXPECT_EQ(column.HitTestFrame(POINT{100, 2}, window), plat::HTTOP);
    // Near the top right, the right edge wins over the top edge in a vertical row.
    EXPECT_EQ(column.HitTestFrame(POINT{197, 2}, window), plat::HTRIGHT);
    EXPECT_EQ(column.HitTestFrame(POINT{2, 2}, window), plat::HTCLIENT) << "no left edge at the outer side";
    EXPECT_EQ(column.HitTestFrame(POINT{100, 97}, window), plat::HTCLIENT) << "the last box has no bottom edge";
}

// Docked boxes answer only single edges or client, even at the corners, while the static floating
// test returns corner codes.
TEST(ToolBoxFrame, DockedCornersNeverAnswerFloatingCornersDo)
{
    CToolBox box;
    Place(box, kDockBarTop, false, false);
    const RECT window{0, 0, 200, 100};
    for (POINT corner : {POINT{1, 1}, POINT{198, 1}, POINT{1, 98}, POINT{198, 98}}) {
        const UINT hit = box.HitTestFrame(corner, window);
        EXPECT_TRUE(hit == plat::HTLEFT || hit == plat::HTRIGHT || hit == plat::HTTOP || hit == plat::HTBOTTOM ||
                    hit == plat::HTCLIENT)
            << corner.x << "," << corner.y << " answered " << hit;
    }
    struct Case {
        POINT point;
        UINT hit;
    };
    // x=3 is already client on the left side, yet (197,97) still answers a corner, so corners
    // reach further in than the sides. x=200 lies outside the 200-wide window.
    for (const Case& c : {Case{{0, 0}, plat::HTTOPLEFT}, Case{{199, 2}, plat::HTTOPRIGHT}, Case{{100, 0}, plat::HTTOP},
                          Case{{0, 99}, plat::HTBOTTOMLEFT}, Case{{197, 97}, plat::HTBOTTOMRIGHT},
                          Case{{100, 99}, plat::HTBOTTOM}, Case{{0, 50}, plat::HTLEFT}, Case{{199, 50}, plat::HTRIGHT},
                          Case{{3, 50}, plat::HTCLIENT}, Case{{200, 50}, plat::HTCLIENT}})
        EXPECT_EQ(CToolBox::HitTestFloatingFrame(c.point, window), c.hit) << c.point.x << "," << c.point.y;
}

// Runs the real application, so edges come from the frame's actual pane rows.
class ToolBoxFrameInRow : public app_test::AppFixture {};

TEST_F(ToolBoxFrameInRow, RowOfTheFrameDecidesTheEdges)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    // The default bottom row is the basis of the expected first, middle and last edges below.
    ASSERT_EQ(frame.GetPanesAt(plat::DockSide::Bottom), (std::vector<UINT>{3002, 3000, 3004, 3001}));
    const DWORD inRow = kToolBoxEdgeTop; // towards the centre
    struct Case {
        UINT id;
        DWORD edges;
    };
    for (const Case& c : {Case{3002, inRow | kToolBoxEdgeRight}, Case{3000, inRow | kToolBoxEdgeLeft | kToolBoxEdgeRight},
                          Case{3001, inRow | kToolBoxEdgeLeft}}) {
        CToolBox& box = *frame.GetToolBox(c.id);
        box.SetDockBarId(kDockBarBottom);
        // Without arguments the box works out first and last from its row in the frame.
        box.RecalcSizingEdges();
        EXPECT_EQ(box.GetToolBoxStyle() & 0xF, c.edges) << c.id;
    }
    // Hidden and minimised neighbours leave the row: Properties ends it now.
    frame.ShowPane(3000, false);
    frame.GetToolBox(3004)->Minimize();
    frame.GetToolBox(3001)->Minimize();
    CToolBox& properties = *frame.GetToolBox(3002);
    properties.RecalcSizingEdges();
    // With 3000 hidden and 3004 and 3001 minimised, 3002 is alone, so only the edge towards the
    // centre is left.
    EXPECT_EQ(properties.GetToolBoxStyle() & 0xF, inRow);
    CloseAndExit();
}

// True when the focus is the window or one of its descendants.
bool FocusInside(const plat::Wnd& wnd)
{
    // Walks up the parent chain from the focused window, so focus on any child counts.
    for (plat::Wnd* focus = plat::Wnd::GetFocus(); focus != nullptr; focus = focus->GetParent())
        if (focus == &wnd)
            return true;
    return false;
}

TEST_F(ToolBoxFrameInRow, AltInAFloatingBoxGivesTheFocusToTheMainWindow)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    CToolBox& properties = *frame.GetToolBox(3002);
    CToolBox& flags = *frame.GetToolBox(3000);
    // The messages are pumped so the floating window is in place before focus tests.
    frame.FloatPane(3002, POINT{40, 40});
    plat::PumpMessages();

    // Docked: the key stays where it was typed.
    flags.SetFocus();
    plat::PumpMessages(); // window activation arrives as an event
    ASSERT_TRUE(FocusInside(flags));
    // The key goes to whichever window actually has the focus, as a real keystroke would.
    plat::SimulateKey(*plat::Wnd::GetFocus(), VK_MENU);
    plat::PumpMessages();
    EXPECT_TRUE(FocusInside(flags));

    properties.SetFocus();
    plat::PumpMessages();
    ASSERT_TRUE(FocusInside(properties));
    plat::SimulateKey(*plat::Wnd::GetFocus(), 'A');
    EXPECT_TRUE(FocusInside(properties)) << "only Alt hands the focus over";
    plat::SimulateKey(*plat::Wnd::GetFocus(), VK_MENU);
    plat::PumpMessages();
    EXPECT_FALSE(FocusInside(properties));
    // The focus lands on the main frame window itself, not on one of its children.
    EXPECT_EQ(plat::Wnd::GetFocus(), static_cast<plat::Wnd*>(&frame));
    CloseAndExit();
}
