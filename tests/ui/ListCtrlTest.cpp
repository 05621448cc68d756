#include "ui/CInPlaceEditor.h"
#include "ui/CListCtrl.h"
#include "ui/CListCtrlEx.h"
#include "ui/CImageList.h"
#include "ui/CParamListCtrl.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"
#include "ui/CScrollBarCtrl.h"
#include "ui/ControlHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The list's parent: answers texts on demand, may refuse a change, and
// keeps what it hears.
class ListParent : public plat::Wnd {
public:
    std::vector<NMLISTVIEW> changes;
    std::vector<UINT> codes;
    std::vector<NMHEADER> header;
    std::set<int> textsAsked;
    int refusedItem = -1;
    bool refuseLabelEdit = false;
    bool acceptLabel = true;
    std::wstring endedLabel;

protected:
    bool OnNotify(WPARAM, NMHDR* hdr, LRESULT* result) override
    {
        codes.push_back(hdr->code);
        *result = 0;
        if (hdr->code == LVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            textsAsked.insert(info->item.iItem);
            info->item.text = L"row " + std::to_wstring(info->item.iItem);
        } else if (hdr->code == LVN_ITEMCHANGING) {
            auto* info = reinterpret_cast<NMLISTVIEW*>(hdr);
            *result = info->iItem == refusedItem && (info->uNewState & LVIS_SELECTED) ? 1 : 0;
        } else if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_COLUMNCLICK) {
            changes.push_back(*reinterpret_cast<NMLISTVIEW*>(hdr));
        } else if (hdr->code == HDN_ENDTRACK || hdr->code == HDN_DIVIDERDBLCLICK) {
            header.push_back(*reinterpret_cast<NMHEADER*>(hdr));
        } else if (hdr->code == LVN_BEGINLABELEDIT) {
            *result = refuseLabelEdit ? 1 : 0;
        } else if (hdr->code == LVN_ENDLABELEDIT) {
            endedLabel = reinterpret_cast<NMLVDISPINFO*>(hdr)->item.text;
            *result = acceptLabel ? 1 : 0;
        }
        return true;
    }
};

template <class List>
class ListTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(parent.Create(&host, 1, RECT{0, 0, 380, 280}));
        ASSERT_TRUE(list.Create(&parent, 10, RECT{10, 10, 310, 210}));
        list.InsertColumn(0, L"Name", 100);
        list.InsertColumn(1, L"Value", 80);
        for (int i = 0; i < 6; ++i)
            list.InsertItem(i, L"item " + std::to_wstring(i));
    }
    POINT RowPoint(int index) const
    {
        const RECT row = list.GetItemRect(index);
        return POINT{20, (row.top + row.bottom) / 2};
    }
    std::vector<int> Selected() const
    {
        std::vector<int> selected;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            selected.push_back(i);
        return selected;
    }

    ListParent parent;
    List list;
};

using ListCtrlTest = ListTest<CListCtrl>;

// Clicks with Shift and Ctrl select around the selection mark, as a user
// expects; a single-selection list keeps one item.
TEST_F(ListCtrlTest, ClicksSelectWithShiftAndCtrlAroundTheMark)
{
    struct Step {
        int item;
        UINT modifiers;
        std::vector<int> selected;
        int focused;
    };
    const Step steps[] = {
        {1, 0, {1}, 1},
        {3, MK_SHIFT, {1, 2, 3}, 3},
        {2, MK_CONTROL, {1, 3}, 2},
        {4, MK_SHIFT, {2, 3, 4}, 4},
        {0, 0, {0}, 0},
    };
    for (const Step& step : steps) {
        plat::SimulateClick(list, plat::MouseButton::Left, RowPoint(step.item), step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << step.item;
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), step.focused);
    }
    list.ModifyListStyle(0, LVS_SINGLESEL);
    plat::SimulateClick(list, plat::MouseButton::Left, RowPoint(3), MK_CONTROL);
    plat::SimulateClick(list, plat::MouseButton::Left, RowPoint(5), MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<int>{5});
    // Keys move the focus and the selection; Shift extends from the mark.
    list.ModifyListStyle(LVS_SINGLESEL, 0);
    plat::SimulateKey(list, VK_UP, L"", 0);
    plat::SimulateKey(list, VK_UP, L"", MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
}

// A change the parent refuses is not made; a made one is reported with the
// old and the new state.
TEST_F(ListCtrlTest, TheParentMayRefuseAChangeAndHearsOfEachOne)
{
    parent.refusedItem = 2;
    list.SetItemData(1, 4711);
    EXPECT_FALSE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
    parent.changes.clear();
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].iItem, 1);
    EXPECT_EQ(parent.changes[0].uOldState, 0u);
    EXPECT_EQ(parent.changes[0].uNewState, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(parent.changes[0].lParam, 4711);
    // The focus is one item's only.
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(list.GetItemState(1, LVIS_FOCUSED), 0u);
    EXPECT_EQ(list.GetItemData(1), 4711);
}

