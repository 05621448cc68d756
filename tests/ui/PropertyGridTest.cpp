#include "ui/CBooleanProperty.h"
#include "ui/CChoiceDropDownList.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyCtrl.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/CStringProperty.h"
#include "ui/PropertyEditing.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"
#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PropertyGrid : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(grid.Create(&host, 77, RECT{0, 0, 300, 200}));
        rowHeight = grid.GetRowHeight();
    }
    void TearDown() override
    {
        grid.DestroyWindow();
        GuiTest::TearDown();
    }

    void Click(int k, int x) { grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, k * rowHeight + rowHeight / 2)); }
    void RightClick(int k, int x) { grid.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(x, k * rowHeight + rowHeight / 2)); }
    // The grid's in-place editors, oldest first; one that has ended stays a
    // child until its close message arrives.
    std::vector<CInPlaceEditor*> Editors() const
    {
        std::vector<CInPlaceEditor*> editors;
        for (plat::Wnd* child : plat::GetChildWindows(grid))
            if (auto* editor = dynamic_cast<CInPlaceEditor*>(child))
                editors.push_back(editor);
        return editors;
    }
    // Every editor still there loses the focus, as when the user clicks
    // elsewhere later; then the grid has none left.
    void LoseFocusEverywhere()
    {
        for (CInPlaceEditor* editor : Editors())
            editor->SendMessage(WM_KILLFOCUS);
        Pump();
        EXPECT_TRUE(Editors().empty());
    }

    CPropertyCtrl grid;
    int rowHeight = 0;
};

// A tree with groups of the given names; each group holds one float "Width".
std::unique_ptr<CPropertyTree> Groups(std::initializer_list<const wchar_t*> names)
{
    auto tree = std::make_unique<CPropertyTree>();
    for (const wchar_t* name : names) {
        auto* group = new CPropertyGroup(name);
        group->AddProperty(new CFloatProperty(L"Width", L"", 1.5, false));
        tree->AddGroup(group);
    }
    return tree;
}

TEST_F(PropertyGrid, RowHeightHasAFloorOf16)
{
    EXPECT_EQ(CPropertyCtrl::RowHeightFor(13, 0), 16);
    EXPECT_EQ(CPropertyCtrl::RowHeightFor(15, 3), 18);
    EXPECT_GE(rowHeight, 16);
}

TEST_F(PropertyGrid, CollapsedGroupsAreCarriedAcrossTrees)
{
    auto first = Groups({L"Line", L"Marker"});
    grid.SetTree(first.get());
    Click(0, 10); // the glyph of "Line"
    EXPECT_TRUE(first->FindGroup(L"Line")->IsCollapsed());

    auto second = Groups({L"Marker", L"Line"});
    second->FindGroup(L"Marker")->Collapse(); // what an intersection computed is replaced
    grid.SetTree(second.get());
    EXPECT_TRUE(second->FindGroup(L"Line")->IsCollapsed());
    EXPECT_FALSE(second->FindGroup(L"Marker")->IsCollapsed());

    second->FindGroup(L"Line")->Expand();
    auto third = Groups({L"Line"});
    grid.SetTree(third.get());
    EXPECT_FALSE(third->FindGroup(L"Line")->IsCollapsed());
    EXPECT_TRUE(grid.GetCollapsedNames().empty());
}

TEST_F(PropertyGrid, RemembersAtMostTwentyCollapsedNames)
{
    std::vector<std::wstring> names;
    auto many = std::make_unique<CPropertyTree>();
    for (int i = 0; i < 21; ++i) {
        names.push_back(L"G" + std::to_wstring(i));
        auto* group = new CPropertyGroup(names.back());
        group->Collapse();
        many->AddGroup(group);
    }
    grid.SetTree(many.get()); // SetTree expands them: nothing is remembered yet
    for (CPropertyGroup* group : many->GetGroups())
        group->Collapse();
    auto next = std::make_unique<CPropertyTree>();
    for (const std::wstring& name : names)
        next->AddGroup(new CPropertyGroup(name));
    grid.SetTree(next.get());
    EXPECT_EQ(grid.GetCollapsedNames().size(), 20u);
    EXPECT_TRUE(next->FindGroup(L"G19")->IsCollapsed());
    EXPECT_FALSE(next->FindGroup(L"G20")->IsCollapsed());
}

