/*
 * Drives a CParamListCtrl with simulated clicks and keys, then checks which cell it edits, where
 * its edit box, cell button and drop-down sit, and what reaches its owner. The fixture builds a
 * list of four columns and three rows. Its owner answers editor kinds per cell and records every
 * validation, and each test changes those kinds before acting. The helpers pump messages after
 * each input, so the list has handled what the input caused before the checks run. The last test
 * checks CParamDropDownList's text matching on its own, with no window.
 */
#include "GuiTestSupport.h"

#include "ui/CParamCellButton.h"
#include "ui/CParamDropDownList.h"
#include "ui/CParamEditBox.h"
#include "ui/CParamListCtrl.h"
#include "ui/CParamListOwner.h"
#include "ui/CScrollBarCtrl.h"
#include "platform/InputSimulator.h"

#include <map>
#include <tuple>
#include <vector>

namespace {

// Columns: 0 not editable, 1 text, 2 not editable, 3 drop-down; kinds can be
// changed per cell. Validation marks the text so the test sees it applied.
class Owner : public CParamListOwner {
public:
    // Per-cell overrides of the editor kind, keyed by (row, column); a cell not listed falls back
    // to its column's default.
    std::map<std::pair<int, int>, int> kinds;
    // Defaults indexed by column, so GetEditorKind expects a column from 0 to 3.
    int defaultKinds[4] = {NotEditable, Text, NotEditable, TextWithDropDown};
    // One entry per validation: row, column, the text before the "!" is added, and whether a
    // drop-down was passed.
    std::vector<std::tuple<int, int, std::wstring, bool>> validated;
    // Counts OnButton calls.
    int buttons = 0;
    // When set, the cell button opens this drop-down under the edited cell; OnButton then also
    // needs list to be set.
    CParamDropDownList* openOnButton = nullptr;
    CParamListCtrl* list = nullptr;

    int GetEditorKind(int row, int column) override
    {
        const auto found = kinds.find({row, column});
        return found != kinds.end() ? found->second : defaultKinds[column];
    }
    // Records the call, appends "!" to the text it gets by reference and accepts it; the cell then
    // shows the marked text, so a committed value can be told from one the list kept.
    bool ValidateValue(int row, int column, std::wstring& text, CParamDropDownList* dropDown) override
    {
        validated.emplace_back(row, column, text, dropDown != nullptr);
        text += L"!";
        return true;
    }
    void OnButton(int row, int column, plat::Wnd*) override
    {
        ++buttons;
        if (openOnButton != nullptr)
            openOnButton->ShowDropDown(*list, row, column);
    }
};

using Cell = std::pair<int, int>;
// Stands for no cell being edited; Edited() returns it, and the tab walks end on it.
constexpr Cell kNone{-1, -1};

class ParamListCtrlTest : public GuiTest {
protected:
    // Columns are 80 wide and named C0 to C3; rows are r0 to r2, with texts such as "1.2" for row
    // 1, column 2. The owner is set after the items, and the list takes the focus so that keys
    // start there.
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(list.Create(&host, 10, RECT{10, 10, 350, 210}));
        for (int c = 0; c < 4; ++c)
            list.InsertColumn(c, L"C" + std::to_wstring(c), 80);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, L"r" + std::to_wstring(r));
            for (int c = 1; c < 4; ++c)
                list.SetItemText(r, c, std::to_wstring(r) + L"." + std::to_wstring(c));
        }
        owner.list = &list;
        list.SetOwner(&owner);
        list.SetFocus();
        Pump();
    }
    // Gives the edited cell, or kNone while nothing is edited, so one comparison checks both the
    // state and the cell.
    Cell Edited() const { return list.IsEditing() ? Cell{list.GetEditedRow(), list.GetEditedColumn()} : kNone; }
    // Keys go where the keyboard is, as a user's would.
    void Key(UINT key, UINT modifiers = 0)
    {
        plat::Wnd* focus = plat::Wnd::GetFocus();
        plat::SimulateKey(focus != nullptr ? *focus : list, key, L"", modifiers);
        Pump();
    }
    // Sends each character straight to the edit box, not to the focused window, and pumps once
    // after all of them.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            plat::SimulateKey(*list.GetEditBox(), 0, std::wstring(1, c));
        Pump();
    }
    // The centre of the cell in list client coordinates, where Click presses.
    POINT CellPoint(int row, int column) const
    {
        const RECT cell = list.GetSubItemRect(row, column);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    void Click(int row, int column)
    {
        plat::SimulateClick(list, plat::MouseButton::Left, CellPoint(row, column));
        Pump();
    }

    Owner owner;
    CParamListCtrl list;
};

