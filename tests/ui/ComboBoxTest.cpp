#include "ui/CComboBox.h"
#include "ui/CComboListWnd.h"
#include "ui/CDialogLayout.h"
#include "ui/ControlHelpers.h"
#include "ui/IControlClass.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestPaths.h"

namespace {

constexpr UINT kComboId = 1260;

class ComboBoxTest : public GuiTest {
protected:
    void CreateCombo(std::initializer_list<const wchar_t*> entries, int height = 120)
    {
        ASSERT_TRUE(combo.Create(&host, kComboId, RECT{10, 10, 160, 10 + height}));
        for (const wchar_t* entry : entries)
            combo.AddString(entry);
    }
    // The notification codes the host heard from the combo box.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (WPARAM command : host.commands)
            if ((command & 0xFFFF) == kComboId)
                codes.push_back(UINT(command >> 16));
        return codes;
    }
    // Where entry `index` of the open list lies, in the list's coordinates.
    POINT EntryPoint(int index) const
    {
        const int row = GetFontMetrics(combo.GetFont()).tmHeight;
        return POINT{20, 1 + (index - combo.GetListWnd()->GetTopIndex()) * row + row / 2};
    }

    CComboBox combo;
};

// Inserting and deleting keep the selection on the same entry; searches
// ignore case and wrap around from the entry after `start`.
TEST_F(ComboBoxTest, EntriesSelectionAndSearch)
{
    CreateCombo({L"Alpha", L"beta", L"Gamma", L"alphabet"});
    combo.SetCurSel(2);
    EXPECT_EQ(combo.InsertString(0, L"first"), 0);
    EXPECT_EQ(combo.GetCurSel(), 3);
    EXPECT_EQ(combo.InsertString(9, L"past the end"), CComboBox::CB_ERR);
    EXPECT_EQ(combo.DeleteString(1), 4);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetLBText(2), L"Gamma");
    EXPECT_EQ(combo.DeleteString(2), 3);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.DeleteString(3), CComboBox::CB_ERR);

    // Entries now: first, beta, alphabet.
    combo.SetItemData(1, 0xBEEF);
    EXPECT_EQ(combo.GetItemData(1), 0xBEEFu);
    EXPECT_EQ(combo.GetItemData(7), 0u);
    EXPECT_EQ(combo.GetLBText(-1), L"");

    struct Search {
        int start;
        const wchar_t* text;
        int exact;
        int prefix;
    };
    const Search searches[] = {
        {-1, L"BETA", 1, 1},     {-1, L"alpha", CComboBox::CB_ERR, 2},
        {2, L"first", 0, 0},     {1, L"be", CComboBox::CB_ERR, 1},
        {-1, L"", CComboBox::CB_ERR, 0},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(testing::Message() << "start " << search.start);
        EXPECT_EQ(combo.FindStringExact(search.start, search.text), search.exact);
        EXPECT_EQ(combo.FindString(search.start, search.text), search.prefix);
    }
    EXPECT_EQ(combo.SelectString(-1, L"ALP"), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.SetCurSel(5), CComboBox::CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), -1);
    // Setting the selection in code tells the parent nothing.
    EXPECT_TRUE(Codes().empty());
}

// The created height is the open list's; the field takes its font's height,
// also when the parent lays it out again with another height.
TEST_F(ComboBoxTest, FieldKeepsItsHeightAndClassName)
{
    CreateCombo({L"one"}, 200);
    Pump();
    RECT rect;
    combo.GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), combo.GetFieldHeight());
    EXPECT_EQ(rect.Width(), 150);
    EXPECT_EQ(combo.GetDroppedHeight(), 200);
    combo.MoveWindow(5, 5, 100, 90);
    Pump();
    combo.GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), combo.GetFieldHeight());
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(combo.GetDroppedHeight(), 90);
    EXPECT_EQ(GetControlClassName(combo), L"ComboBox");
}

// Keys on the closed field step through the entries; a typed letter moves
// to the next entry beginning with it. Each change is one CBN_SELCHANGE.
TEST_F(ComboBoxTest, KeysOnTheClosedFieldChangeTheSelection)
{
    CreateCombo({L"minutes", L"hours", L"days", L"Hundreds"});
    combo.SetFocus();
    struct Step {
        UINT key;
        const wchar_t* text;
        int selection;
    };
    const Step steps[] = {
        {VK_DOWN, L"", 0}, {VK_DOWN, L"", 1}, {VK_END, L"", 3}, {VK_DOWN, L"", 3}, {VK_HOME, L"", 0},
        {VK_UP, L"", 0},   {'H', L"h", 1},    {'H', L"h", 3},   {'H', L"h", 1},   {'X', L"x", 1},
    };
    for (const Step& step : steps) {
        plat::SimulateKey(combo, step.key, step.text);
        EXPECT_EQ(combo.GetCurSel(), step.selection) << "key " << step.key;
    }
    // Changes: 0, 1, 3, 0, 1, 3, 1.
    EXPECT_EQ(Codes(), std::vector<UINT>(7, CComboBox::CBN_SELCHANGE));
    EXPECT_FALSE(combo.GetDroppedState());
}