// Only the rows in view ask for their texts, however long the list.
TEST_F(ListCtrlTest, OnlyRowsInViewAreDrawnAndAskedFor)
{
    list.DeleteAllItems();
    list.SetRedraw(false);
    for (int i = 0; i < 10000; ++i)
        list.InsertItem(i, CListCtrl::TextCallback());
    list.SetRedraw(true);
    EXPECT_EQ(list.GetItemCount(), 10000);
    plat::Bitmap shot;
    parent.textsAsked.clear();
    ASSERT_TRUE(list.PrintClient(shot));
    const int page = list.GetCountPerPage();
    ASSERT_GT(page, 3);
    EXPECT_LE(int(parent.textsAsked.size()), page + 1);
    EXPECT_EQ(*parent.textsAsked.begin(), 0);
    EXPECT_EQ(list.GetItemText(9999, 0), L"row 9999");

    list.EnsureVisible(9999);
    parent.textsAsked.clear();
    ASSERT_TRUE(list.PrintClient(shot));
    EXPECT_LE(int(parent.textsAsked.size()), page + 1);
    EXPECT_EQ(*parent.textsAsked.rbegin(), 9999);
    EXPECT_EQ(list.GetTopIndex(), 10000 - page);
}

// The header: a click reports its column, a divider dragged sizes the
// column to its left and a double click on it is reported.
TEST_F(ListCtrlTest, HeaderClicksDividerDragsAndDoubleClicks)
{
    const int y = list.GetHeaderHeight() / 2;
    plat::SimulateClick(list, plat::MouseButton::Left, POINT{140, y});
    ASSERT_FALSE(parent.changes.empty());
    EXPECT_EQ(parent.changes.back().iSubItem, 1);
    EXPECT_EQ(parent.codes.back(), LVN_COLUMNCLICK);

    plat::SimulateMouseDown(list, plat::MouseButton::Left, POINT{100, y});
    plat::SimulateMouseMove(list, POINT{140, y}, MK_LBUTTON);
    plat::SimulateMouseUp(list, plat::MouseButton::Left, POINT{140, y});
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    ASSERT_EQ(parent.header.size(), 1u);
    EXPECT_EQ(parent.header[0].iItem, 0);
    EXPECT_EQ(parent.header[0].width, 140);

    list.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(220, y));
    ASSERT_EQ(parent.header.size(), 2u);
    EXPECT_EQ(parent.codes.back(), HDN_DIVIDERDBLCLICK);
    EXPECT_EQ(parent.header[1].iItem, 1);
}

