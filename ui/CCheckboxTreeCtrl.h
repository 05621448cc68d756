#pragma once
// A tree whose items carry a check box of six states (state image index,
// bits 12-15 of the item state): none, unchecked, checked, partly checked,
// checked and fixed, and unchecked but for fixed checked items below.
// Checking an item sets every changeable item below it and recomputes the
// items above it from their children.

#include "ui/CImageList.h"
#include "ui/CTreeCtrl.h"

#include <vector>

// Check states as state values.
constexpr UINT kCheckNone = 0x0000;
constexpr UINT kCheckUnchecked = 0x1000;
constexpr UINT kCheckChecked = 0x2000;
constexpr UINT kCheckPartly = 0x3000;
constexpr UINT kCheckFixed = 0x4000;
constexpr UINT kCheckFixedBelow = 0x5000;

// The state a parent takes from its children's states, in order.
UINT CombineCheckStates(const std::vector<UINT>& states);

// The six 16 × 16 check-box images side by side (the first one blank), on
// magenta as the transparent colour.
plat::Bitmap MakeCheckStateImages();

class CCheckboxTreeCtrl : public CTreeCtrl {
public:
    void Toggle(HTREEITEM item);
    void SetSubtreeState(HTREEITEM item, UINT state);
    void UpdateParentStates(HTREEITEM item);
    UINT GetCheckState(HTREEITEM item) const { return GetItemState(item, TVIS_STATEIMAGEMASK); }
    void SetCheckState(HTREEITEM item, UINT state) { SetItemState(item, state, TVIS_STATEIMAGEMASK); }

protected:
    int OnCreate() override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;

private:
    CImageList m_stateImages{16, 16};
};
