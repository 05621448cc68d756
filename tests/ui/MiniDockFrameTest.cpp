/*
 * Checks CMiniDockFrameEx in two ways. Non-client presses start a move or a resize, which the next
 * frame move or size change ends. Activating the frame repaints every window nested inside its
 * content. The paint check runs on GuiTest, whose host window takes the content and whose Pump
 * lets paint messages be processed.
 */
#include "ui/CMiniDockFrameEx.h"
#include "GuiTestSupport.h"
#include "platform/PaneCaption.h"

#include <gtest/gtest.h>

namespace {

// A press on the caption starts moving, one on an edge or corner sizing;
// the next move or size change ends it.
TEST(MiniDockFrameTest, PressesOnCaptionAndEdgesUntilTheNextMoveOrSize)
{
    struct Case {
        UINT hit;
        bool moving, sizing;
    };
    // Only the caption starts moving. Edges and corners start sizing, while the client area and
    // the frame buttons start neither.
    for (const Case& c : {Case{plat::HTCAPTION, true, false}, Case{plat::HTCLIENT, false, false},
                          Case{plat::HTLEFT, false, true}, Case{plat::HTBOTTOMRIGHT, false, true},
                          Case{plat::HTTOP, false, true}, Case{plat::HTCLOSE, false, false},
                          Case{plat::HTMINBUTTON, false, false}}) {
        // A fresh frame for each case keeps state from leaking between cases.
        CMiniDockFrameEx frame;
        frame.OnFrameButtonDown(c.hit);
        EXPECT_EQ(frame.IsMoving(), c.moving) << c.hit;
        EXPECT_EQ(frame.IsSizing(), c.sizing) << c.hit;
        frame.OnFrameSized();
        EXPECT_FALSE(frame.IsSizing());
        EXPECT_EQ(frame.IsMoving(), c.moving) << "a size change leaves moving";
        frame.OnFrameMoved();
        EXPECT_FALSE(frame.IsMoving());
    }
}

class PaintCounter : public plat::Wnd {
public:
    int paints = 0;

protected:
    void OnPaint(plat::DC&) override { ++paints; }
};

class MiniDockFramePaint : public GuiTest {};

// Activation repaints every window inside the frame, however deep.
TEST_F(MiniDockFramePaint, ActivationRepaintsAllDescendants)
{
    PaintCounter content, child, grandChild;
    ASSERT_TRUE(content.Create(&host, 1, RECT{0, 0, 200, 100}));
    ASSERT_TRUE(child.Create(&content, 2, RECT{0, 0, 100, 50}));
    ASSERT_TRUE(grandChild.Create(&child, 3, RECT{0, 0, 50, 20}));
    Pump();
    // Counters are reset after the first pump so that only paints caused by activation are
    // counted.
    content.paints = child.paints = grandChild.paints = 0;
    CMiniDockFrameEx frame(&content);
    frame.OnFrameActivated(false);
    Pump();
    // Deactivating does not reach the innermost window.
    EXPECT_EQ(grandChild.paints, 0);
    frame.OnFrameActivated(true);
    Pump();
    EXPECT_GT(content.paints, 0);
    EXPECT_GT(child.paints, 0);
    EXPECT_GT(grandChild.paints, 0);
}

} // namespace
