/*
 * Checks that PrepareFileFilter turns a pipe-separated filter text into name and pattern pairs,
 * with an all-files pair always last. A numeric id is read through a replaceable string table
 * loader, and that table's all-files text then takes the last place.
 */
#include "core/FileFilter.h"
#include "core/ResourceString.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

std::wstring Table(UINT id)
{
    if (id == 10071)
        return L"|Alle Dateien|*.*|";
    return id == 500 ? L"Reports|*.trf|" : L"";
}

TEST(FileFilter, PairsEndWithAllFiles)
{
    const Pairs all{{L"All Files", L"*.*"}};
    EXPECT_EQ(PrepareFileFilter(L"Traces|*.kvtrace||"), (Pairs{{L"Traces", L"*.kvtrace"}, {L"All Files", L"*.*"}}));
    EXPECT_EQ(PrepareFileFilter(L"Traces|*.kvtrace"), (Pairs{{L"Traces", L"*.kvtrace"}, {L"All Files", L"*.*"}}));
    EXPECT_EQ(PrepareFileFilter(L"A|*.a;*.b|B|*.c|"),
              (Pairs{{L"A", L"*.a;*.b"}, {L"B", L"*.c"}, {L"All Files", L"*.*"}}));
    EXPECT_EQ(PrepareFileFilter(L""), all);
    // Empty fields are skipped, so only the all-files pair is left.
    EXPECT_EQ(PrepareFileFilter(L"|||"), all);
    EXPECT_EQ(PrepareFileFilter(nullptr), all);

    const StringTableLoader previous = SetStringTableLoader(&Table);
    EXPECT_EQ(PrepareFileFilter(TextOrId(500u)), (Pairs{{L"Reports", L"*.trf"}, {L"Alle Dateien", L"*.*"}}));
    // An id whose text is empty still yields the table's all-files pair.
    EXPECT_EQ(PrepareFileFilter(TextOrId(501u)), (Pairs{{L"Alle Dateien", L"*.*"}}));
    SetStringTableLoader(previous);
}

} // namespace