// A click opens the list under the field; a click on an entry chooses it.
// Esc and a click outside close the list and keep the selection.
TEST_F(ComboBoxTest, OpenListChoosesWithTheMouseAndCancels)
{
    CreateCombo({L"keep after last separator", L"keep before first separator", L"third"});
    combo.SetCurSel(0);
    plat::SimulateClick(combo, plat::MouseButton::Left, POINT{20, 5});
    ASSERT_TRUE(combo.GetDroppedState());
    CComboListWnd* list = combo.GetListWnd();
    ASSERT_NE(list, nullptr);
    RECT field, open;
    combo.GetWindowRect(&field);
    list->GetWindowRect(&open);
    EXPECT_EQ(open.top, field.bottom);
    EXPECT_EQ(open.left, field.left);
    EXPECT_EQ(open.Width(), field.Width());
    EXPECT_EQ(open.Height(), 3 * GetFontMetrics(combo.GetFont()).tmHeight + 2);
    EXPECT_EQ(list->GetHighlight(), 0);

    plat::SimulateMouseMove(*list, EntryPoint(2));
    EXPECT_EQ(list->GetHighlight(), 2);
    plat::SimulateClick(*list, plat::MouseButton::Left, EntryPoint(1));
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
    using C = CComboBox;
    EXPECT_EQ(Codes(), (std::vector<UINT>{C::CBN_DROPDOWN, C::CBN_SELENDOK, C::CBN_CLOSEUP, C::CBN_SELCHANGE}));

    // Opened with F4, moved with the keys, left with Esc: nothing changes.
    host.commands.clear();
    combo.SetFocus();
    plat::SimulateKey(combo, VK_F1 + 3);
    ASSERT_TRUE(combo.GetDroppedState());
    plat::SimulateKey(*list, VK_DOWN);
    EXPECT_EQ(list->GetHighlight(), 2);
    plat::SimulateKey(*list, VK_ESCAPE);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Codes(), (std::vector<UINT>{C::CBN_DROPDOWN, C::CBN_SELENDCANCEL, C::CBN_CLOSEUP}));

    // Enter chooses the highlighted entry; choosing the selected one again
    // is no change.
    host.commands.clear();
    combo.ShowDropDown(true);
    plat::SimulateKey(*list, VK_RETURN, L"\r");
    EXPECT_EQ(Codes(), (std::vector<UINT>{C::CBN_DROPDOWN, C::CBN_SELENDOK, C::CBN_CLOSEUP}));

    // A click outside the list closes it without a choice.
    combo.ShowDropDown(true);
    plat::SimulateClick(*list, plat::MouseButton::Left, POINT{-30, -30});
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
}

// A long list shows 30 rows however small the height asked for, and the
// keys keep the highlighted entry in view.
TEST_F(ComboBoxTest, LongListScrollsToTheHighlight)
{
    CreateCombo({}, 40);
    for (int i = 0; i < 50; ++i)
        combo.AddString(L"entry " + std::to_wstring(i));
    combo.SetCurSel(45);
    combo.ShowDropDown(true);
    CComboListWnd* list = combo.GetListWnd();
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(list->GetVisibleRows(), 30);
    EXPECT_EQ(list->GetTopIndex(), 45 - 29);
    plat::SimulateKey(*list, VK_HOME);
    EXPECT_EQ(list->GetTopIndex(), 0);
    plat::SimulateKey(*list, VK_END);
    EXPECT_EQ(list->GetTopIndex(), 20);
    EXPECT_EQ(list->GetHighlight(), 49);
    plat::SimulateClick(*list, plat::MouseButton::Left, EntryPoint(48));
    EXPECT_EQ(combo.GetCurSel(), 48);
}

// Emptying the combo box while its list is open closes the list first.
TEST_F(ComboBoxTest, ResetWhileOpenClosesTheList)
{
    CreateCombo({L"a", L"b"});
    combo.ShowDropDown(true);
    ASSERT_TRUE(combo.GetDroppedState());
    combo.ResetContent();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    // A closed, empty combo box ignores the keys.
    combo.SetFocus();
    plat::SimulateKey(combo, VK_DOWN);
    EXPECT_EQ(combo.GetCurSel(), -1);
}

// A dialog layout's drop-down list becomes a combo box with its entries; the
// field shows the selection, highlighted while it has the focus.
TEST_F(ComboBoxTest, DialogLayoutMakesDropDownLists)
{
    CDialogTemplate layout;
    layout.Load(L"Lists", SIZE{120, 80}, {{1261, DialogControlKind::DropDownList, L"", 10, 10, 80, 60}});
    layout.SetListItems(1261, {L"at the beginning", L"at the end"});
    CDialogLayout controls;
    controls.Prepare(layout);
    controls.CreateControls(host, layout);
    auto* combo = dynamic_cast<CComboBox*>(host.GetDlgItem(1261));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetLBText(1), L"at the end");
    EXPECT_EQ(&combo->GetFont(), &controls.GetFont());
    Pump();
    RECT rect;
    combo->GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), combo->GetFieldHeight());
    EXPECT_EQ(combo->GetDroppedHeight(), controls.ToPixels(10, 10, 80, 60).Height());

    combo->SetCurSel(1);
    combo->SetFocus();
    Pump();
    plat::Bitmap shot;
    ASSERT_TRUE(combo->PrintClient(shot));
    // Right of the text, left of the button and the dotted focus frame.
    const int x = rect.Width() - plat::GetSystemMetrics(SM_CXVSCROLL) - 8;
    EXPECT_EQ(shot.GetPixel(x, rect.Height() / 2), plat::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("combo-box.png")));
}

} // namespace
