/*
 * Keeps a menu as a tree: each menu owns an ordered vector of heap-held items, and an item with a
 * submenu owns that submenu, so erasing the item drops the whole branch. Position calls look at
 * one level only and answer kMenuNoId, null, false or an empty string out of range. Command calls
 * take the first matching command at this level, else search submenus depth first. FindItem is the
 * shared lookup behind the state calls and also reports which menu holds the hit.
 */
#include "platform/Menu.h"

namespace plat {

// Items sit behind unique pointers, so an Item* found earlier stays valid while the vector grows
// or shifts.
struct Menu::Item {
    MenuItemInfo info;
    std::unique_ptr<Menu> subMenu;
};

Menu::Menu() = default;
Menu::~Menu() = default;

// Both creators drop every existing item, submenus included, and never fail.
bool Menu::CreateMenu()
{
    m_items.clear();
    m_popup = false;
    return true;
}

bool Menu::CreatePopupMenu()
{
    m_items.clear();
    m_popup = true;
    return true;
}

int Menu::GetMenuItemCount() const
{
    return static_cast<int>(m_items.size());
}

UINT Menu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return kMenuNoId;
    const Item& item = *m_items[static_cast<std::size_t>(position)];
    if (item.subMenu)
        return kMenuNoId;
    // A separator answers 0 rather than its stored id.
    return item.info.type & MFT_SEPARATOR ? 0 : item.info.id;
}

Menu* Menu::GetSubMenu(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(position)]->subMenu.get();
}

bool Menu::GetMenuItemInfo(int position, MenuItemInfo& info) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return false;
    info = m_items[static_cast<std::size_t>(position)]->info;
    return true;
}

bool Menu::SetMenuItemInfo(int position, const MenuItemInfo& info)
{
    if (position < 0 || position >= GetMenuItemCount())
        return false;
    m_items[static_cast<std::size_t>(position)]->info = info;
    return true;
}

std::wstring Menu::GetMenuString(int position) const
{
    MenuItemInfo info;
    return GetMenuItemInfo(position, info) ? info.text : std::wstring();
}

int Menu::FindCommand(UINT id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Submenu items and separators never match, whatever id they store.
        if (!m_items[i]->subMenu && !(m_items[i]->info.type & MFT_SEPARATOR) && m_items[i]->info.id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool Menu::InsertMenuItem(int position, const MenuItemInfo& info, std::unique_ptr<Menu> subMenu)
{
    auto item = std::make_unique<Item>();
    item->info = info;
    item->subMenu = std::move(subMenu);
    // Negative or past-the-end positions append, so inserting never fails.
    const auto at = position < 0 || position >= GetMenuItemCount() ? m_items.end() : m_items.begin() + position;
    m_items.insert(at, std::move(item));
    return true;
}

bool Menu::AppendMenu(UINT flags, UINT id, const std::wstring& text)
{
    MenuItemInfo info;
    info.type = flags & MF_SEPARATOR ? MFT_SEPARATOR : MFT_STRING;
    // MFS_DISABLED covers both the grayed and the disabled bit, so either flag leaves the item
    // disabled; other flag bits are dropped.
    info.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    info.id = id;
    info.text = text;
    return InsertMenuItem(-1, info);
}

bool Menu::AppendPopup(std::unique_ptr<Menu> subMenu, const std::wstring& text)
{
    if (!subMenu)
        return false;
    MenuItemInfo info;
    info.text = text;
    return InsertMenuItem(-1, info, std::move(subMenu));
}

bool Menu::DeleteMenu(UINT item, UINT flags)
{
    // By position removes only at this level; by command removes only the first match, trying this
    // level before any submenu.
    if (flags & MF_BYPOSITION) {
        if (item >= m_items.size())
            return false;
        m_items.erase(m_items.begin() + item);
        return true;
    }
    const int position = FindCommand(item);
    if (position >= 0) {
        m_items.erase(m_items.begin() + position);
        return true;
    }
    for (const auto& entry : m_items) {
        if (entry->subMenu && entry->subMenu->DeleteMenu(item, flags))
            return true;
    }
    return false;
}

Menu::Item* Menu::FindItem(UINT item, UINT flags, Menu** level)
{
    // By position never descends. On a hit deeper down, the nested call has already set level to
    // the submenu that holds the item.
    if (flags & MF_BYPOSITION) {
        *level = this;
        return item < m_items.size() ? m_items[item].get() : nullptr;
    }
    const int position = FindCommand(item);
    if (position >= 0) {
        *level = this;
        return m_items[static_cast<std::size_t>(position)].get();
    }
    for (const auto& entry : m_items) {
        if (entry->subMenu) {
            if (Item* found = entry->subMenu->FindItem(item, flags, level))
                return found;
        }
    }
    return nullptr;
}

const Menu::Item* Menu::FindItem(UINT item, UINT flags) const
{
    Menu* level = nullptr;
    return const_cast<Menu*>(this)->FindItem(item, flags, &level);
}

UINT Menu::ChangeState(UINT item, UINT flags, UINT mask)
{
    Menu* level = nullptr;
    Item* found = FindItem(item, flags, &level);
    if (!found)
        return kMenuNoId;
    const UINT previous = found->info.state & mask;
    // Example: EnableMenuItem(id, MF_GRAYED) on an enabled item keeps 0x0001 of the 0x0003 mask
    // and answers 0; MF_BYPOSITION lies outside the mask and never reaches the state.
    found->info.state = (found->info.state & ~mask) | (flags & mask);
    return previous;
}

UINT Menu::CheckMenuItem(UINT id, UINT flags)
{
    return ChangeState(id, flags, MFS_CHECKED);
}

UINT Menu::EnableMenuItem(UINT id, UINT flags)
{
    return ChangeState(id, flags, MFS_DISABLED);
}

UINT Menu::GetMenuState(UINT item, UINT flags) const
{
    const Item* found = FindItem(item, flags);
    if (!found)
        return kMenuNoId;
    // The state is combined with the separator and radio type bits, and with MF_POPUP for a
    // submenu item.
    return found->info.state | (found->info.type & (MFT_SEPARATOR | MFT_RADIOCHECK)) | (found->subMenu ? MF_POPUP : 0);
}

bool Menu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags)
{
    Menu* level = nullptr;
    Item* checked = FindItem(check, flags, &level);
    if (!checked)
        return false;
    for (std::size_t i = 0; i < level->m_items.size(); ++i) {
        Item& item = *level->m_items[i];
        if (item.subMenu || (item.info.type & MFT_SEPARATOR))
            continue;
        // Keys are positions or ids, matching how check was found. Items outside the range keep
        // their state, and check itself is marked only when its own key lies in the range.
        const UINT key = flags & MF_BYPOSITION ? static_cast<UINT>(i) : item.info.id;
        if (key < first || key > last)
            continue;
        if (&item == checked) {
            item.info.type |= MFT_RADIOCHECK;
            item.info.state |= MFS_CHECKED;
        } else {
            item.info.state &= ~MFS_CHECKED;
        }
    }
    return true;
}

} // namespace plat
