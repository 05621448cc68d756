/*
 * Tests plat::Menu's item lookup by position and by command, including commands that sit in a
 * nested submenu reached from the top menu. It also covers plat::CmdUI writing enable, check and
 * text changes back into one menu item. The top menu holds an item, a separator and a popup, so
 * each position returns a different kind of ID.
 */
#include "platform/CmdUI.h"
#include "platform/Menu.h"

#include <gtest/gtest.h>

namespace {

TEST(Menu, CommandsAreFoundThroughSubmenus)
{
    plat::Menu menu;
    menu.CreateMenu();
    menu.AppendMenu(plat::MF_STRING, 1, L"One");
    menu.AppendMenu(plat::MF_SEPARATOR);
    auto sub = std::make_unique<plat::Menu>();
    sub->CreatePopupMenu();
    for (UINT id = 10; id <= 13; ++id)
        sub->AppendMenu(plat::MF_STRING, id, L"Choice");
    menu.AppendPopup(std::move(sub), L"Sub");

    // Position 0 is the string item with ID 1 and position 1 is the separator, which reads as 0.
    // Position 2 is the popup, which has no command ID, and position 9 is past the end; both give
    // kMenuNoId.
    EXPECT_EQ(menu.GetMenuItemID(0), 1u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(2), plat::kMenuNoId);
    EXPECT_EQ(menu.GetMenuItemID(9), plat::kMenuNoId);
    EXPECT_TRUE(menu.GetMenuState(2, plat::MF_BYPOSITION) & plat::MF_POPUP);

    // Radio check within a range of the submenu, found by command from the top.
    menu.CheckMenuItem(13, plat::MF_CHECKED);
    ASSERT_TRUE(menu.CheckMenuRadioItem(10, 12, 11, plat::MF_BYCOMMAND));
    plat::Menu* choices = menu.GetSubMenu(2);
    EXPECT_FALSE(choices->GetMenuState(10, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    EXPECT_TRUE(choices->GetMenuState(11, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    EXPECT_TRUE(choices->GetMenuState(13, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    // Widening the range to 10..13 clears both 11 and 13 and checks only 12.
    ASSERT_TRUE(menu.CheckMenuRadioItem(10, 13, 12, plat::MF_BYCOMMAND));
    EXPECT_FALSE(choices->GetMenuState(11, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    EXPECT_FALSE(choices->GetMenuState(13, plat::MF_BYCOMMAND) & plat::MFS_CHECKED);
    // A chosen command that no item carries makes the radio check fail.
    EXPECT_FALSE(menu.CheckMenuRadioItem(10, 13, 99, plat::MF_BYCOMMAND));

    EXPECT_EQ(menu.EnableMenuItem(12, plat::MF_GRAYED), 0u);
    EXPECT_EQ(choices->GetMenuState(12, plat::MF_BYCOMMAND) & plat::MFS_DISABLED, plat::MF_GRAYED);
    EXPECT_EQ(menu.EnableMenuItem(99, plat::MF_GRAYED), plat::kMenuNoId);

    // Delete by command also finds items inside the submenu, so the count drops from 4 to 3; a
    // second delete of the same command finds nothing.
    EXPECT_TRUE(menu.DeleteMenu(12, plat::MF_BYCOMMAND));
    EXPECT_EQ(choices->GetMenuItemCount(), 3);
    EXPECT_FALSE(menu.DeleteMenu(12, plat::MF_BYCOMMAND));
    // Deleting the popup by position leaves the item and the separator.
    EXPECT_TRUE(menu.DeleteMenu(2, plat::MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
}

TEST(Menu, CommandUpdateOfAMenuItem)
{
    plat::Menu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(plat::MF_STRING, 5, L"Old");
    // The CmdUI's menu, ID and index must point at the item before any call, because each call
    // edits the entry at m_nIndex in m_pMenu.
    plat::CmdUI cmdUI;
    cmdUI.m_pMenu = &menu;
    cmdUI.m_nID = 5;
    cmdUI.m_nIndex = 0;
    cmdUI.Enable(false);
    cmdUI.SetCheck(1);
    cmdUI.SetText(L"New");
    const UINT state = menu.GetMenuState(0, plat::MF_BYPOSITION);
    EXPECT_TRUE(state & plat::MFS_CHECKED);
    EXPECT_EQ(state & plat::MFS_DISABLED, plat::MF_GRAYED);
    EXPECT_EQ(menu.GetMenuString(0), L"New");
    // Replacing the text keeps the item's command ID.
    EXPECT_EQ(menu.GetMenuItemID(0), 5u);
    cmdUI.Enable(true);
    // SetRadio(false) clears the check set by SetCheck(1), just as Enable(true) clears the grey
    // state.
    cmdUI.SetRadio(false);
    EXPECT_EQ(menu.GetMenuState(0, plat::MF_BYPOSITION) & (plat::MFS_CHECKED | plat::MFS_DISABLED), 0u);
}

} // namespace
