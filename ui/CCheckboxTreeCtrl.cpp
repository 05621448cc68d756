/*
 * Gives tree items a six-state check box kept in the state image bits. Clicks on the state icon
 * and Space go to Toggle, which sets the item and pushes the new state down through
 * SetSubtreeState. UpdateParentStates then recomputes each ancestor by folding its children
 * through CombineCheckStates. MakeCheckStateImages draws the strip that OnCreate installs as the
 * state image list.
 */
#include "ui/CCheckboxTreeCtrl.h"

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Pen.h"

#include <array>

namespace {

// The row is the state combined so far and the column is the next child's state index; the entry
// is the new combined index.
constexpr std::array<std::array<UINT, 6>, 6> kCombination{{
    {0, 1, 2, 3, 4, 5},
    {1, 1, 3, 3, 5, 5},
    {3, 3, 2, 3, 2, 3},
    {3, 3, 3, 3, 3, 3},
    {4, 5, 2, 3, 4, 5},
    {5, 5, 3, 3, 5, 5},
}};

void DrawTick(plat::DC& dc, int left, COLORREF colour)
{
    dc.SelectObject(plat::Pen(PS_SOLID, 1, colour));
    // Three one-pixel ticks stacked a pixel apart make a tick three pixels thick.
    for (int dy = 0; dy < 3; ++dy) {
        dc.MoveTo(left + 4, 7 + dy);
        dc.LineTo(left + 6, 9 + dy);
        dc.LineTo(left + 11, 4 + dy);
    }
}

} // namespace

UINT CombineCheckStates(const std::vector<UINT>& states)
{
    UINT combined = 0;
    for (UINT state : states) {
        // Children checked then unchecked go from 0 to 2, then row 2 column 1 gives 3, partly. A
        // fixed child then an unchecked one goes from 0 to 4, then 5.
        const UINT index = (state >> 12) & 0xF;
        if (index > 5)
            continue;
        combined = kCombination[combined][index];
    }
    return combined << 12;
}

plat::Bitmap MakeCheckStateImages()
{
    // Six 16-pixel cells make 96; cell 0 stays magenta and shows as empty.
    plat::Bitmap strip(96, 16);
    plat::DC dc(strip);
    dc.FillSolidRect(RECT{0, 0, 96, 16}, CImageList::kMagenta);
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF grey = RGB(128, 128, 128);
    for (int index = 1; index <= 5; ++index) {
        const int left = index * 16;
        // Cells 4 and 5 are the fixed states, drawn in grey on a light grey box.
        const bool fixed = index == 4 || index == 5;
        const RECT box{left + 1, 1, left + 14, 14};
        dc.FillSolidRect(box, fixed ? RGB(224, 224, 224) : RGB(255, 255, 255));
        dc.FrameRect(box, plat::Brush(fixed ? grey : black));
        if (index == 2)
            DrawTick(dc, left, black);
        else if (index == 4)
            DrawTick(dc, left, grey);
        else if (index == 3)
            dc.FillSolidRect(RECT{left + 4, 4, left + 11, 11}, black);
        else if (index == 5)
            dc.FillSolidRect(RECT{left + 4, 4, left + 11, 11}, grey);
    }
    return strip;
}

int CCheckboxTreeCtrl::OnCreate()
{
    if (CTreeCtrl::OnCreate() == -1)
        return -1;
    m_stateImages.Add(MakeCheckStateImages());
    SetImageList(&m_stateImages, TVSIL_STATE);
    return 0;
}

void CCheckboxTreeCtrl::Toggle(HTREEITEM item)
{
    UINT next = 0;
    // Unchecked and fixed-below items become checked, and checked and partly checked ones become
    // unchecked. Items with no box or fixed ones do not change at all.
    switch (GetCheckState(item)) {
    case kCheckUnchecked:
    case kCheckFixedBelow: next = kCheckChecked; break;
    case kCheckChecked:
    case kCheckPartly: next = kCheckUnchecked; break;
    default: return;
    }
    SetCheckState(item, next);
    SetSubtreeState(item, next);
}

void CCheckboxTreeCtrl::SetSubtreeState(HTREEITEM item, UINT state)
{
    for (HTREEITEM child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
        const UINT current = GetCheckState(child);
        // Children with no box and fixed children keep their state along with their whole subtree.
        // Fixed-below children are not cleared when unchecking, which keeps the fixed items under
        // them counted.
        if (current == kCheckNone || current == kCheckFixed || (current == kCheckFixedBelow && state == kCheckUnchecked))
            continue;
        SetCheckState(child, state);
        SetSubtreeState(child, state);
    }
    // The item itself is recomputed from its children here too: unchecking an item with a fixed
    // child and otherwise unchecked children leaves it fixed-below.
    UpdateParentStates(item);
}

void CCheckboxTreeCtrl::UpdateParentStates(HTREEITEM item)
{
    // The walk stops at the root or at an item without a box, so boxes above a boxless item are
    // left as they are.
    for (; item != nullptr && GetCheckState(item) != kCheckNone; item = GetParentItem(item)) {
        std::vector<UINT> states;
        for (HTREEITEM child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child))
            states.push_back(GetCheckState(child));
        const UINT combined = CombineCheckStates(states);
        // An item without children combines to none and keeps its own state.
        if (combined != kCheckNone)
            SetCheckState(item, combined);
    }
}

void CCheckboxTreeCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    // Ctrl+Space keeps the tree's own handling.
    if (virtualKey == VK_SPACE && !plat::IsKeyDown(VK_CONTROL) && GetSelectedItem() != nullptr) {
        Toggle(GetSelectedItem());
        return;
    }
    CTreeCtrl::OnKeyDown(virtualKey, repeatCount, flags);
}

void CCheckboxTreeCtrl::OnLButtonDown(UINT flags, POINT point)
{
    UINT part = 0;
    HTREEITEM item = HitTest(point, &part);
    // Clicks on the state icon toggle instead of reaching the tree. The double-click handler does
    // the same, so a fast second click toggles again.
    if (item != nullptr && part == TVHT_ONITEMSTATEICON) {
        Toggle(item);
        return;
    }
    CTreeCtrl::OnLButtonDown(flags, point);
}

void CCheckboxTreeCtrl::OnLButtonDblClk(UINT flags, POINT point)
{
    UINT part = 0;
    HTREEITEM item = HitTest(point, &part);
    if (item != nullptr && part == TVHT_ONITEMSTATEICON) {
        Toggle(item);
        return;
    }
    CTreeCtrl::OnLButtonDblClk(flags, point);
}
