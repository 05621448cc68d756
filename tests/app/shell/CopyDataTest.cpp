/*
 * Checks that MakeCopyDataPath and ParseCopyDataPath round-trip a path with non-ASCII characters.
 * Parsing fails on odd sizes, a null buffer and payloads with no two-byte zero inside the given
 * size, and the output string is then left unchanged.
 */
#include "kelvora-app/shell/CopyDataPayload.h"

#include <gtest/gtest.h>

TEST(CopyData, PathRoundTripsIncludingSurrogatePairs)
{
    const std::wstring path = L"/traces/r\u00e4t \U0001F600.kvtrace";
    std::vector<BYTE> payload = MakeCopyDataPath(path);
    std::wstring parsed;
    ASSERT_TRUE(ParseCopyDataPath(payload.data(), DWORD(payload.size()), parsed));
    EXPECT_EQ(parsed, path);
}

TEST(CopyData, RefusesPayloadsWithoutATerminatorInside)
{
    std::vector<BYTE> unterminated = {'/', 0, 'a', 0};
    std::vector<BYTE> terminated = {'/', 0, 'a', 0, 0, 0, 'x', 0};
    std::vector<BYTE> odd = {'/', 0, 0, 0, 0};
    std::wstring path = L"unchanged";
    EXPECT_FALSE(ParseCopyDataPath(unterminated.data(), DWORD(unterminated.size()), path));
    EXPECT_FALSE(ParseCopyDataPath(odd.data(), DWORD(odd.size()), path));
    // With a size of 1, the terminator at byte offset 4 lies outside the counted bytes.
    EXPECT_FALSE(ParseCopyDataPath(terminated.data(), 1, path));
    EXPECT_FALSE(ParseCopyDataPath(nullptr, 8, path));
    EXPECT_EQ(path, L"unchanged");
    // Text after the terminator is not part of the path.
    ASSERT_TRUE(ParseCopyDataPath(terminated.data(), DWORD(terminated.size()), path));
    EXPECT_EQ(path, L"/a");
    // A lone terminator is an empty path.
    ASSERT_TRUE(ParseCopyDataPath(terminated.data() + 4, 2, path));
    EXPECT_EQ(path, L"");
}
