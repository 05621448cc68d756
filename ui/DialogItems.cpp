#include "ui/DialogItems.h"

#include "platform/Wnd.h"

void EnableDlgItems(plat::Wnd* parent, const UINT* ids, int count, bool enable)
{
    if (!parent || !ids)
        return;
    for (int i = 0; i < count; ++i) {
        plat::Wnd* control = parent->GetDlgItem(ids[i]);
        if (control && IsWindow(control->GetSafeHwnd()))
            control->EnableWindow(enable);
    }
}
