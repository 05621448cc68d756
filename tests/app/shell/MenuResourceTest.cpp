/*
 * Tests the text menu parser and the menu loader. POPUP and ITEM lines closed by END build a tree
 * of ids and strings, and a line starting with # is accepted. An unbalanced POPUP or END, an ITEM
 * with a non-numeric id or without text, and an unknown keyword all give null. Item text is read
 * as UTF-8, with each broken byte turned into U+FFFD.
 */
#include "platform/MenuResource.h"

#include <gtest/gtest.h>

#include <string>

TEST(MenuResource, ParsesNestedPopupsAndRejectsMalformedText)
{
    auto menu = plat::ParseMenuText("# c\nPOPUP \"&File\"\n  ITEM 57601 \"&Open...\\tCtrl+O\"\n  SEPARATOR\n"
                                    "  POPUP \"Sub\"\n    ITEM 5 \"X\"\n  END\nEND\n");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 1);
    EXPECT_EQ(menu->GetMenuString(0), L"&File");
    plat::Menu* file = menu->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // Open, the separator and Sub, so index 2 is the nested popup.
    ASSERT_EQ(file->GetMenuItemCount(), 3);
    EXPECT_EQ(file->GetMenuItemID(0), 57601u);
    // The \t written in the text becomes a real tab.
    EXPECT_EQ(file->GetMenuString(0), L"&Open...\tCtrl+O");
    EXPECT_NE(file->GetSubMenu(2), nullptr);

    for (const char* bad : {"POPUP \"a\"\n", "END\n", "ITEM x \"a\"\n", "ITEM 5\n", "BOGUS\n"})
        EXPECT_EQ(plat::ParseMenuText(bad), nullptr) << bad;
}

TEST(MenuResource, ItemTextsAreUtf8AndABrokenByteSwallowsNothing)
{
    const struct {
        const char* raw;
        std::wstring text;
    } cases[] = {
        {"&Ansicht \xC3\xA4ndern", L"&Ansicht \u00e4ndern"},
        {"Grad \xE2\x80\xA6", L"Grad \u2026"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"a\xFF bc", L"a\uFFFD bc"},
        {"a\xC3", L"a\uFFFD"},
    };
    for (const auto& c : cases) {
        auto menu = plat::ParseMenuText(std::string("ITEM 7 \"") + c.raw + "\"\n");
        ASSERT_NE(menu, nullptr) << c.raw;
        EXPECT_EQ(menu->GetMenuString(0), c.text) << c.raw;
    }
}

TEST(MenuResource, ProgramMenusLoad)
{
    for (UINT id : {1u, 128u}) {
        auto menu = plat::LoadMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        EXPECT_GT(menu->GetMenuItemCount(), 2);
    }
    // No menu has id 999, so the loader returns null.
    EXPECT_EQ(plat::LoadMenu(999), nullptr);
}
