/*
 * Checks the path and text helpers: folder and file parts of a path, the module path, file name
 * cleanup and number suffixes. It also covers fitting a path or text to a pixel width through an
 * ITextExtent, building a document filter, the remembered folders per row and the TextCutWatch
 * that records shortened texts. FixedWidthExtent makes every width a multiple of 7, so each
 * expected width gives the text length directly.
 */
#include "core/FolderMemory.h"
#include "core/PathHelpers.h"
#include "core/TextCutWatch.h"
#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Every code unit is 7 pixels wide and the text 14 pixels high.
class FixedWidthExtent : public ITextExtent {
public:
    // Counts calls so a test can check how often a text was measured.
    SIZE GetTextExtent(const std::wstring& text) const override
    {
        ++calls;
        return SIZE{static_cast<std::int32_t>(text.size()) * 7, 14};
    }
    mutable int calls = 0;
};

TEST(PathHelpers, FolderOfAPath)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/a/../b/c.txt", "/b"}, {"/c.txt", "/"}, {"/a/b/", "/a/b"}, {"/", "/"},
        {"c.txt", ""}, {"", ""}, {"/a/./b/../c/d.txt", "/a/c"}, {"/a/../../x", "/"},
        {"rel/dir/f", "rel/dir"},
    };
    // GetPathFolder resolves "." and "..", never goes above the root ("/a/../../x" gives "/"), and
    // gives an empty path when there is no folder.
    for (const auto& c : cases)
        EXPECT_EQ(GetPathFolder(c.path).native(), c.folder) << c.path;
    // RemoveFileSpec only drops the last part and keeps ".." as it is.
    EXPECT_EQ(RemoveFileSpec("/a/../b/c.txt"), std::filesystem::path("/a/../b"));
    EXPECT_EQ(RemoveFileSpec("/c.txt"), std::filesystem::path("/"));
    EXPECT_EQ(RemoveFileSpec("c.txt"), std::filesystem::path());
}

TEST(PathHelpers, ModuleFolderOfTheProgram)
{
    char self[4096] = {};
    // The buffer is zeroed and one byte shorter, so readlink leaves a terminating zero.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(GetModuleFilePath(nullptr), std::filesystem::path(self));
    EXPECT_EQ(GetModuleFolder(), std::filesystem::path(self).parent_path());
}

TEST(PathHelpers, ValidFileNames)
{
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"a:/b", L"a_b"}, {L"x<>|y", L"x_y"}, {L"tab\there", L"tab_here"}, {L"ok name.txt", L"ok name.txt"},
        {L"\"*?\\", L"_"}, {L"a?b?c", L"a_b_c"}, {L"", L""}, {L"\u00e4\U0001F600", L"\u00e4\U0001F600"},
    };
    // Each run of characters not allowed in a file name, tabs included, becomes one underscore
    // ("\"*?\\" gives "_"); non-ASCII text, a surrogate pair included, is kept.
    for (const auto& c : cases)
        EXPECT_EQ(MakeValidFileName(c.in), c.out) << WideToUtf8(c.in);
}

TEST(PathHelpers, NumberSuffix)
{
    const struct {
        std::wstring in;
        int n;
        std::wstring out;
    } cases[] = {
        {L"Item (12)", 3, L"Item (3)"}, {L"Item (1a)", 3, L"Item (1a) (3)"}, {L"Source", 2, L"Source (2)"},
        {L"Source (7)", 2, L"Source (2)"}, {L"Source(7)", 2, L"Source (2)"}, {L"Source ()", 2, L"Source () (2)"},
        {L"Source (x1)", 2, L"Source (x1) (2)"}, {L"Name  \t", 4, L"Name (4)"}, {L"Name (5)  ", 6, L"Name (6)"},
        {L"", 2, L" (2)"}, {L"(9)", 2, L" (2)"},
    };
    // A trailing "(digits)", with or without a space before it, is replaced. Trailing blanks go
    // first, and any other parenthesis stays, with " (n)" appended after it.
    for (const auto& c : cases) {
        std::wstring name = c.in;
        SetNumberSuffix(name, c.n);
        EXPECT_EQ(name, c.out) << WideToUtf8(c.in);
    }
}

TEST(PathHelpers, CompactPathShortensTheFoldersFirst)
{
    FixedWidthExtent extent;
    // 29 characters, so the full width is 29 * 7 = 203 pixels.
    const std::wstring path = L"/data/traces/2021/run.kvtrace";
    const struct {
        int maxWidth;
        bool keepEnd;
        std::wstring result;
        int width;
    } cases[] = {
        {161, false, L"/data/tr.../run.kvtrace", 161},
        {119, true, L"...21/run.kvtrace", 119},
        {1000, false, path, 203},
        // Middle down to one character plus "..."; then the file name loses its end.
        {70, false, L"/.../ru...", 70},
        // Stopped by the counter: the width is that of the text before the last cut.
        {56, false, L"/.../r...", 70},
    };
    for (const auto& c : cases) {
        std::wstring text = path;
        // The fourth argument treats the text as a path; the return value is the width measured
        // for the result.
        EXPECT_EQ(CompactPathToWidth(text, extent, c.maxWidth, true, c.keepEnd), c.width) << c.maxWidth;
        EXPECT_EQ(text, c.result) << c.maxWidth;
    }
}