TEST_F(ParamListCtrlTest, ClicksEditOnlyEditableCells)
{
    Click(1, 1);
    EXPECT_EQ(Edited(), (Cell{1, 1}));
    EXPECT_EQ(plat::Wnd::GetFocus(), list.GetEditBox());
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    Click(1, 2);
    EXPECT_EQ(Edited(), kNone) << "a click on a cell of kind 0 ends the edit";
    Click(1, 0);
    EXPECT_EQ(Edited(), kNone);
    // After clicks on cells that are not editable, the focus is back on the list.
    EXPECT_EQ(plat::Wnd::GetFocus(), &list);

    Click(2, 3);
    EXPECT_EQ(Edited(), (Cell{2, 3}));
    ASSERT_TRUE(list.GetCellButton());
    EXPECT_TRUE(list.GetCellButton()->IsWindowVisible());
    EXPECT_TRUE(list.GetCellButton()->HasArrow());
    RECT box;
    list.GetEditBox()->GetWindowRect(&box);
    RECT button;
    list.GetCellButton()->GetWindowRect(&button);
    const RECT cell = list.GetSubItemRect(2, 3);
    // For a cell 80 wide and 20 high, the box is 59 wide, a 1-pixel gap follows, and the button
    // takes the last 20.
    EXPECT_EQ(box.Width(), cell.Width() - cell.Height() - 1) << "the box leaves room for the square button";
    EXPECT_EQ(button.left, box.right + 1);
    EXPECT_EQ(button.Width(), cell.Height());

    // Kind 3 shows "...", kind 1 no button.
    owner.kinds = {{{0, 1}, CParamListOwner::TextWithButton}};
    // Cell (0,1) now has the button kind, so its button shows without an arrow; clicking (1,1),
    // plain text, hides the button again.
    Click(0, 1);
    EXPECT_EQ(Edited(), (Cell{0, 1}));
    EXPECT_FALSE(list.GetCellButton()->HasArrow());
    EXPECT_TRUE(list.GetCellButton()->IsWindowVisible());
    Click(1, 1);
    EXPECT_FALSE(list.GetCellButton()->IsWindowVisible());
}

TEST_F(ParamListCtrlTest, TabAndShiftTabWalkTheEditableCells)
{
    list.BeginEdit(0, 1);
    EXPECT_EQ(plat::Wnd::GetFocus(), list.GetEditBox());
    // Kind-0 columns are skipped; after the last cell nothing is edited.
    for (const Cell& expected : {Cell{0, 3}, Cell{1, 1}, Cell{1, 3}, Cell{2, 1}, Cell{2, 3}, kNone}) {
        Key(VK_TAB);
        EXPECT_EQ(Edited(), expected);
    }
    EXPECT_EQ(plat::Wnd::GetFocus(), &list) << "the list keeps the focus the editor had";
    list.BeginEdit(2, 3);
    // Shift+Tab walks the same cells backwards, starting from the last one.
    for (const Cell& expected : {Cell{2, 1}, Cell{1, 3}, Cell{1, 1}, Cell{0, 3}, Cell{0, 1}, kNone}) {
        Key(VK_TAB, MK_SHIFT);
        EXPECT_EQ(Edited(), expected);
    }
}

