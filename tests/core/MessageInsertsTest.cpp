/*
 * Checks that FormatMessageInserts replaces %1 to %N with the numbered inserts, turns %% into %
 * and %n into a newline, and leaves everything else as written.
 */
#include "core/MessageInserts.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageInserts, NumberedInsertsAndEscapes)
{
    const std::vector<std::wstring> inserts{L"a.txt", L"Not found", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"ten",
                                            L"eleven"};
    // %10 and %11 are read as two-digit numbers; %12 is past the eleven inserts, and it, %x and a
    // lone % stay as written.
    const struct {
        std::wstring pattern;
        std::wstring result;
    } cases[] = {
        {L"An error occured while accessing \"%1\".\n\n%2", L"An error occured while accessing \"a.txt\".\n\nNot found"},
        {L"%2 %1 %2", L"Not found a.txt Not found"},
        {L"100%% done%n", L"100% done\n"},
        {L"%11/%10/%1", L"eleven/ten/a.txt"},
        {L"%12 %x %", L"%12 %x %"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMessageInserts(c.pattern, inserts), c.result);
    // With no inserts even %1 stays as text.
    EXPECT_EQ(FormatMessageInserts(L"%1", {}), L"%1");
}

} // namespace
