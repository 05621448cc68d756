#pragma once
// A menu as the original platform keeps it: an ordered list of items
// (commands, separators, submenus), each with its state, text and item data.
// The menu owns its submenus. This is the model; showing it is the
// business of the frame or pop-up that displays it.

#include "core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Bitmap;

// Item types and states.
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_DEFAULT = 0x1000;
// Flags of the by-command or by-position calls.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
// The id answered for an item that opens a submenu, or for no item.
constexpr UINT kMenuNoId = 0xFFFFFFFF;

struct MenuItemInfo {
    UINT type = MFT_STRING;
    UINT state = MFS_ENABLED;
    UINT id = 0;
    std::wstring text;
    std::uintptr_t itemData = 0;
    // Shared with their owner, not owned by the menu.
    const Bitmap* checkedBitmap = nullptr;
    const Bitmap* uncheckedBitmap = nullptr;
    const Bitmap* itemBitmap = nullptr;
};

class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Empties the menu; a popup menu is one that opens from an item or a click.
    bool CreateMenu();
    bool CreatePopupMenu();
    bool IsPopup() const { return m_popup; }

    int GetMenuItemCount() const;
    // The command id; kMenuNoId for a submenu item or a position out of range.
    UINT GetMenuItemID(int position) const;
    Menu* GetSubMenu(int position) const;
    bool GetMenuItemInfo(int position, MenuItemInfo& info) const;
    // Replaces type, state, id, text, data and bitmaps; a submenu stays.
    bool SetMenuItemInfo(int position, const MenuItemInfo& info);
    std::wstring GetMenuString(int position) const;
    // Position of the first item with the command id at this level, or -1.
    int FindCommand(UINT id) const;

    // Inserts before the position; a position out of range appends.
    bool InsertMenuItem(int position, const MenuItemInfo& info, std::unique_ptr<Menu> subMenu = nullptr);
    bool AppendMenu(UINT flags, UINT id = 0, const std::wstring& text = {});
    bool AppendPopup(std::unique_ptr<Menu> subMenu, const std::wstring& text);
    // Removes the item (by position or by command); a submenu goes with it.
    bool DeleteMenu(UINT item, UINT flags);

    // Applied to the items with the command id, searched through submenus
    // too; answer the previous state, or kMenuNoId when there is no such item.
    UINT CheckMenuItem(UINT id, UINT flags);
    UINT EnableMenuItem(UINT id, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    // Within [first, last] at the level that holds `check`: that item gets the
    // radio bullet, the others of the range lose their check.
    bool CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);

private:
    struct Item;
    Item* FindItem(UINT item, UINT flags, Menu** level);
    const Item* FindItem(UINT item, UINT flags) const;
    // Replaces the state bits of the mask with those of flags; answers the old ones.
    UINT ChangeState(UINT item, UINT flags, UINT mask);

    std::vector<std::unique_ptr<Item>> m_items;
    bool m_popup = false;
};

} // namespace plat
