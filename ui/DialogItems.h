#pragma once
// Chores on the controls of a dialog.

#include "core/WinTypes.h"

namespace plat {
class Wnd;
}

// Enables or disables the parent's child controls with the ids; ids without
// a control are skipped, a missing parent or id list does nothing.
void EnableDlgItems(plat::Wnd* parent, const UINT* ids, int count, bool enable);

// The check of the parent's check box or radio button with the id; false
// when there is none.
bool IsDlgButtonChecked(const plat::Wnd& parent, UINT id);
void CheckDlgButton(plat::Wnd& parent, UINT id, bool checked);