// Columns wider than the list scroll sideways: the bar appears, header and
// rows move together, hits and cells follow, and the bar takes its height
// from the rows.
TEST_F(ListCtrlTest, WideColumnsScrollSideways)
{
    const int barHeight = plat::GetSystemMetrics(SM_CYHSCROLL);
    const int barWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    RECT client;
    list.GetClientRect(&client);
    EXPECT_EQ(list.GetRowArea().bottom, client.bottom) << "no bar while the columns fit";
    list.InsertColumn(2, L"Description", 400);
    EXPECT_EQ(list.GetRowArea().bottom, client.bottom - barHeight);
    EXPECT_EQ(list.GetSubItemRect(0, 2).left, 180);

    struct Step {
        UINT code;
        int position;
        int scrollX;
    };
    const int line = GetFontMetrics(list.GetListFont()).tmAveCharWidth;
    ASSERT_GT(line, 0);
    // 580 pixels of columns in a view of 300: at most 280 to the side.
    for (const Step& step : {Step{CScrollBarCtrl::SB_LINEDOWN, 0, line}, Step{CScrollBarCtrl::SB_PAGEDOWN, 0, 280},
                             Step{CScrollBarCtrl::SB_LINEUP, 0, 280 - line},
                             Step{CScrollBarCtrl::SB_THUMBTRACK, 100, 100}, Step{CScrollBarCtrl::SB_PAGEUP, 0, 0}}) {
        list.SendMessage(CScrollBarCtrl::WM_HSCROLL, MAKELPARAM(step.code, step.position), 0);
        EXPECT_EQ(list.GetScrollX(), step.scrollX) << step.code;
    }
    // The header is drawn moved too: the divider after the first column
    // leaves x 99 for the face of the third.
    const auto headerPixel = [&] {
        plat::Bitmap shot;
        EXPECT_TRUE(list.PrintClient(shot));
        return shot.GetPixel(99, list.GetHeaderHeight() - 3);
    };
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    EXPECT_NE(headerPixel(), face);
    list.Scroll(SIZE{280, 0});
    EXPECT_EQ(headerPixel(), face);
    EXPECT_EQ(list.GetSubItemRect(1, 2).left, 180 - 280);
    EXPECT_EQ(list.GetItemRect(1).left, -280);
    EXPECT_EQ(list.GetItemRect(1).right, 300);
    EXPECT_EQ(list.ColumnAt(10), 2);
    EXPECT_EQ(list.HitTest(POINT{10, list.GetItemRect(1).top + 2}), 1);
    EXPECT_EQ(list.HitTest(POINT{10, client.bottom - barHeight / 2}), -1) << "the bar is no row";
    // The header moved with the rows: a click on its left end is the third column.
    plat::SimulateClick(list, plat::MouseButton::Left, POINT{10, list.GetHeaderHeight() / 2});
    EXPECT_EQ(parent.codes.back(), LVN_COLUMNCLICK);
    EXPECT_EQ(parent.changes.back().iSubItem, 2);
    // Left and Right scroll by a character.
    plat::SimulateKey(list, VK_LEFT);
    EXPECT_EQ(list.GetScrollX(), 280 - line);
    plat::SimulateKey(list, VK_RIGHT);
    EXPECT_EQ(list.GetScrollX(), 280);

    // Many rows as well: both bars, each short of the other.
    for (int i = 6; i < 40; ++i)
        list.InsertItem(i, L"item " + std::to_wstring(i));
    EXPECT_EQ(list.GetRowArea().right, 300 - barWidth);
    EXPECT_EQ(list.GetScrollX(), 280) << "still within the longer range";
    list.Scroll(SIZE{1000, 0});
    EXPECT_EQ(list.GetScrollX(), 580 - (300 - barWidth));
    list.EnsureVisible(39);
    EXPECT_LE(list.GetItemRect(39).bottom, list.GetRowArea().bottom);

    // Columns that fit again: the bar goes and the columns come back.
    list.SetColumnWidth(2, 50);
    EXPECT_EQ(list.GetScrollX(), 0);
    EXPECT_EQ(list.GetRowArea().bottom, client.bottom);
    EXPECT_EQ(list.GetSubItemRect(0, 2).left, 180);
}

// Editing a label starts only when the parent agrees, and the text the
// parent accepts becomes the item's.
TEST_F(ListCtrlTest, LabelEditingAsksTheParentAtStartAndEnd)
{
    parent.refuseLabelEdit = true;
    EXPECT_EQ(list.EditLabel(2), nullptr);
    parent.refuseLabelEdit = false;
    CInPlaceEditor* editor = list.EditLabel(2);
    ASSERT_NE(editor, nullptr);
    Pump();
    editor->SetText(L"renamed");
    editor->SendMessage(WM_CHAR, L'\r');
    Pump();
    EXPECT_EQ(parent.endedLabel, L"renamed");
    EXPECT_EQ(list.GetItemText(2, 0), L"renamed");

    parent.acceptLabel = false;
    editor = list.EditLabel(3);
    ASSERT_NE(editor, nullptr);
    Pump();
    editor->SetText(L"refused");
    editor->SendMessage(WM_CHAR, L'\r');
    Pump();
    EXPECT_EQ(list.GetItemText(3, 0), L"item 3");
}

using ListCtrlExTest = ListTest<CListCtrlEx>;

// Ctrl+A selects all and Ctrl+I inverts, in a multiple-selection list only.
TEST_F(ListCtrlExTest, CtrlAAndCtrlIActOnlyInMultipleSelection)
{
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    plat::SimulateKey(list, 'I', L"", MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 3, 4, 5}));
    plat::SimulateKey(list, 'A', L"", MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    list.ModifyListStyle(0, LVS_SINGLESEL);
    plat::SimulateKey(list, 'A', L"", MK_CONTROL);
    plat::SimulateKey(list, 'I', L"", MK_CONTROL);
    EXPECT_EQ(Selected(), std::vector<int>{4});
}

// Check boxes behave the same in the plain list and in the parameter list.
template <class List>
class ListCheckBoxTest : public ListTest<List> {
protected:
    void SetUp() override
    {
        ListTest<List>::SetUp();
        this->list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    }
    // The middle of the row's check box, left of its label.
    POINT BoxPoint(int index) const
    {
        const RECT label = this->list.GetSubItemRect(index, 0);
        return POINT{label.left - 8, (label.top + label.bottom) / 2};
    }
    static UINT ImageOf(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }
    // The check changes the parent heard of: item, old and new state image.
    std::vector<std::tuple<int, UINT, UINT>> CheckChanges() const
    {
        std::vector<std::tuple<int, UINT, UINT>> found;
        for (const NMLISTVIEW& change : this->parent.changes)
            if (ImageOf(change.uOldState) != ImageOf(change.uNewState))
                found.emplace_back(change.iItem, ImageOf(change.uOldState), ImageOf(change.uNewState));
        return found;
    }
};

