/*
 * Checks the check-box tree in two ways: directly through the combining function, and through
 * simulated clicks and keys on a tree parented by a window that records notifications. The fixture
 * builds one small tree per test. It sets every item's state, then derives the folder's state with
 * UpdateParentStates. Each test then drives input and reads states, notices or the scroll bar
 * back. TreeParent sits between the tree and the host so that the tree's notifications can be
 * answered and counted.
 */
#include "ui/CCheckboxTreeCtrl.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Parent window that records every notification code it receives. It answers TVN_GETDISPINFO with
// "node <lParam>" and remembers each lParam it was asked for. It returns 1 from TVN_ITEMEXPANDING
// for the one item named in refuseExpanding.
class TreeParent : public plat::Wnd {
public:
    std::set<LPARAM> textsAsked;
    // Left null, it matches no real item, so expansions go ahead.
    HTREEITEM refuseExpanding = nullptr;
    std::vector<UINT> codes;

protected:
    bool OnNotify(WPARAM, NMHDR* hdr, LRESULT* result) override
    {
        codes.push_back(hdr->code);
        *result = 0;
        if (hdr->code == TVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
            textsAsked.insert(info->lParam);
            info->text = L"node " + std::to_wstring(info->lParam);
        } else if (hdr->code == TVN_ITEMEXPANDING) {
            *result = reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew == refuseExpanding ? 1 : 0;
        }
        return true;
    }
};

// Shifts an index into bits 12 and up, where a tree item keeps its state image index; S(3) is 3 <<
// 12 = 12288.
UINT S(int index) { return UINT(index) << 12; }

// Every pair of a running result and a child's state, and the order the
// table gives: none before a check is skipped, after one it makes it partly.
TEST(CombineCheckStatesTest, FollowsTheCombinationTable)
{
    // Indexed [running result][child state]; for example, a result of 2 followed by a child of 4
    // gives table[2][4] = 2.
    const int table[6][6] = {
        {0, 1, 2, 3, 4, 5}, {1, 1, 3, 3, 5, 5}, {3, 3, 2, 3, 2, 3},
        {3, 3, 3, 3, 3, 3}, {4, 5, 2, 3, 4, 5}, {5, 5, 3, 3, 5, 5},
    };
    // A first state r is reached from nothing by r itself (row 0 is the identity).
    for (int r = 0; r < 6; ++r)
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(CombineCheckStates({S(r), S(s)}), S(table[r][s])) << r << "," << s;
    // Order matters: the same two states in the other order give a different result. An empty list
    // combines to none.
    EXPECT_EQ(CombineCheckStates({kCheckChecked, kCheckNone}), kCheckPartly);
    EXPECT_EQ(CombineCheckStates({kCheckNone, kCheckChecked}), kCheckChecked);
    EXPECT_EQ(CombineCheckStates({kCheckUnchecked, kCheckFixed}), kCheckFixedBelow);
    EXPECT_EQ(CombineCheckStates({}), kCheckNone);
}

class CheckboxTreeTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The tree's notifications go to parent, and from there to host.
        ASSERT_TRUE(parent.Create(&host, 1, RECT{0, 0, 380, 280}));
        ASSERT_TRUE(tree.Create(&parent, 20, RECT{0, 0, 300, 260}));
        // root ─ folder ─ a, b, fixed;  root ─ other
        root = tree.InsertItem(L"root");
        folder = tree.InsertItem(L"folder", root);
        a = tree.InsertItem(L"a", folder);
        b = tree.InsertItem(L"b", folder);
        fixed = tree.InsertItem(L"fixed", folder);
        other = tree.InsertItem(L"other", root);
        for (HTREEITEM item : {root, folder, a, b, other})
            tree.SetCheckState(item, kCheckUnchecked);
        // fixed gets its state last. This lets UpdateParentStates compute folder from all three
        // children.
        tree.SetCheckState(fixed, kCheckFixed);
        // Making fixed visible opens folder, so rows a, b and fixed have rects for PartOf to hit;
        // the later test collapses folder with one click.
        tree.EnsureVisible(fixed);
        tree.UpdateParentStates(folder);
    }
    // A point on the part of the item's row (TVHT_...).
    POINT PartOf(HTREEITEM item, UINT part)
    {
        // Walks across the row's vertical middle from the left. It stops at the first x where
        // HitTest reports this item and exactly this part, and fails the test if no x does.
        const RECT row = tree.GetItemRect(item);
        for (int x = 0; x < row.right; ++x) {
            UINT flags = 0;
            const POINT point{x, (row.top + row.bottom) / 2};
            if (tree.HitTest(point, &flags) == item && flags == part)
                return point;
        }
        ADD_FAILURE() << "no such part " << part;
        return POINT{-1, -1};
    }

    TreeParent parent;
    CCheckboxTreeCtrl tree;
    HTREEITEM root = nullptr, folder = nullptr, a = nullptr, b = nullptr, fixed = nullptr, other = nullptr;
};

TEST_F(CheckboxTreeTest, TogglingSetsTheBranchAndRecomputesAbove)
{
    EXPECT_EQ(tree.GetCheckState(folder), kCheckFixedBelow) << "unchecked beside a fixed checked item";
    struct Step {
        HTREEITEM clicked;
        UINT part;
        UINT folderAfter, aAfter, fixedAfter, rootAfter;
        const char* what;
    };
    // The steps run in order, and each step's expected states build on the ones before it.
    const Step steps[] = {
        {folder, TVHT_ONITEMSTATEICON, kCheckChecked, kCheckChecked, kCheckFixed, kCheckPartly,
         "a folder in state 5 becomes checked; its fixed item stays"},
        {folder, TVHT_ONITEMLABEL, kCheckChecked, kCheckChecked, kCheckFixed, kCheckPartly,
         "a click on the label does not toggle"},
        {other, TVHT_ONITEMSTATEICON, kCheckChecked, kCheckChecked, kCheckFixed, kCheckChecked,
         "the root is checked when all its children are"},
        {folder, TVHT_ONITEMSTATEICON, kCheckFixedBelow, kCheckUnchecked, kCheckFixed, kCheckPartly,
         "unchecking keeps the fixed item and makes the folder 5"},
    };
    for (const Step& step : steps) {
        plat::SimulateClick(tree, plat::MouseButton::Left, PartOf(step.clicked, step.part));
        EXPECT_EQ(tree.GetCheckState(folder), step.folderAfter) << step.what;
        EXPECT_EQ(tree.GetCheckState(a), step.aAfter) << step.what;
        EXPECT_EQ(tree.GetCheckState(fixed), step.fixedAfter) << step.what;
        EXPECT_EQ(tree.GetCheckState(root), step.rootAfter) << step.what;
    }
}

TEST_F(CheckboxTreeTest, SpaceTogglesTheSelectedItemUnlessCtrlIsHeld)
{
    tree.SelectItem(b);
    // With Ctrl held, Space leaves b unchanged.
    plat::SimulateKey(tree, VK_SPACE, L" ", MK_CONTROL);
    EXPECT_EQ(tree.GetCheckState(b), kCheckUnchecked);
    plat::SimulateKey(tree, VK_SPACE, L" ");
    EXPECT_EQ(tree.GetCheckState(b), kCheckChecked);
    // b is checked while a stays unchecked, so folder combines to partly. Unchecking b brings
    // folder back to the state it got in SetUp.
    EXPECT_EQ(tree.GetCheckState(folder), kCheckPartly);
    plat::SimulateKey(tree, VK_SPACE, L" ");
    EXPECT_EQ(tree.GetCheckState(b), kCheckUnchecked);
    EXPECT_EQ(tree.GetCheckState(folder), kCheckFixedBelow);
}

