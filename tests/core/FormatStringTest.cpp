/*
 * Checks that FormatString follows the wide printf rules of the Windows runtime: the size prefixes
 * I64, I32 and I, narrow arguments for %hs, %S, %hc and %C, and flags, widths and precisions. It
 * also checks that bad or odd input comes back as text instead of failing.
 */
#include "core/FormatString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

TEST(FormatString, TranslatesTheWideFormatRules)
{
    const int64_t big = INT64_C(-9000000000);
    EXPECT_EQ(FormatString(L"%s|%hs|%S|%ls", L"w\u00E4", "n\xC3\xA4", "S", L"l"), L"w\u00E4|n\u00E4|S|l");
    EXPECT_EQ(FormatString(L"%I64i %I64u %I64X", big, UINT64_C(18000000000000000000), UINT64_C(0xABCDEF012)),
        L"-9000000000 18000000000000000000 ABCDEF012");
    EXPECT_EQ(FormatString(L"%I32d %I32X %Iu", -5, 0xFFu, size_t(123)), L"-5 FF 123");
    EXPECT_EQ(FormatString(L"%08X|%-5d|%+d|%5.1f|%.3e|%%", 0xBEEFu, 42, 7, 3.14159, 1234.5),
        L"0000BEEF|42   |+7|  3.1|1.234e+03|%");
    // The star width comes from the argument list: 4 is the width and 9 the value.
    EXPECT_EQ(FormatString(L"[%6s][%-6s][%.2s][%*d]", L"ab", L"ab", L"abcdef", 4, 9), L"[    ab][ab    ][ab][   9]");
    EXPECT_EQ(FormatString(L"%c%hc%C", L'\u00DF', 'a', 'b'), L"\u00DFab");
    // Length prefixes cut the value: 70000 as short is 70000 - 65536 = 4464, and 300 as an
    // unsigned char is 300 - 256 = 44.
    EXPECT_EQ(FormatString(L"%hd %hhu %ld %lld", 70000, 300, LONG_MIN, LLONG_MAX),
        L"4464 44 " + std::to_wstring(LONG_MIN) + L" " + std::to_wstring(LLONG_MAX));
}

TEST(FormatString, KeepsBadInputHarmless)
{
    EXPECT_EQ(FormatString(L"%s %hs", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
        L"(null) (null)");
    // Narrow text that is not UTF-8 is read in the ANSI code page (windows-1252).
    EXPECT_EQ(FormatString(L"%hs", "a\xE4" "b\xC3\x80"), L"a\u00E4b\u00C3\u20AC");
    int written = 0;
    // %n writes nothing and stays as text, as does the unknown %q, so written stays 0.
    EXPECT_EQ(FormatString(L"x%ny %q", &written), L"x%ny %q");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(FormatString(L"tail %"), L"tail %");
    // Output of 100000 characters is returned whole, with no fixed buffer limit.
    EXPECT_EQ(FormatString(L"%s", std::wstring(100000, L'z').c_str()).size(), 100000u);
}
