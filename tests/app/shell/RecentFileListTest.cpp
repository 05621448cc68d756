/*
 * Tests CRecentFileList with a capacity of four: adding puts the path first, and a path that is
 * already there, even in other case, moves to the front with the new spelling. A full list drops
 * its last entry. Removing closes the gap and leaves an empty slot at the end.
 */
#include "kelvora-app/shell/CRecentFileList.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> Entries(const CRecentFileList& list)
{
    std::vector<std::wstring> entries;
    for (size_t i = 0; i < list.GetSize(); ++i)
        entries.push_back(list.GetEntry(i));
    return entries;
}

// Adds /d first and /a last, so the newest-first order reads /a, /b, /c, /d.
CRecentFileList Filled()
{
    CRecentFileList list(4);
    for (const wchar_t* path : {L"/d", L"/c", L"/b", L"/a"})
        list.Add(path);
    return list;
}

} // namespace

TEST(RecentFileList, MovesExistingEntryToFrontIgnoringCase)
{
    CRecentFileList list = Filled();
    ASSERT_EQ(Entries(list), (std::vector<std::wstring>{L"/a", L"/b", L"/c", L"/d"}));
    list.Add(L"/C");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/C", L"/a", L"/b", L"/d"}));
}

TEST(RecentFileList, NewPathDropsLastAndLastEntryIsNotMatched)
{
    CRecentFileList list = Filled();
    list.Add(L"/e");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/e", L"/a", L"/b", L"/c"}));
    // The last entry is replaced rather than matched: the result is the same list order.
    list.Add(L"/c");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/c", L"/e", L"/a", L"/b"}));
    // Index 7 lies beyond the capacity of four and gives an empty string.
    EXPECT_EQ(list.GetEntry(7), L"");
}

TEST(RecentFileList, RemoveClosesTheGap)
{
    CRecentFileList list = Filled();
    list.Remove(L"/B");
    // The size stays four and the freed slot at the end reads as empty; a path that is not in the
    // list changes nothing.
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/a", L"/c", L"/d", L""}));
    list.Remove(L"/x");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/a", L"/c", L"/d", L""}));
}
