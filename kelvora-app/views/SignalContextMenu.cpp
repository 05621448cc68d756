#include "kelvora-app/views/SignalContextMenu.h"

#include "ui/MenuHelpers.h"

namespace {

// The popup's place in the menu bar. A maximised child's system menu would
// take the first place on the original platform; here it never enters the
// menu bar, so the place is fixed.
constexpr int kSignalPopup = 2;

// Arrange in stack, arrange and align the value range, remove from stack.
constexpr UINT kStackingCommands[] = {32868, 32895, 32869};

} // namespace

std::unique_ptr<plat::Menu> MakeSignalContextMenu(const plat::Menu& documentMenu, bool isTable)
{
    const plat::Menu* popup = documentMenu.GetSubMenu(kSignalPopup);
    if (popup == nullptr)
        return nullptr;
    std::unique_ptr<plat::Menu> menu = CopyPopupMenu(*popup);
    if (isTable) {
        for (UINT id : kStackingCommands)
            menu->DeleteMenu(id, plat::MF_BYCOMMAND);
        RemoveSurplusSeparators(*menu);
    }
    return menu;
}