using CheckBoxLists = ::testing::Types<CListCtrl, CParamListCtrl>;
TYPED_TEST_SUITE(ListCheckBoxTest, CheckBoxLists);

TYPED_TEST(ListCheckBoxTest, ClickSpaceAndCodeToggleAndReportOldAndNewState)
{
    auto& list = this->list;
    auto& changes = this->parent.changes;
    using Changes = std::vector<std::tuple<int, UINT, UINT>>;
    // Rows there when the style came, and rows inserted later, start unchecked.
    list.InsertItem(6, L"late");
    for (int i : {0, 6})
        EXPECT_EQ(list.GetItemState(i, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << i;

    changes.clear();
    plat::SimulateClick(list, plat::MouseButton::Left, this->BoxPoint(2));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_EQ(this->CheckChanges(), (Changes{{2, 1, 2}}));
    EXPECT_TRUE(this->Selected().empty()) << "the box changes the check, not the selection";
    changes.clear();
    plat::SimulateClick(list, plat::MouseButton::Left, this->BoxPoint(2));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_EQ(this->CheckChanges(), (Changes{{2, 2, 1}}));
    // A click on the label selects and leaves the check alone.
    changes.clear();
    plat::SimulateClick(list, plat::MouseButton::Left, POINT{this->BoxPoint(3).x + 40, this->BoxPoint(3).y});
    EXPECT_EQ(this->Selected(), std::vector<int>{3});
    EXPECT_TRUE(this->CheckChanges().empty());

    // Space toggles the focused row; Ctrl+Space still toggles its selection.
    list.SetFocus();
    changes.clear();
    plat::SimulateKey(list, VK_SPACE, L" ");
    EXPECT_TRUE(list.GetCheck(3));
    plat::SimulateKey(list, VK_SPACE, L" ", MK_CONTROL);
    EXPECT_TRUE(list.GetCheck(3));
    EXPECT_TRUE(this->Selected().empty());
    EXPECT_EQ(this->CheckChanges(), (Changes{{3, 1, 2}}));

    // By code, as the platform's list does, and refused like any change.
    changes.clear();
    EXPECT_TRUE(list.SetCheck(5));
    EXPECT_TRUE(list.SetItemState(3, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK));
    EXPECT_EQ(this->CheckChanges(), (Changes{{5, 1, 2}, {3, 2, 1}}));
    EXPECT_TRUE(list.SetCheck(5)) << "no change, nothing to report";
    EXPECT_EQ(this->CheckChanges().size(), 2u);
}

// Without a state image list the toolkit's check box is drawn; with one,
// state image i shows image i - 1.
TEST_F(ListCtrlTest, CheckBoxesAreDrawnFromTheStateImages)
{
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    list.SetCheck(1);
    const auto shoot = [this] {
        Pump();
        plat::Bitmap shot;
        EXPECT_TRUE(list.PrintClient(shot));
        return shot;
    };
    const auto pixelAtBox = [&](int index) {
        const RECT label = list.GetSubItemRect(index, 0);
        return shoot().GetPixel(label.left - 8, (label.top + label.bottom) / 2);
    };
    // The dark pixels of a row's box: its frame, and the tick when checked.
    const auto darkInBox = [&](int index) {
        const plat::Bitmap shot = shoot();
        const RECT label = list.GetSubItemRect(index, 0);
        int dark = 0;
        for (int x = label.left - 16; x < label.left; ++x)
            for (int y = label.top; y < label.bottom; ++y)
                dark += (shot.GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkInBox(0), 0) << "an unchecked box is drawn";
    EXPECT_GT(darkInBox(1), darkInBox(0)) << "a checked one has its tick";

    plat::Bitmap strip(32, 16);
    {
        plat::DC dc(strip);
        dc.FillSolidRect(RECT{0, 0, 16, 16}, RGB(255, 0, 0));
        dc.FillSolidRect(RECT{16, 0, 32, 16}, RGB(0, 0, 255));
    }
    CImageList states(16, 16);
    states.Add(strip);
    list.SetImageList(&states, LVSIL_STATE);
    EXPECT_EQ(pixelAtBox(0), RGB(255, 0, 0));
    EXPECT_EQ(pixelAtBox(1), RGB(0, 0, 255));
}

} // namespace
