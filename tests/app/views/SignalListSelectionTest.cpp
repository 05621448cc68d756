/*
 * Tests CSignalListSelection, which turns mouse presses, moves and keys over a signal list into
 * selection, focus, anchor and drag-and-drop reordering. The document holds five signals. A fake
 * list window maps each 20-pixel row to one signal and records the callbacks the selection makes:
 * redraws, selection notices with their from-view flag, mouse capture and drag feedback. The
 * fixture shows the selection as a string of "x" and "." and the order as signal names, so each
 * expectation reads as one line.
 */
#include "DocumentTestSupport.h"

#include "kelvora-app/views/CSignalListSelection.h"
#include "kelvora-app/views/ISignalListWindow.h"
#include "platform/WinMessages.h"
#include "core/TextHelpers.h"

#include <string>
#include <vector>

using namespace app_test;

namespace {

// Rows of 20 pixels, one per signal of the document's array.
class FakeListWindow : public ISignalListWindow {
public:
    explicit FakeListWindow(CKelvoraDoc& document) : document(document) {}
    int HitTestRow(POINT point) override
    {
        // The row is y / 20. A negative y or a row past the last signal gives −1, which the
        // selection treats as a click beside the list.
        const int row = point.y / 20;
        return point.y >= 0 && row < int(document.GetSignals().size()) ? row : -1;
    }
    void RedrawSignalArea(bool, bool) override { ++redraws; }
    void ReportSelectionChange(bool fromView) override { notices.push_back(fromView); }
    void CaptureMouse(bool capture) override { captured = capture; }
    void ShowDragFeedback(bool dragging) override { dragFeedback = dragging; }

    CKelvoraDoc& document;
    int redraws = 0;
    std::vector<bool> notices;
    bool captured = false;
    bool dragFeedback = false;
};

class SignalListSelectionTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        OpenFiveSignalList(document, Path("list.kvtrace"));
    }

    std::string Selected()
    {
        std::string text;
        for (CSignal* signal : document->GetSignals())
            text += signal->IsSelected() ? "x" : ".";
        return text;
    }
    std::string Order()
    {
        std::string text;
        for (CSignal* signal : document->GetSignals()) {
            const std::wstring name = signal->GetName();
            text += WideToUtf8(name) + " ";
        }
        return text;
    }
    void Click(int row, UINT flags = 0)
    {
        // The press lands 5 pixels into the row, so it falls inside whichever row is chosen.
        selection.OnButtonDown(flags, POINT{10, row * 20 + 5});
        selection.OnButtonUp();
    }

    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    // window and selection bind to the document opened above, so they must stay declared after it,
    // because members are built in declaration order.
    FakeListWindow window{*document.document};
    CSignalListSelection selection{*document.document, window};
};

TEST_F(SignalListSelectionTest, ClicksWithShiftAndCtrlSelectAsInAList)
{
    // A plain click selects only the clicked signal and makes it the focus.
    Click(1);
    EXPECT_EQ(Selected(), ".x...");
    EXPECT_EQ(document->GetFocusSignalIndex(), 1);
    EXPECT_FALSE(window.notices.empty());
    EXPECT_TRUE(window.notices.back()) << "sent with the window's view";

    // Shift extends the selection from anchor 1 to row 3 and leaves the anchor where it was.
    Click(3, MK_SHIFT);
    EXPECT_EQ(Selected(), ".xxx.");
    EXPECT_EQ(document->GetAnchorSignalIndex(), 1);

    Click(0, MK_CONTROL);
    EXPECT_EQ(Selected(), "xxxx.");
    // Ctrl on a selected signal: still selected after the press, not after the release.
    selection.OnButtonDown(MK_CONTROL, POINT{10, 2 * 20 + 5});
    EXPECT_EQ(Selected(), "xxxx.");
    selection.OnButtonUp();
    EXPECT_EQ(Selected(), "xx.x.");

    // Row 9 is y = 185, beyond the five rows of 20, so HitTestRow returns −1.
    Click(9);
    EXPECT_EQ(Selected(), ".....") << "a click beside the list deselects";
    EXPECT_FALSE(window.captured);
}