// The plain tree: parts of a row, a refused expansion, sorting by data and
// texts asked only for the rows in view.
TEST_F(CheckboxTreeTest, TreeHitTestsExpandsSortsAndAsksOnlyForRowsInView)
{
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(PartOf(folder, TVHT_ONITEMBUTTON), &flags), folder);
    // folder is open after SetUp, so this click collapses it.
    plat::SimulateClick(tree, plat::MouseButton::Left, PartOf(folder, TVHT_ONITEMBUTTON));
    EXPECT_EQ(tree.GetItemState(folder, TVIS_EXPANDED), 0u);
    parent.refuseExpanding = folder;
    // The parent answers 1, so Expand returns false and the state bit stays clear.
    EXPECT_FALSE(tree.Expand(folder, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(folder, TVIS_EXPANDED), 0u);
    parent.refuseExpanding = nullptr;
    EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));

    tree.SetItemData(a, 3);
    tree.SetItemData(b, 1);
    tree.SetItemData(fixed, 2);
    // The comparator orders by ascending data: b (1), fixed (2), a (3).
    tree.SortChildrenByData(folder, [](LPARAM x, LPARAM y) { return int(x - y); });
    EXPECT_EQ(tree.GetChildItem(folder), b);
    EXPECT_EQ(tree.GetNextSiblingItem(b), fixed);

    tree.DeleteAllItems();
    HTREEITEM big = tree.InsertItem(L"big");
    for (int i = 0; i < 10000; ++i)
        tree.SetItemData(tree.InsertItem(CTreeCtrl::TextCallback(), big), i);
    tree.Expand(big, TVE_EXPAND);
    parent.textsAsked.clear();
    plat::Bitmap shot;
    ASSERT_TRUE(tree.PrintClient(shot));
    EXPECT_FALSE(parent.textsAsked.empty());
    // At most the rows that fit in 300 pixels plus two partly shown; with 16-pixel rows that is 18
    // + 2 = 20.
    EXPECT_LE(parent.textsAsked.size(), std::size_t(300 / tree.GetRowHeight() + 2));
    // The 10000 children plus big.
    EXPECT_EQ(tree.GetCount(), 10001);
}

// An item inserted with all it starts with brings no change notices; with
// redrawing off, neither inserts nor expansion reach the scroll bar until
// redrawing is on again.
TEST_F(CheckboxTreeTest, InsertedStatesSendNoNoticeAndRedrawOffDefersTheScrollBar)
{
    tree.DeleteAllItems();
    parent.codes.clear();
    TreeItemInit init;
    init.text = L"big";
    init.image = 2;
    init.data = 42;
    init.state = kCheckPartly;
    init.childrenOnDemand = true;
    // Text, image, data, state and the on-demand button all come with the insert, so no change
    // notice is expected.
    HTREEITEM big = tree.InsertItem(init, nullptr);
    EXPECT_EQ(tree.GetItemText(big), L"big");
    EXPECT_EQ(tree.GetItemData(big), 42);
    EXPECT_EQ(tree.GetCheckState(big), kCheckPartly);
    EXPECT_TRUE(CTreeCtrl::HasExpandButton(big));
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), TVN_ITEMCHANGED), 0);
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), TVN_ITEMCHANGING), 0);

    plat::Wnd* scrollBar = tree.GetDlgItem(0x7FFF); // the tree's own scroll bar
    ASSERT_NE(scrollBar, nullptr);
    // With redrawing off, adding 100 rows and expanding must not show the scroll bar. It appears
    // only when SetRedraw(true) brings the layout up to date.
    tree.SetRedraw(false);
    for (int i = 0; i < 100; ++i)
        tree.InsertItem(L"row", big);
    EXPECT_TRUE(tree.Expand(big, TVE_EXPAND));
    EXPECT_FALSE(scrollBar->IsWindowVisible());
    tree.SetRedraw(true);
    EXPECT_TRUE(scrollBar->IsWindowVisible()) << "101 rows do not fit";
    EXPECT_TRUE(tree.GetRedraw());
}

} // namespace
