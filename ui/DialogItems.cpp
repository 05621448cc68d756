/*
 * Enables controls by id and reads or sets check boxes found by id.
 */
#include "ui/DialogItems.h"

#include "platform/Wnd.h"
#include "ui/CCheckBox.h"

void EnableDlgItems(plat::Wnd* parent, const UINT* ids, int count, bool enable)
{
    if (!parent || !ids)
        return;
    for (int i = 0; i < count; ++i) {
        plat::Wnd* control = parent->GetDlgItem(ids[i]);
        // Ids whose window no longer exists are passed over.
        if (control && IsWindow(control->GetSafeHwnd()))
            control->EnableWindow(enable);
    }
}

bool IsDlgButtonChecked(const plat::Wnd& parent, UINT id)
{
    // Only a CCheckBox answers; any other control with the id reads as unchecked, and
    // CheckDlgButton leaves it alone.
    auto* box = dynamic_cast<CCheckBox*>(parent.GetDlgItem(id));
    return box != nullptr && box->GetCheck();
}

void CheckDlgButton(plat::Wnd& parent, UINT id, bool checked)
{
    if (auto* box = dynamic_cast<CCheckBox*>(parent.GetDlgItem(id)))
        box->SetCheck(checked);
}
