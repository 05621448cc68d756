/*
 * Checks three menu helpers on plat::Menu. RemoveSurplusSeparators drops separators at both ends
 * and collapses runs, also in submenus. CopyPopupMenu makes a deep copy, and SetMenuRadioCheck
 * sets or clears a radio check. Build turns a string into a popup menu, one character per item,
 * and Describe turns a menu back into a string, recursing into submenus. Every expectation is
 * therefore a plain string comparison.
 */
#include "ui/MenuHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "A|-|B" style description of a menu: separators as "-", submenus in brackets.
std::wstring Describe(const plat::Menu& menu)
{
    std::wstring text;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (i > 0)
            text += L"|";
        plat::MenuItemInfo info;
        menu.GetMenuItemInfo(i, info);
        // A separator is shown as "-" whatever text it carries.
        if (info.type & plat::MFT_SEPARATOR)
            text += L"-";
        else
            text += info.text;
        // A submenu's description follows its item's text.
        if (const plat::Menu* sub = menu.GetSubMenu(i))
            text += L"[" + Describe(*sub) + L"]";
    }
    return text;
}

std::unique_ptr<plat::Menu> Build(const std::wstring& items)
{
    auto menu = std::make_unique<plat::Menu>();
    menu->CreatePopupMenu();
    // Only string items take ids, counting from 100. In "ABC" the ids are A = 100, B = 101 and C =
    // 102.
    UINT id = 100;
    for (const wchar_t c : items) {
        if (c == L'-')
            menu->AppendMenu(plat::MF_SEPARATOR);
        else
            menu->AppendMenu(plat::MF_STRING, id++, std::wstring(1, c));
    }
    return menu;
}

TEST(MenuHelpers, RemoveSurplusSeparatorsAtEveryLevel)
{
    const struct {
        std::wstring items;
        std::wstring result;
    } cases[] = {
        {L"-A--B-", L"A|-|B"}, {L"---", L""}, {L"", L""}, {L"A-B", L"A|-|B"}, {L"-A", L"A"}, {L"A---", L"A"},
    };
    for (const auto& c : cases) {
        auto menu = Build(c.items);
        RemoveSurplusSeparators(*menu);
        EXPECT_EQ(Describe(*menu), c.result) << c.items;
    }

    auto menu = Build(L"A-");
    // The separator after "A" stays because "Sub" follows it. The one appended after "Sub" is
    // trailing, so it goes.
    menu->AppendPopup(Build(L"-x--y-"), L"Sub");
    menu->AppendMenu(plat::MF_SEPARATOR);
    RemoveSurplusSeparators(*menu);
    EXPECT_EQ(Describe(*menu), L"A|-|Sub[x|-|y]");
}

TEST(MenuHelpers, CopyPopupMenuIsDeepAndFaithful)
{
    auto menu = Build(L"A-B");
    plat::MenuItemInfo info;
    info.id = 7;
    info.state = plat::MFS_CHECKED | plat::MFS_DISABLED;
    info.type = plat::MFT_RADIOCHECK;
    info.text = std::wstring(300, L'x');
    info.itemData = 0xBEEF;
    // Inserting at position 1 gives A, the new item, separator, B, Sub: five items, with the
    // submenu at 4.
    menu->InsertMenuItem(1, info);
    menu->AppendPopup(Build(L"c-d"), L"Sub");

    const std::unique_ptr<plat::Menu> copy = CopyPopupMenu(*menu);
    ASSERT_TRUE(copy->IsPopup());
    ASSERT_EQ(copy->GetMenuItemCount(), 5);
    EXPECT_EQ(copy->GetMenuItemID(0), 100u);
    plat::MenuItemInfo copied;
    ASSERT_TRUE(copy->GetMenuItemInfo(1, copied));
    EXPECT_EQ(copied.id, 7u);
    EXPECT_EQ(copied.state, info.state);
    EXPECT_EQ(copied.type, info.type);
    EXPECT_EQ(copied.itemData, 0xBEEFu);
    // The copy keeps only the first 254 of the 300 characters.
    EXPECT_EQ(copied.text, std::wstring(254, L'x'));
    ASSERT_NE(copy->GetSubMenu(4), nullptr);
    // A different submenu object shows that submenus are copied too.
    EXPECT_NE(copy->GetSubMenu(4), menu->GetSubMenu(4));
    EXPECT_EQ(Describe(*copy->GetSubMenu(4)), L"c|-|d");

    // The copy is independent of the original.
    menu->GetSubMenu(4)->DeleteMenu(0, plat::MF_BYPOSITION);
    EXPECT_EQ(Describe(*copy->GetSubMenu(4)), L"c|-|d");
}

TEST(MenuHelpers, SetMenuRadioCheckOnMenusOnly)
{
    auto menu = Build(L"ABC");
    // 101 is "B" and 102 is "C".
    menu->CheckMenuItem(101, plat::MF_CHECKED);
    plat::CmdUI cmdUI;
    cmdUI.m_pMenu = menu.get();

    SetMenuRadioCheck(&cmdUI, 102, true);
    EXPECT_TRUE(menu->GetMenuState(102, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    EXPECT_TRUE(menu->GetMenuState(102, plat::MF_BYCOMMAND) & plat::MFT_RADIOCHECK);
    // The range is the one id alone: other checks stay.
    EXPECT_TRUE(menu->GetMenuState(101, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);

    SetMenuRadioCheck(&cmdUI, 102, false);
    EXPECT_FALSE(menu->GetMenuState(102, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);

    plat::CmdUI button;
    SetMenuRadioCheck(&button, 102, true);
    SetMenuRadioCheck(nullptr, 102, true);
    EXPECT_FALSE(menu->GetMenuState(102, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
}

} // namespace