TEST_F(ParamListCtrlTest, TabSearchesTheNextRowOnlyUpToTheCurrentColumn)
{
    // From column 3 with no editable column after it, the next row's columns
    // 0 to 3 are searched from the left: column 0 is editable there.
    owner.kinds = {{{1, 0}, CParamListOwner::Text}};
    list.BeginEdit(0, 3);
    Key(VK_TAB);
    EXPECT_EQ(Edited(), (Cell{1, 0}));
    // From column 1 the next row is searched only in columns 0 and 1, so its
    // column 3 is not found.
    owner.kinds = {{{0, 3}, 0}, {{1, 1}, 0}};
    // Row 0 has nothing editable after column 1, and row 1's columns 0 and 1 are both not
    // editable, so Tab finds no cell.
    list.BeginEdit(0, 1);
    Key(VK_TAB);
    EXPECT_EQ(Edited(), kNone);
}

TEST_F(ParamListCtrlTest, EscapeKeepsTheTextAndEnterOrAClickCommitsThroughTheOwner)
{
    list.BeginEdit(1, 1);
    Type(L"xy&(");
    EXPECT_EQ(list.GetEditBox()->GetEditText(), L"xy&(");
    // Escape drops the typed text: the cell keeps "1.1" and the owner is never asked.
    Key(VK_ESCAPE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(1, 1), L"1.1");
    EXPECT_TRUE(owner.validated.empty());

    list.BeginEdit(1, 1);
    EXPECT_EQ(list.GetEditBox()->GetEditText(), L"1.1");
    Type(L"a&(");
    Key(VK_RETURN);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(1, 1), L"a&(!") << "the whole old text was selected, and replaced";
    ASSERT_EQ(owner.validated.size(), 1u);
    // The owner saw the typed text; the "!" in the cell is what it wrote back, and no drop-down
    // was involved.
    EXPECT_EQ(owner.validated[0], std::make_tuple(1, 1, std::wstring(L"a&("), false));

    // Enter on the focused row edits its first editable cell; an unchanged
    // text is not committed.
    Key(VK_RETURN);
    EXPECT_EQ(Edited(), (Cell{1, 1}));
    Key(VK_RETURN);
    EXPECT_EQ(owner.validated.size(), 1u);

    // A click elsewhere commits too.
    list.BeginEdit(0, 1);
    Type(L"z");
    // Clicking a cell that is not editable commits the pending "z" before the edit ends.
    Click(2, 0);
    EXPECT_EQ(list.GetItemText(0, 1), L"z!");
    EXPECT_EQ(owner.validated.size(), 2u);
}

TEST_F(ParamListCtrlTest, UpAndDownMoveTheEditorWithTheFocusedRow)
{
    // Down commits the typed "q" on row 0 and reopens the editor in the same column on row 1,
    // which also becomes the selected row.
    list.BeginEdit(0, 3);
    Type(L"q");
    Key(VK_DOWN);
    EXPECT_EQ(Edited(), (Cell{1, 3}));
    EXPECT_EQ(list.GetItemText(0, 3), L"q!") << "leaving the row commits";
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // A row whose cell in this column is not editable ends the edit.
    owner.kinds = {{{2, 3}, 0}};
    Key(VK_DOWN);
    EXPECT_EQ(Edited(), kNone);
}

TEST_F(ParamListCtrlTest, DigitCellsTakeOnlyDigits)
{
    owner.kinds = {{{0, 1}, CParamListOwner::Digits}};
    list.BeginEdit(0, 1);
    Type(L"4a-2");
    EXPECT_EQ(list.GetEditBox()->GetEditText(), L"42");
    list.BeginEdit(1, 1);
    Type(L"4a");
    EXPECT_EQ(list.GetEditBox()->GetEditText(), L"4a") << "a text cell after a digit cell takes letters again";
}

