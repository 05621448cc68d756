#include "GuiTestSupport.h"

#include "ui/CParamCellButton.h"
#include "ui/CParamDropDownList.h"
#include "ui/CParamEditBox.h"
#include "ui/CParamListCtrl.h"
#include "ui/CParamListOwner.h"
#include "platform/InputSimulator.h"

#include <map>

namespace {

// Columns: 0 not editable, 1 text, 2 not editable, 3 drop-down; kinds can be
// changed per cell.
class Owner : public CParamListOwner {
public:
    std::map<std::pair<int, int>, int> kinds;
    int defaultKinds[4] = {NotEditable, Text, NotEditable, TextWithDropDown};
    std::vector<std::tuple<int, int, std::wstring, bool>> validated;
    int buttons = 0;

    int GetEditorKind(int row, int column) override
    {
        const auto found = kinds.find({row, column});
        return found != kinds.end() ? found->second : defaultKinds[column];
    }
    bool ValidateValue(int row, int column, std::wstring& text, CParamDropDownList* list) override
    {
        validated.emplace_back(row, column, text, list != nullptr);
        text += L"!";
        return true;
    }
    void OnButton(int, int, plat::Wnd*) override { ++buttons; }
};

class ParamListCtrlTest : public GuiTest {
protected:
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
        list.SetOwner(&owner);
        list.SetFocus();
    }
    std::pair<int, int> Edited() const
    {
        return list.IsEditing() ? std::pair{list.GetEditedRow(), list.GetEditedColumn()} : std::pair{-1, -1};
    }
    void Key(UINT key, UINT modifiers = 0)
    {
        plat::Wnd* target = list.IsEditing() ? static_cast<plat::Wnd*>(list.GetEditBox()) : &list;
        plat::SimulateKey(*target, key, L"", modifiers);
        Pump();
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            plat::SimulateKey(*list.GetEditBox(), 0, std::wstring(1, c));
        Pump();
    }
    POINT CellPoint(int row, int column) const
    {
        const RECT cell = list.GetCellRect(row, column);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }

    Owner owner;
    CParamListCtrl list;
};

TEST_F(ParamListCtrlTest, ClicksEditOnlyEditableCells)
{
    plat::SimulateClick(list, plat::MouseButton::Left, CellPoint(1, 0));
    Pump();
    // Column 0 cannot be edited; the first editable one from it is.
    EXPECT_EQ(Edited(), (std::pair{1, 1}));
    plat::SimulateClick(list, plat::MouseButton::Left, CellPoint(1, 2));
    Pump();
    EXPECT_EQ(Edited(), (std::pair{-1, -1})) << "a click on a cell of kind 0 ends the edit";
    plat::SimulateClick(list, plat::MouseButton::Left, CellPoint(2, 3));
    Pump();
    EXPECT_EQ(Edited(), (std::pair{2, 3}));
    ASSERT_TRUE(list.GetCellButton());
    EXPECT_TRUE(list.GetCellButton()->IsWindowVisible());
    EXPECT_TRUE(list.GetCellButton()->HasArrow());
    RECT box;
    list.GetEditBox()->GetWindowRect(&box);
    const RECT cell = list.GetCellRect(2, 3);
    EXPECT_EQ(box.right - box.left, (cell.right - cell.left) - (cell.bottom - cell.top) - 1)
        << "the box leaves room for the square button";
}

TEST_F(ParamListCtrlTest, TabAndShiftTabWalkTheEditableCells)
{
    list.BeginEdit(0, 1);
    const std::vector<std::pair<int, int>> forward = {{0, 3}, {1, 1}, {1, 3}, {2, 1}, {2, 3}, {-1, -1}};
    for (const auto& expected : forward) {
        Key(VK_TAB);
        EXPECT_EQ(Edited(), expected);
    }
    list.BeginEdit(2, 3);
    const std::vector<std::pair<int, int>> backward = {{2, 1}, {1, 3}, {1, 1}, {0, 3}, {0, 1}, {-1, -1}};
    for (const auto& expected : backward) {
        Key(VK_TAB, MK_SHIFT);
        EXPECT_EQ(Edited(), expected);
    }
}

TEST_F(ParamListCtrlTest, TabSearchesTheNextRowOnlyUpToTheCurrentColumn)
{
    // Row 1 is editable only in column 3; from column 1 of row 0 with column
    // 3 closed, Tab finds nothing in row 1 among columns 0 and 1.
    owner.kinds = {{{0, 3}, 0}, {{1, 1}, 0}};
    list.BeginEdit(0, 1);
    Key(VK_TAB);
    EXPECT_EQ(Edited(), (std::pair{-1, -1}));
    // From column 3 the next row's columns 0 to 3 are searched.
    owner.kinds = {{{1, 1}, 0}};
    list.BeginEdit(0, 3);
    Key(VK_TAB);
    EXPECT_EQ(Edited(), (std::pair{1, 3}));
}