TEST_F(PropertyGrid, SelectionFollowsNamesAcrossTreesAndAlwaysNotifies)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* line = new CPropertyGroup(L"Line");
    line->AddProperty(new CFloatProperty(L"Width", L"", 1, false));
    line->AddProperty(new CColorProperty(L"Colour", L"", 0, false));
    tree->AddGroup(line);
    grid.SetTree(tree.get());
    Click(2, 30);
    ASSERT_NE(grid.GetSelectedProperty(), nullptr);
    EXPECT_EQ(grid.GetSelectedProperty()->GetName(), L"Colour");

    auto same = std::make_unique<CPropertyTree>();
    auto* other = new CPropertyGroup(L"Other");
    auto* line2 = new CPropertyGroup(L"Line");
    line2->AddProperty(new CColorProperty(L"Colour", L"", 0, false));
    same->AddGroup(other);
    same->AddGroup(line2);
    host.codes.clear();
    grid.SetTree(same.get());
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_EQ(grid.GetSelectedProperty(), line2->GetProperties()[0]);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});

    auto lacking = Groups({L"Marker"});
    host.codes.clear();
    grid.SetTree(lacking.get());
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(grid.GetSelectedGroup(), lacking->GetFirstGroup());
    EXPECT_EQ(grid.GetSelectedProperty(), nullptr);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
}

TEST_F(PropertyGrid, ArrowKeysStopAtTheEndsButStillNotify)
{
    auto tree = Groups({L"Line"});
    grid.SetTree(tree.get());
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    host.codes.clear();
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    grid.SendMessage(WM_KEYDOWN, VK_UP, 0);
    host.codes.clear();
    grid.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    // Left and Right collapse and expand the selected group.
    grid.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_TRUE(tree->GetFirstGroup()->IsCollapsed());
    grid.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(tree->GetFirstGroup()->IsCollapsed());
}

TEST_F(PropertyGrid, GlyphClickTogglesOnlyUpToX16)
{
    auto tree = Groups({L"Line"});
    grid.SetTree(tree.get());
    Click(0, 17);
    EXPECT_FALSE(tree->GetFirstGroup()->IsCollapsed());
    EXPECT_EQ(grid.GetSelectedGroup(), tree->GetFirstGroup());
    Click(0, 16);
    EXPECT_TRUE(tree->GetFirstGroup()->IsCollapsed());
    // A double click on the name toggles again.
    grid.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(40, rowHeight / 2));
    EXPECT_FALSE(tree->GetFirstGroup()->IsCollapsed());
}

TEST_F(PropertyGrid, TypingADigitOpensTheEditorWithThatDigit)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Range");
    auto* locked = new CFloatProperty(L"Min", L"", 1.25, true);
    auto* value = new CFloatProperty(L"Max", L"", 1.25, false);
    group->AddProperty(locked);
    group->AddProperty(value);
    tree->AddGroup(group);
    grid.SetTree(tree.get());

    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    grid.SendMessage(WM_CHAR, L'5', 0);
    EXPECT_EQ(grid.GetDlgItem(InPlaceEditorId), nullptr);
    EXPECT_FALSE(grid.IsEditing());

    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    grid.SendMessage(WM_CHAR, L'5', 0);
    EXPECT_TRUE(grid.IsEditing());
    auto* editor = dynamic_cast<CInPlaceEditor*>(grid.GetDlgItem(InPlaceEditorId));
    ASSERT_NE(editor, nullptr);
    Pump();
    EXPECT_EQ(editor->GetEditText(), L"5");

    host.codes.clear();
    editor->SendMessage(WM_CHAR, L'\r', 0);
    EXPECT_EQ(value->GetValue(), 5.0);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyValueCommitted});
    Pump();
    EXPECT_EQ(grid.GetDlgItem(InPlaceEditorId), nullptr);
    EXPECT_EQ(CInPlaceEditor::GetLastText(), L"5");
}

