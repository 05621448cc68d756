/*
 * Menu utilities: a recursive deep copy of a popup menu, a pass that thins out separators in every
 * submenu, and a command-update helper that sets a single radio bullet or clears a check.
 */
#include "ui/MenuHelpers.h"

namespace {
// Item texts are read through a buffer of 255 characters, terminator included.
constexpr std::size_t kMaxItemText = 254;
} // namespace

std::unique_ptr<plat::Menu> CopyPopupMenu(const plat::Menu& menu)
{
    auto copy = std::make_unique<plat::Menu>();
    copy->CreatePopupMenu();
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        plat::MenuItemInfo info;
        menu.GetMenuItemInfo(position, info);
        // Texts over the 254-character limit are cut rather than rejected, so every item is still
        // copied.
        if (info.text.size() > kMaxItemText)
            info.text.resize(kMaxItemText);
        const plat::Menu* subMenu = menu.GetSubMenu(position);
        copy->InsertMenuItem(position, info, subMenu ? CopyPopupMenu(*subMenu) : nullptr);
    }
    return copy;
}

void RemoveSurplusSeparators(plat::Menu& menu)
{
    bool nextIsSeparatorOrEnd = true;
    // Walking backward means deleting at the current position never shifts the positions still to
    // visit. Example: A, sep, sep, B, sep loses position 4 (at the end) and position 1 (followed
    // by a separator), leaving A, sep, B.
    for (int position = menu.GetMenuItemCount() - 1; position >= 0; --position) {
        plat::MenuItemInfo info;
        menu.GetMenuItemInfo(position, info);
        if (info.type & plat::MFT_SEPARATOR) {
            if (nextIsSeparatorOrEnd || position == 0)
                menu.DeleteMenu(static_cast<UINT>(position), plat::MF_BYPOSITION);
            nextIsSeparatorOrEnd = true;
            continue;
        }
        if (plat::Menu* subMenu = menu.GetSubMenu(position))
            RemoveSurplusSeparators(*subMenu);
        nextIsSeparatorOrEnd = false;
    }
}

void SetMenuRadioCheck(plat::CmdUI* cmdUI, UINT id, bool checked)
{
    if (!cmdUI || !cmdUI->m_pMenu)
        return;
    if (checked)
        cmdUI->m_pMenu->CheckMenuRadioItem(id, id, id, plat::MF_BYCOMMAND);
    else
        cmdUI->m_pMenu->CheckMenuItem(id, plat::MF_BYCOMMAND | plat::MF_UNCHECKED);
}