TEST_F(ParamListCtrlTest, NarrowAndHalfVisibleCellsAreNotEdited)
{
    // A column 5 wide is too narrow to edit; 6 is the least width that opens a text editor.
    list.SetColumnWidth(1, 5);
    list.BeginEdit(0, 1);
    EXPECT_FALSE(list.IsEditing());
    list.SetColumnWidth(1, 6);
    list.BeginEdit(0, 1);
    EXPECT_TRUE(list.IsEditing());
    list.EndEdit(false);
    // Digits need the height plus six pixels.
    owner.kinds = {{{0, 1}, CParamListOwner::Digits}};
    const int height = list.GetSubItemRect(0, 1).Height();
    list.SetColumnWidth(1, height + 5);
    list.BeginEdit(0, 1);
    EXPECT_FALSE(list.IsEditing());
    list.SetColumnWidth(1, height + 6);
    list.BeginEdit(0, 1);
    EXPECT_TRUE(list.IsEditing());
    list.EndEdit(false);

    // A list whose last row in view is cut by the bottom edge, and a row
    // scrolled out above.
    for (int r = 3; r < 40; ++r)
        list.InsertItem(r, L"more");
    const int rowsTop = list.GetHeaderHeight();
    // The height is the header plus three and a half rows, so the fourth row shows only in part
    // and GetCountPerPage counts just the three whole ones.
    list.MoveWindow(RECT{10, 10, 350, 10 + rowsTop + 3 * list.GetRowHeight() + list.GetRowHeight() / 2});
    Pump();
    EXPECT_EQ(list.GetCountPerPage(), 3);
    list.BeginEdit(3, 1);
    EXPECT_FALSE(list.IsEditing()) << "half of row 3 is in view";
    list.BeginEdit(2, 1);
    EXPECT_TRUE(list.IsEditing());
    // Scrolling row 10 into view moves row 0 above the top.
    list.EnsureVisible(10);
    list.BeginEdit(0, 1);
    EXPECT_FALSE(list.IsEditing()) << "row 0 is above the view";
}

// Columns wider than the list scroll sideways: scrolling ends an edit with
// a commit, and a scrolled cell is edited where it now shows.
TEST_F(ParamListCtrlTest, SidewaysScrollingEndsTheEditAndMovesTheCells)
{
    // Column 3 at 400 makes the columns 640 wide in all, more than the 340-pixel list, so a
    // sideways page has room to scroll.
    list.SetColumnWidth(3, 400);
    list.BeginEdit(0, 1);
    Type(L"s");
    // A page scroll during the edit commits "s" through the owner.
    list.SendMessage(CScrollBarCtrl::WM_HSCROLL, CScrollBarCtrl::SB_PAGEDOWN, 0);
    Pump();
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(0, 1), L"s!");
    ASSERT_GT(list.GetScrollX(), 0);
    list.BeginEdit(1, 3);
    ASSERT_TRUE(list.IsEditing());
    RECT edit;
    list.GetEditBox()->GetWindowRect(&edit);
    const RECT cell = list.GetSubItemRect(1, 3);
    POINT topLeft{cell.left, cell.top};
    list.ClientToScreen(&topLeft);
    EXPECT_EQ(edit.left, topLeft.x);
    // Columns 0 to 2 are 80 wide, so column 3 starts at 240 less the scroll offset, and the edit
    // box is placed at that shifted edge.
    EXPECT_EQ(cell.left, 240 - list.GetScrollX());
}