TEST_F(PropertyGrid, RightClickOffersCopyTextOnlyWhereThereIsOne)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Line");
    group->AddProperty(new CBooleanProperty(L"Visible", L"", true, false));
    group->AddProperty(new CFloatProperty(L"Width", L"", 0.1, false));
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    host.codes.clear();
    RightClick(1, grid.GetValueX() + 5);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    host.codes.clear();
    RightClick(2, grid.GetValueX() + 5);
    EXPECT_EQ(host.codes, (std::vector<UINT>{NotifyEditEnded, NotifyCopyMenu}));
    EXPECT_EQ(grid.GetCopyText(), L"0.1");
}

TEST_F(PropertyGrid, BooleanClickTogglesAndForwardsTheCommit)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Line");
    auto* flag = new CBooleanProperty(L"Visible", L"", false, false);
    group->AddProperty(flag);
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    // The check box spans the cell height plus 2 from the cell's left edge.
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(grid.GetValueX() + 5, rowHeight + rowHeight / 2));
    EXPECT_TRUE(flag->GetValue());
    EXPECT_FALSE(grid.IsEditing());
    host.codes.clear();
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(grid.GetValueX() + rowHeight + 3, rowHeight + rowHeight / 2));
    EXPECT_TRUE(flag->GetValue());
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    grid.SendMessage(WM_CHAR, L'n', 0);
    EXPECT_FALSE(flag->GetValue());
}

TEST_F(PropertyGrid, WheelScrollsUnlessCtrlIsHeld)
{
    auto tree = Groups({L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"});
    grid.SetTree(tree.get());
    grid.SendMessage(WM_MOUSEWHEEL, (static_cast<WPARAM>(static_cast<WORD>(-120)) << 16) | MK_CONTROL, 0);
    EXPECT_EQ(grid.GetScrollPos(), 0);
    grid.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-1)) << 16, 0);
    EXPECT_EQ(grid.GetScrollPos(), 3 * rowHeight);
    grid.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(600)) << 16, 0);
    EXPECT_EQ(grid.GetScrollPos(), 0);
}

TEST_F(PropertyGrid, ScrollBarShowsWhileContentExceedsThePage)
{
    auto few = Groups({L"A"});
    grid.SetTree(few.get());
    auto* bar = dynamic_cast<CScrollBarCtrl*>(grid.GetDlgItem(0x7FFF));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsWindowVisible());

    auto many = Groups({L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"});
    grid.SetTree(many.get());
    EXPECT_TRUE(bar->IsWindowVisible());
    RECT client, track;
    grid.GetClientRect(&client);
    bar->GetClientRect(&track);
    // A press on the track below the thumb pages down by the client height.
    bar->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(track.Width() / 2, track.bottom - track.Width() - 2));
    EXPECT_EQ(grid.GetScrollPos(), std::min(client.Height(), bar->GetMaxPosition()));
    EXPECT_EQ(bar->GetScrollPos(), grid.GetScrollPos());
    // End scrolls the content's end to the client's bottom and selects the last row.
    grid.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(grid.GetScrollPos(), 16 * rowHeight - client.Height());
    EXPECT_EQ(grid.GetSelectedRow(), 15);
    // Rows and their value cells end where the bar begins.
    EXPECT_LT(grid.GetValueX(), client.right - track.Width());
}