TEST_F(ParamListCtrlTest, EscapeKeepsTheTextAndEnterCommitsThroughTheOwner)
{
    list.BeginEdit(1, 1);
    Type(L"xy&(");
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
    EXPECT_EQ(owner.validated[0], std::make_tuple(1, 1, std::wstring(L"a&("), false));

    // Enter on the focused row edits its first editable cell.
    Key(VK_RETURN);
    EXPECT_EQ(Edited(), (std::pair{1, 1}));
    // An unchanged cell is not committed.
    Key(VK_RETURN);
    EXPECT_EQ(owner.validated.size(), 1u);
}

TEST_F(ParamListCtrlTest, NarrowAndHalfVisibleCellsAreNotEdited)
{
    list.SetColumnWidth(1, 5);
    list.BeginEdit(0, 1);
    EXPECT_FALSE(list.IsEditing());
    list.SetColumnWidth(1, 80);
    // Digits need the height plus six pixels.
    owner.kinds = {{{0, 1}, CParamListOwner::Digits}};
    const RECT cell = list.GetCellRect(0, 1);
    list.SetColumnWidth(1, cell.bottom - cell.top + 5);
    list.BeginEdit(0, 1);
    EXPECT_FALSE(list.IsEditing());
    list.SetColumnWidth(1, cell.bottom - cell.top + 6);
    list.BeginEdit(0, 1);
    EXPECT_TRUE(list.IsEditing());
    list.EndEdit(false);

    // A row cut by the bottom edge.
    for (int r = 3; r < 40; ++r)
        list.InsertItem(r, L"more");
    RECT client;
    list.GetClientRect(&client);
    int cut = -1;
    for (int r = 0; r < list.GetItemCount() && cut < 0; ++r) {
        const RECT row = list.GetItemRect(r);
        if (row.top < client.bottom && row.bottom > client.bottom)
            cut = r;
    }
    if (cut < 0) {
        // Make the last visible row end below the client area.
        list.MoveWindow(RECT{10, 10, 350, 10 + client.bottom + list.GetRowHeight() / 2});
        list.GetClientRect(&client);
        for (int r = 0; r < list.GetItemCount() && cut < 0; ++r) {
            const RECT row = list.GetItemRect(r);
            if (row.top < client.bottom && row.bottom > client.bottom)
                cut = r;
        }
    }
    ASSERT_GE(cut, 0);
    list.BeginEdit(cut, 3);
    EXPECT_FALSE(list.IsEditing());
    list.BeginEdit(cut - 1, 3);
    EXPECT_TRUE(list.IsEditing());
}

TEST_F(ParamListCtrlTest, TheDropDownChoiceIsCommittedWithTheEditorStillOpen)
{
    CParamDropDownList dropDown;
    for (const wchar_t* choice : {L"Alpha", L"Beta", L"Gamma"})
        dropDown.AddChoice(choice);
    list.BeginEdit(0, 3);
    dropDown.ShowDropDown(list, 0, 3);
    Pump();
    ASSERT_TRUE(dropDown.IsOpen());
    EXPECT_EQ(dropDown.GetCurSel(), 0);
    EXPECT_EQ(list.GetEditBox()->GetDropDown(), &dropDown);
    // Keys typed into the box steer the open list.
    Key(VK_DOWN);
    EXPECT_EQ(dropDown.GetCurSel(), 1);
    Key(VK_RETURN);
    EXPECT_FALSE(dropDown.IsOpen());
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(0, 3), L"Beta!");
    ASSERT_EQ(owner.validated.size(), 1u);
    EXPECT_EQ(owner.validated[0], std::make_tuple(0, 3, std::wstring(L"Beta"), true));
    EXPECT_EQ(dropDown.GetLastChosen(), 1);

    // The cell button reaches the owner and leaves the editor open.
    plat::SimulateClick(*list.GetCellButton(), plat::MouseButton::Left, POINT{3, 3});
    Pump();
    EXPECT_EQ(owner.buttons, 1);
    EXPECT_TRUE(list.IsEditing());
}

TEST(ParamDropDownList, FindBestMatchIgnoresCaseAndSmallMistakes)
{
    CParamDropDownList list;
    for (const wchar_t* choice : {L"Speed", L"Torque", L"Speeds"})
        list.AddChoice(choice);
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
    for (auto c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(list.FindBestMatch(text), c.index) << c.text.c_str();
        EXPECT_EQ(text, c.result) << c.text.c_str();
    }
    CParamDropDownList empty;
    std::wstring text = L"Speed";
    EXPECT_EQ(empty.FindBestMatch(text), -1);
    EXPECT_EQ(text, L"");
}

} // namespace