TEST_F(ParamListCtrlTest, TheDropDownChoiceIsCommittedWithTheEditorStillOpen)
{
    CParamDropDownList dropDown;
    for (const wchar_t* choice : {L"Alpha", L"Beta", L"Gamma"})
        dropDown.AddChoice(choice);
    owner.openOnButton = &dropDown;
    list.BeginEdit(0, 3);
    // The cell button reaches the owner, which opens the list under the cell.
    plat::SimulateClick(*list.GetCellButton(), plat::MouseButton::Left, POINT{3, 3});
    Pump();
    EXPECT_EQ(owner.buttons, 1);
    ASSERT_TRUE(dropDown.IsOpen());
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(dropDown.GetDlgCtrlID(), CParamDropDownList::Id);
    EXPECT_EQ(plat::Wnd::GetFocus(), list.GetEditBox()) << "typing edits the text";
    // The drop-down holds the mouse capture while the focus stays in the edit box, so keys still
    // reach the box and move the list's choice; the first choice starts selected.
    EXPECT_EQ(plat::Wnd::GetCapture(), &dropDown);
    EXPECT_EQ(dropDown.GetCurSel(), 0);
    EXPECT_EQ(list.GetEditBox()->GetDropDown(), &dropDown);
    RECT rect;
    dropDown.GetWindowRect(&rect);
    RECT cell = list.GetSubItemRect(0, 3);
    POINT below{cell.left, cell.bottom};
    list.ClientToScreen(&below);
    // The drop-down's top-left corner is the cell's bottom-left corner in screen coordinates.
    EXPECT_EQ((POINT{rect.left, rect.top}), below);

    // Down moves from Alpha to Beta. Return commits Beta through the owner with the drop-down
    // passed, closes the list and leaves the editor open.
    Key(VK_DOWN);
    EXPECT_EQ(dropDown.GetCurSel(), 1);
    Key(VK_RETURN);
    EXPECT_FALSE(dropDown.IsOpen());
    EXPECT_EQ(list.GetEditBox()->GetDropDown(), nullptr);
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(plat::Wnd::GetFocus(), list.GetEditBox());
    EXPECT_EQ(list.GetItemText(0, 3), L"Beta!");
    ASSERT_EQ(owner.validated.size(), 1u);
    EXPECT_EQ(owner.validated[0], std::make_tuple(0, 3, std::wstring(L"Beta"), true));
    EXPECT_EQ(dropDown.GetLastChosen(), 1);

    // Escape closes without a choice, a press outside too; the edit stays.
    for (const bool byEscape : {true, false}) {
        dropDown.ShowDropDown(list, 0, 3);
        Pump();
        ASSERT_TRUE(dropDown.IsOpen());
        if (byEscape)
            Key(VK_ESCAPE);
        else
            plat::SimulateMouseDown(dropDown, plat::MouseButton::Left, POINT{-20, -20});
        Pump();
        EXPECT_FALSE(dropDown.IsOpen()) << byEscape;
        EXPECT_TRUE(list.IsEditing()) << byEscape;
        EXPECT_EQ(plat::Wnd::GetFocus(), list.GetEditBox()) << byEscape;
    }
    EXPECT_EQ(owner.validated.size(), 1u);
    // Typing while the list is open replaces the selected text and clears
    // the list's choice; the list stays open.
    dropDown.ShowDropDown(list, 0, 3);
    Pump();
    ASSERT_NE(plat::Wnd::GetFocus(), nullptr);
    // Keys go to whatever holds the focus, which is the edit box here.
    plat::SimulateKey(*plat::Wnd::GetFocus(), 0, L"G");
    Pump();
    EXPECT_TRUE(dropDown.IsOpen());
    EXPECT_EQ(list.GetEditBox()->GetEditText(), L"G");
    EXPECT_EQ(dropDown.GetCurSel(), -1);
    // Ending the edit closes an open drop-down.
    list.EndEdit(false);
    EXPECT_FALSE(dropDown.IsOpen());
}

TEST(ParamDropDownList, FindBestMatchIgnoresCaseAndSmallMistakes)
{
    CParamDropDownList list;
    for (const wchar_t* choice : {L"Speed", L"Torque", L"Speeds"})
        list.AddChoice(choice);
    // Each case gives the typed text, the expected choice index and the text FindBestMatch leaves
    // behind, since it rewrites its argument; "SPEEDS" picks Speeds, index 2, over the close
    // Speed.
    const struct {
        std::wstring text;
        int index;
        std::wstring result;
    } cases[] = {
        {L"sEPED", 0, L"Speed"}, // two letters swapped, other case
        {L"torque  ", 1, L"Torque"},
        {L"SPEEDS", 2, L"Speeds"},
        {L"", -1, L""},
        {L"   ", -1, L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(list.FindBestMatch(text), c.index) << c.text.c_str();
        EXPECT_EQ(text, c.result) << c.text.c_str();
    }
    // With no choices nothing matches, and the text is cleared just as it is for blank input.
    CParamDropDownList empty;
    std::wstring text = L"Speed";
    EXPECT_EQ(empty.FindBestMatch(text), -1);
    EXPECT_EQ(text, L"");
}

} // namespace