TEST_F(PropertyGrid, DownScrollsTheSelectionIntoView)
{
    auto many = Groups({L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"});
    grid.SetTree(many.get());
    RECT client;
    grid.GetClientRect(&client);
    const int visibleRows = client.Height() / rowHeight;
    for (int i = 0; i < visibleRows + 1; ++i)
        grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid.GetSelectedRow(), visibleRows + 1);
    // The selected row now ends one pixel above the client bottom.
    const int top = -grid.GetScrollPos() - 1 + (visibleRows + 1) * rowHeight;
    EXPECT_EQ(top + rowHeight, client.Height() - 1);
}

TEST_F(PropertyGrid, EscapeCancelsThePageKeysStepByRows)
{
    auto many = Groups({L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"});
    grid.SetTree(many.get());
    grid.SendMessage(WM_CHAR, 27, 0);
    EXPECT_EQ(host.commands, std::vector<WPARAM>{2});
    RECT client;
    grid.GetClientRect(&client);
    grid.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    Pump();
    EXPECT_EQ(grid.GetSelectedRow(), client.Height() / rowHeight);
}

TEST_F(PropertyGrid, IntegerEditorTakesAtMost38Characters)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Range");
    auto* count = new CIntProperty(L"Count", L"", 0, false);
    group->AddProperty(count);
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(grid.GetValueX() + 5, rowHeight + rowHeight / 2));
    auto* editor = dynamic_cast<CInPlaceEditor*>(grid.GetDlgItem(InPlaceEditorId));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditText(), L"0");
    for (int i = 0; i < 40; ++i)
        editor->SendMessage(WM_CHAR, L'9', 0);
    EXPECT_EQ(editor->GetEditText().size(), 38u);
    editor->SendMessage(WM_CHAR, L'\r', 0);
    EXPECT_EQ(count->GetCopyText(), std::wstring(38, L'9'));
    Pump();
}

TEST_F(PropertyGrid, AnOpenEditorGoesWithTheGrid)
{
    auto tree = Groups({L"Line"});
    grid.SetTree(tree.get());
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(grid.GetValueX() + 5, rowHeight + rowHeight / 2));
    ASSERT_NE(grid.GetDlgItem(InPlaceEditorId), nullptr);
    grid.DestroyWindow(); // the sanitizer reports the editor if it is left behind
    Pump();
    EXPECT_FALSE(grid.IsCreated());
}

TEST_F(PropertyGrid, AnOpenListClosesWithTheGrid)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Value");
    auto* choice = new CEnumTypeProperty(L"Enumeration", L"", false);
    group->AddProperty(choice);
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    // Read-only with only "(none)": make it editable to open its list.
    choice->SetReadOnly(false);
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(grid.GetValueX() + 5, rowHeight + rowHeight / 2));
    EXPECT_TRUE(grid.IsEditing());
    grid.DestroyWindow(); // the list ends the edit and deletes itself
    Pump();
    EXPECT_FALSE(grid.IsEditing());
}

// The grid sits in a 2-pixel client edge: with visual styles a flat frame in
// the border shadow colour with a window-coloured line inside, else the
// sunken edge. Clicks land in client coordinates inside the frame.
TEST_F(PropertyGrid, ClientEdgeFrameAroundTheClientArea)
{
    RECT client;
    grid.GetClientRect(&client);
    EXPECT_EQ(client, (RECT{0, 0, 296, 196}));
    // The layer's own offer of system libraries: visual styles are active.
    plat::ResetSystemLibraries();
    GraphEx_Exit();
    GraphEx_Init();
    ASSERT_TRUE(IsThemeActiveWithDwm());
    plat::Bitmap shot;
    ASSERT_TRUE(grid.PrintWindow(shot));
    ASSERT_EQ(shot.Width(), 300);
    ASSERT_EQ(shot.Height(), 200);
    const COLORREF shadow = GetBorderShadowColor();
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    for (const POINT p : {POINT{0, 0}, POINT{150, 0}, POINT{299, 100}, POINT{150, 199}, POINT{0, 199}})
        EXPECT_EQ(shot.GetPixel(p.x, p.y), shadow) << p.x << "," << p.y;
    for (const POINT p : {POINT{1, 1}, POINT{150, 1}, POINT{298, 100}, POINT{150, 198}, POINT{1, 100}})
        EXPECT_EQ(shot.GetPixel(p.x, p.y), window) << p.x << "," << p.y;

    plat::Bitmap inside;
    ASSERT_TRUE(grid.PrintClient(inside));
    EXPECT_EQ(inside.Width(), 296);
    for (const POINT p : {POINT{0, 0}, POINT{40, 5}, POINT{295, 195}})
        EXPECT_EQ(shot.GetPixel(p.x + 2, p.y + 2), inside.GetPixel(p.x, p.y)) << p.x << "," << p.y;

    // Without visual styles the edge is the sunken one.
    plat::UnregisterSystemLibrary(L"dwmapi.dll");
    GraphEx_Exit();
    GraphEx_Init();
    const bool themed = IsThemeActiveWithDwm();
    ASSERT_TRUE(grid.PrintWindow(shot));
    plat::ResetSystemLibraries();
    GraphEx_Exit();
    GraphEx_Init();
    EXPECT_FALSE(themed);
    EXPECT_EQ(shot.GetPixel(150, 0), plat::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_NE(shot.GetPixel(150, 1), window);

    auto tree = Groups({L"A", L"B"});
    grid.SetTree(tree.get());
    plat::SimulateClick(grid, plat::MouseButton::Left, POINT{40, rowHeight + 1});
    EXPECT_EQ(grid.GetSelectedRow(), 1) << "the click's point is in client coordinates";
    grid.SetTree(nullptr);
}

} // namespace