TEST(PathHelpers, CompactPathPlainTextAndSingleSlash)
{
    FixedWidthExtent extent;
    std::wstring text = L"/file.txt";
    // 9 characters are 63 pixels; the 6 characters "/fi..." fit 42 exactly.
    EXPECT_EQ(CompactPathToWidth(text, extent, 42, true, false), 42);
    EXPECT_EQ(text, L"/fi...");

    text = L"abcdefghij";
    // With keepEnd the start is cut: 49 pixels leave "..." plus four characters.
    EXPECT_EQ(CompactPathToWidth(text, extent, 49, false, true), 49);
    EXPECT_EQ(text, L"...ghij");

    // A text that fits is only measured.
    text = L"short";
    extent.calls = 0;
    EXPECT_EQ(CompactPathToWidth(text, extent, 100, false, false), 35);
    EXPECT_EQ(text, L"short");
    // Two measurements are all that a fitting text costs.
    EXPECT_EQ(extent.calls, 2);
}

TEST(PathHelpers, CompactPathNeverSplitsASurrogatePair)
{
    const wchar_t hi = static_cast<wchar_t>(0xD83D);
    const wchar_t lo = static_cast<wchar_t>(0xDE00);
    FixedWidthExtent extent;
    // Every width from one to ten characters, cutting at either end, must keep each high surrogate
    // directly before its low one.
    for (int maxWidth = 7; maxWidth <= 70; maxWidth += 7) {
        for (const bool keepEnd : {false, true}) {
            std::wstring text{L'a', hi, lo, L'b', hi, lo, hi, lo, L'c', hi, lo, L'd'};
            CompactPathToWidth(text, extent, maxWidth, false, keepEnd);
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == hi) {
                    EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == lo) << maxWidth << keepEnd;
                }
                if (text[i] == lo) {
                    EXPECT_TRUE(i > 0 && text[i - 1] == hi) << maxWidth << keepEnd;
                }
            }
        }
    }
}

TEST(PathHelpers, DocumentFileFilter)
{
    std::wstring filter = L"old";
    std::wstring ext = L"old";
    // Each name and dotted extension becomes "name|*.ext|". The extension output is the first one
    // without its dot.
    GetDocumentFileFilter({{L"Kelvora Trace", L".kvtrace"}, {L"Other", L".oth"}}, filter, ext);
    EXPECT_EQ(filter, L"Kelvora Trace|*.kvtrace|Other|*.oth|");
    EXPECT_EQ(ext, L"kvtrace");
    // An empty list overwrites both outputs with empty text.
    GetDocumentFileFilter({}, filter, ext);
    EXPECT_EQ(filter, L"");
    EXPECT_EQ(ext, L"");
}

TEST(FolderMemory, RowsDefaultsAndTrailingSeparator)
{
    // Row 3 and row -1 are out of range: they read empty, and setting them is ignored.
    EXPECT_EQ(GetLastFolder(3), std::filesystem::path());
    EXPECT_EQ(GetLastFolder(-1), std::filesystem::path());
    SetLastFolder(3, "/nowhere");
    SetDefaultFolder(-1, "/nowhere");
    EXPECT_EQ(GetLastFolder(3), std::filesystem::path());

    // One trailing separator is added, and not a second when there is one already.
    SetLastFolder(0, "/data");
    EXPECT_EQ(GetLastFolder(0).native(), "/data/");
    SetLastFolder(0, "/data/");
    EXPECT_EQ(GetLastFolder(0).native(), "/data/");

    // An empty row takes its default once and keeps it.
    SetDefaultFolder(1, "/traces");
    EXPECT_EQ(GetLastFolder(1).native(), "/traces/");
    SetDefaultFolder(1, "/elsewhere");
    EXPECT_EQ(GetLastFolder(1).native(), "/traces/");
    EXPECT_EQ(GetLastFolder(2), std::filesystem::path());
}

// A watch hears of the texts shortened on its thread while it lives; an
// inner watch takes them until it ends.
TEST(PathHelpers, AWatchHearsOfEveryCutText)
{
    const FixedWidthExtent extent;
    TextCutWatch outer;
    std::wstring fits = L"abc";
    // 3 characters are 21 pixels and fit, so no cut is recorded.
    CompactPathToWidth(fits, extent, 21, false, false);
    std::wstring cut = L"abcdefgh";
    CompactPathToWidth(cut, extent, 35, false, false);
    // Only the 8-character text, 56 pixels wide, was cut to 35 pixels.
    ASSERT_EQ(outer.GetCuts().size(), 1u);
    EXPECT_EQ(outer.GetCuts()[0].original, L"abcdefgh");
    EXPECT_EQ(outer.GetCuts()[0].shown, cut);
    {
        TextCutWatch inner;
        std::wstring other = L"0123456789";
        CompactPathToWidth(other, extent, 35, false, true);
        EXPECT_EQ(inner.GetCuts().size(), 1u);
    }
    std::wstring last = L"abcdefgh";
    CompactPathToWidth(last, extent, 35, false, false);
    // The outer watch gains only the last cut: the one made while the inner watch lived went to
    // the inner one alone.
    EXPECT_EQ(outer.GetCuts().size(), 2u);
}

} // namespace
