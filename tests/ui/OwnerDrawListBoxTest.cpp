/*
 * Checks COwnerDrawListBox selection and removal by driving it with simulated clicks and keys.
 * RowList uses 20-pixel rows and records each row drawn selected. Fill creates the list with id 7
 * in the host window and stores the item data i + 1 in row i. Row gives a point in the middle of a
 * row. Selection-change commands reach the host, which records them.
 */
#include "GuiTestSupport.h"

#include <algorithm>

#include "ui/COwnerDrawListBox.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

namespace {

// Rows of 20 pixels that remember which rows were drawn selected.
class RowList : public COwnerDrawListBox {
public:
    explicit RowList(bool extended) : COwnerDrawListBox(extended) { SetItemHeight(20); }
    std::vector<int> drawnSelected;

protected:
    void DrawItem(plat::DC& dc, int index, const RECT& rect, bool selected, bool) override
    {
        dc.FillSolidRect(rect, selected ? 0x0000FF : 0xFFFFFF);
        if (selected)
            drawnSelected.push_back(index);
    }
};

class OwnerDrawListBoxTest : public GuiTest {
protected:
    void Fill(RowList& list, int rows)
    {
        ASSERT_TRUE(list.Create(&host, 7, RECT{0, 0, 200, 100}));
        // The data starts at 1 so that no row holds a null pointer; row r holds r + 1.
        for (int i = 0; i < rows; ++i)
            list.AddItem(reinterpret_cast<void*>(static_cast<std::intptr_t>(i + 1)));
    }
    // y = index * 20 + 10 is the middle of the row; for example, row 3 is at y = 70.
    static POINT Row(int index) { return POINT{10, index * 20 + 10}; }
};

TEST_F(OwnerDrawListBoxTest, ExtendedSelectionFollowsShiftControlAndTheKeys)
{
    RowList list(true);
    Fill(list, 8);
    plat::SimulateClick(list, plat::MouseButton::Left, Row(1));
    plat::SimulateClick(list, plat::MouseButton::Left, Row(3), MK_SHIFT);
    // A click on row 1 followed by a Shift-click on row 3 selects the range 1 to 3.
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{1, 2, 3}));
    plat::SimulateClick(list, plat::MouseButton::Left, Row(2), MK_CONTROL);
    // The Ctrl-click toggles row 2 off and moves the anchor there.
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetAnchorIndex(), 2);
    plat::SimulateKey(list, VK_DOWN, L"", MK_SHIFT);
    plat::SimulateKey(list, VK_DOWN, L"", MK_SHIFT);
    // The caret goes from 2 to 4, and the range from the anchor replaces the earlier selection.
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{2, 3, 4})) << "from the anchor to the caret";
    EXPECT_EQ(list.GetCaretIndex(), 4);
    plat::SimulateKey(list, VK_END);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{7});
    // The list is 100 pixels high, so 5 rows show; caret 7 needs a top of 7 - 4 = 3.
    EXPECT_EQ(list.GetTopIndex(), 3) << "the caret row is scrolled into view";
    // One LBN_SELCHANGE per user change.
    EXPECT_EQ(std::count(host.commands.begin(), host.commands.end(),
                         static_cast<WPARAM>(7 | (COwnerDrawListBox::LBN_SELCHANGE << 16))),
              6);
}

TEST_F(OwnerDrawListBoxTest, SingleSelectionKeepsOneRowAndRemovalMovesTheMarks)
{
    RowList list(false);
    Fill(list, 4);
    plat::SimulateClick(list, plat::MouseButton::Left, Row(1));
    plat::SimulateClick(list, plat::MouseButton::Left, Row(2), MK_SHIFT | MK_CONTROL);
    // In single selection the modifiers are ignored, and only the clicked row is selected.
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{2});
    list.RemoveItem(0);
    // Removing row 0 shifts the caret and the selection from 2 to 1, where the data 3 now sits.
    EXPECT_EQ(list.GetCaretIndex(), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.GetItemData(1), reinterpret_cast<void*>(3));
    list.RemoveItem(2);
    list.RemoveItem(1);
    // After removing row 2 and then row 1, only row 0 is left, so the mark on row 1 moves up to
    // it.
    EXPECT_EQ(list.GetCaretIndex(), 0) << "a mark on a removed last row moves up";
    list.UpdateWindow();
    list.drawnSelected.clear();
    plat::Bitmap picture;
    ASSERT_TRUE(list.PrintClient(picture));
    // The selected row was removed, so no row is drawn selected.
    EXPECT_TRUE(list.drawnSelected.empty());
    // y = 30 falls in the second row's slot, which is now empty.
    EXPECT_EQ(picture.GetPixel(5, 30), plat::GetSysColor(COLOR_WINDOW)) << "below the rows";
}

} // namespace
