#include "ui/CListCtrlEx.h"

#include "platform/KeyState.h"

void CListCtrlEx::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const bool multiple = (GetListStyle() & LVS_SINGLESEL) == 0;
    if (m_keysEnabled && multiple && (plat::GetKeyModifiers() & MK_CONTROL) &&
        (virtualKey == 'A' || virtualKey == 'I')) {
        for (int i = 0; i < GetItemCount(); ++i) {
            // XOR flips only the selected bit.
            const UINT selected = virtualKey == 'A' ? LVIS_SELECTED : GetItemState(i, LVIS_SELECTED) ^ LVIS_SELECTED;
            SetItemState(i, selected, LVIS_SELECTED);
        }
        return;
    }
    CListCtrl::OnKeyDown(virtualKey, repeatCount, flags);
}