TEST_F(PropertyGrid, ANewTreeEndsTheEditOfTheOldOneUnsaved)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Range");
    group->AddProperty(new CFloatProperty(L"Max", L"", 1.25, false));
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    grid.SendMessage(WM_CHAR, L'5', 0);
    auto* editor = dynamic_cast<CInPlaceEditor*>(grid.GetDlgItem(InPlaceEditorId));
    ASSERT_NE(editor, nullptr);
    Pump();

    // The owner replaces the tree and deletes the old one, the edited
    // property with it; the editor then loses the focus.
    auto next = Groups({L"Other"});
    grid.SetTree(next.get());
    tree.reset();
    EXPECT_FALSE(grid.IsEditing());
    editor->SendMessage(WM_KILLFOCUS);
    Pump();
    EXPECT_EQ(grid.GetDlgItem(InPlaceEditorId), nullptr);
}

namespace {

// Rows 1 and 2 are the floats "Min" and "Max" (1.5), row 3 the Boolean "Fixed".
std::unique_ptr<CPropertyTree> RangeTree()
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Range");
    group->AddProperty(new CFloatProperty(L"Min", L"", 1.5, false));
    group->AddProperty(new CFloatProperty(L"Max", L"", 1.5, false));
    group->AddProperty(new CBooleanProperty(L"Fixed", L"", false, false));
    tree->AddGroup(group);
    return tree;
}

double FloatValue(const CPropertyTree& tree, const wchar_t* name)
{
    return dynamic_cast<const CFloatProperty&>(*tree.GetFirstGroup()->FindProperty(name)).GetValue();
}

// How the first of two quick edits was left when the second one starts.
struct FirstEdit {
    const char* name;
    bool returnPressed; // ended, but its window not yet closed
    int nextRow;        // 2: another editor; 3: the check box acts at once
};

class PropertyGridEditAfterEdit : public PropertyGrid, public ::testing::WithParamInterface<FirstEdit> {};

// Both clicks reach the grid before its window is active and before posted
// messages run, as a double click on an inactive tool box does: the first
// editor never got the focus, so nothing but the grid can end it. Starting
// the next edit ends it as losing the focus would, keeping what was typed;
// the owner then replaces and deletes the tree, and no editor writes into it.
TEST_P(PropertyGridEditAfterEdit, TheNextEditEndsTheEditorBeforeIt)
{
    auto tree = RangeTree();
    grid.SetTree(tree.get());
    Click(1, grid.GetValueX() + 5);
    std::vector<CInPlaceEditor*> editors = Editors();
    ASSERT_EQ(editors.size(), 1u);
    ASSERT_NE(plat::Wnd::GetFocus(), editors[0]) << "the editor must not have the focus";
    editors[0]->SendMessage(WM_CHAR, L'7');
    if (GetParam().returnPressed)
        editors[0]->SendMessage(WM_CHAR, L'\r');

    Click(GetParam().nextRow, grid.GetValueX() + 5);
    EXPECT_EQ(FloatValue(*tree, L"Min"), 7.0);
    EXPECT_EQ(grid.IsEditing(), GetParam().nextRow == 2);

    auto next = RangeTree();
    grid.SetTree(next.get());
    tree.reset();
    EXPECT_FALSE(grid.IsEditing());
    LoseFocusEverywhere();
    EXPECT_EQ(FloatValue(*next, L"Min"), 1.5);
    grid.SetTree(nullptr);
}