TEST_F(SignalListSelectionTest, ShiftClickWithoutAnchorSelectsOnlyTheClickedSignal)
{
    // With the anchor cleared, a shift click acts like a plain click and sets the anchor at the
    // clicked signal.
    document->SetAnchorSignalIndex(-1);
    Click(2, MK_SHIFT);
    EXPECT_EQ(Selected(), "..x..");
    EXPECT_EQ(document->GetAnchorSignalIndex(), 2);
}

TEST_F(SignalListSelectionTest, ShortMovesAreClicksLongerOnesDragAndDrop)
{
    selection.OnButtonDown(0, POINT{10, 5});
    // The move of 2 + 2 pixels is handled but stays under kGraphDragThreshold. The release is
    // therefore a click, and no view hint is sent.
    EXPECT_TRUE(selection.OnMouseMove(POINT{12, 7}, CSignalListSelection::kGraphDragThreshold));
    EXPECT_FALSE(selection.IsDragging()) << "4 pixels are below the graph's threshold";
    selection.OnButtonUp();
    EXPECT_EQ(Order(), "s0 s1 s2 s3 s4 ");
    EXPECT_TRUE(document.view.hints.empty());

    selection.OnButtonDown(0, POINT{10, 5});
    selection.OnMouseMove(POINT{10, 10}, CSignalListSelection::kGraphDragThreshold);
    ASSERT_TRUE(selection.IsDragging());
    EXPECT_TRUE(window.dragFeedback);
    // Dropping s0 at index 3 moves it after s3, and both focus and anchor follow it to 3.
    selection.SetDropIndex(3);
    selection.OnButtonUp();
    EXPECT_EQ(Order(), "s1 s2 s3 s0 s4 ");
    EXPECT_EQ(document->GetFocusSignalIndex(), 3);
    EXPECT_EQ(document->GetAnchorSignalIndex(), 3);
    EXPECT_FALSE(selection.IsDragging());
    EXPECT_FALSE(window.dragFeedback);
    ASSERT_FALSE(document.view.hints.empty());
    EXPECT_EQ(document.view.hints.back(), 0);

    // Escape during a drag changes nothing.
    selection.OnButtonDown(0, POINT{10, 5});
    // Starting a drag from the wheel and then cancelling leaves the order unchanged, and button up
    // still releases capture.
    selection.StartDragByWheel();
    selection.SetDropIndex(4);
    selection.CancelDrag();
    selection.OnButtonUp();
    EXPECT_EQ(Order(), "s1 s2 s3 s0 s4 ");
    EXPECT_FALSE(window.captured);
}

TEST_F(SignalListSelectionTest, ArrowKeysMoveFocusAndSelectionSpaceAndCtrlAToggleAndSelectAll)
{
    // OnKeyDown takes the key, then Shift, then Ctrl. Shift extends the selection, Ctrl alone
    // moves only the focus, and Ctrl+Space toggles the focused signal.
    selection.OnKeyDown(VK_DOWN, false, false);
    EXPECT_EQ(Selected(), "x....") << "the first key focuses the first shown signal";
    const std::size_t notices = window.notices.size();
    selection.OnKeyDown(VK_UP, false, false);
    // Up at the first signal changes nothing, so no notice is sent.
    EXPECT_EQ(window.notices.size(), notices) << "nothing above the first";
    EXPECT_EQ(document->GetFocusSignalIndex(), 0);

    document->GetSignals()[1]->SetShown(false);
    selection.OnKeyDown(VK_DOWN, false, false);
    EXPECT_EQ(Selected(), "..x..") << "hidden signals are skipped";
    selection.OnKeyDown(VK_DOWN, true, false);
    EXPECT_EQ(Selected(), "..xx.");
    selection.OnKeyDown(VK_DOWN, false, true);
    EXPECT_EQ(Selected(), "..xx.") << "Ctrl alone only moves the focus";
    EXPECT_EQ(document->GetFocusSignalIndex(), 4);
    selection.OnKeyDown(VK_SPACE, false, true);
    EXPECT_EQ(Selected(), "..xxx");
    selection.OnKeyDown(VK_SPACE, false, true);
    EXPECT_EQ(Selected(), "..xx.");

    // Ctrl+A selects every shown signal, while the hidden s1 stays unselected.
    selection.OnKeyDown('A', false, true);
    EXPECT_EQ(Selected(), "x.xxx") << "all shown signals";
    EXPECT_FALSE(window.notices.back()) << "select all has no sender";
}

} // namespace
