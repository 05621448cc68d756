#pragma once
// Return and Escape in a modal dialog, whichever of its controls has the
// focus: Escape cancels; Return presses the focused push button, else the
// default button (nothing while that is disabled). A control that needs the
// key itself answers WM_GETDLGCODE with DLGC_WANTALLKEYS and keeps it.

#include "core/WinTypes.h"

#include <functional>

namespace plat {
class Wnd;
}

// command is called with the id of the button the key stands for.
void InstallDialogKeys(plat::Wnd& dialog, UINT defaultButton, std::function<void(UINT id)> command);