INSTANTIATE_TEST_SUITE_P(, PropertyGridEditAfterEdit,
                         ::testing::Values(FirstEdit{"NeverFocused", false, 2}, FirstEdit{"ReturnPressed", true, 2},
                                           FirstEdit{"NeverFocusedThenCheckBox", false, 3}),
                         [](const ::testing::TestParamInfo<FirstEdit>& info) { return std::string(info.param.name); });

// A list reports its end twice, on the choice and when its posted close
// arrives. A digit typed on the next row in between opens an editor: the
// list's late report must not end that edit, or the grid would take a new
// tree while the editor still writes into the old one.
TEST_F(PropertyGrid, AListClosingLateLeavesTheNextEditOpen)
{
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Value");
    auto* choice = new CEnumTypeProperty(L"Enumeration", L"", false);
    group->AddProperty(choice);
    group->AddProperty(new CFloatProperty(L"Max", L"", 1.5, false));
    tree->AddGroup(group);
    grid.SetTree(tree.get());
    choice->SetReadOnly(false); // "(none)" alone is not editable
    Click(1, grid.GetValueX() + 5);
    auto* list = dynamic_cast<CChoiceDropDownList*>(plat::Wnd::GetCapture());
    ASSERT_NE(list, nullptr);
    list->SendMessage(WM_KEYDOWN, VK_RETURN);

    grid.SendMessage(WM_KEYDOWN, VK_DOWN);
    grid.SendMessage(WM_CHAR, L'5');
    ASSERT_EQ(Editors().size(), 1u);
    list->SendMessage(WM_CLOSE); // what the list posted arrives
    EXPECT_TRUE(grid.IsEditing());

    auto next = RangeTree();
    grid.SetTree(next.get());
    tree.reset();
    EXPECT_FALSE(grid.IsEditing());
    LoseFocusEverywhere();
    grid.SetTree(nullptr);
}

// A digit typed on a row opens the editor and posts the digit to it. When
// the owner replaces the tree and deletes the old one before the digit
// arrives, the ended editor must not ask the deleted item whether it takes
// the digit.
TEST_F(PropertyGrid, TheTypedDigitArrivingAfterANewTreeTouchesNothingFreed)
{
    auto tree = RangeTree();
    grid.SetTree(tree.get());
    grid.SelectRow(2, true);
    grid.SendMessage(WM_CHAR, L'5');
    ASSERT_EQ(Editors().size(), 1u);
    auto next = RangeTree();
    grid.SetTree(next.get());
    tree.reset();
    EXPECT_FALSE(grid.IsEditing());
    Pump(); // the digit arrives
    LoseFocusEverywhere();
    EXPECT_EQ(FloatValue(*next, L"Max"), 1.5);
    grid.SetTree(nullptr);
}

// The grid goes while one editor is open and another has ended but is not
// yet closed: both go with it (the sanitizer reports one left behind), and
// neither writes into the tree deleted afterwards.
TEST_F(PropertyGrid, EveryEditorGoesWithTheGrid)
{
    auto tree = RangeTree();
    grid.SetTree(tree.get());
    Click(1, grid.GetValueX() + 5);
    ASSERT_EQ(Editors().size(), 1u);
    Editors()[0]->SendMessage(WM_CHAR, L'\r');
    Click(2, grid.GetValueX() + 5);
    ASSERT_EQ(Editors().size(), 2u);
    grid.DestroyWindow();
    tree.reset();
    Pump();
    EXPECT_FALSE(grid.IsEditing());
}

} // namespace
