/*
 * Tests the text helpers: UTF-8 and wide-string conversion with U+FFFD for bad input, field
 * extraction from delimited text, string-table fields, control-character display, digit grouping,
 * case-insensitive comparison, a weighted edit distance and wildcard matching that reports where
 * the match lies. Field extraction can fill a caller's vector once and then answer later calls
 * from it. The string-table tests depend on StringTableScope swapping in FakeTable for the
 * process-wide loader and putting the old one back afterwards. WildcardMatch takes one pattern per
 * call, while WildcardPattern is built once and matched against many texts.
 */
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "core/UserLocale.h"
#include "core/WildcardPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only id 42 has text, so LoadStringField(43, 0) gets an empty string and must yield an empty
// field.
std::wstring FakeTable(UINT id)
{
    return id == 42 ? L"Name, Value ,Unit" : std::wstring();
}

// The loader is global state, so the previous one is kept and restored in the destructor, and
// later tests see the original table again.
class StringTableScope {
public:
    StringTableScope() : m_previous(SetStringTableLoader(&FakeTable)) {}
    ~StringTableScope() { SetStringTableLoader(m_previous); }

private:
    StringTableLoader m_previous;
};

TEST(TextHelpers, Utf8RoundTripAndInvalidInput)
{
    // One character each needs 1, 2, 3 and 4 UTF-8 bytes; the last lies outside the BMP.
    const std::wstring wide = L"A\u00e4\u20ac\U0001F600";
    const std::string utf8 = WideToUtf8(wide);
    EXPECT_EQ(utf8, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide(utf8), wide);

    // A surrogate pair that came from UTF-16 is one code point in UTF-8.
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    // A lone low surrogate becomes U+FFFD (EF BF BD) and the following 'x' still comes through.
    EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xDC00), L'x'}), "\xEF\xBF\xBDx");

    // An overlong form or an encoded surrogate gives one U+FFFD per byte, while a sequence cut
    // short gives a single U+FFFD for all of its bytes.
    const struct {
        const char* bytes;
        std::wstring expected;
    } invalid[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},      // overlong "/": each byte on its own
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xE2\x82", L"\uFFFD"},            // cut short by the terminator
        {"x\xE2\x82y", L"x\uFFFDy"},
    };
    for (const auto& c : invalid)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(TextHelpers, ExtractSubStringFields)
{
    const std::wstring text = L"a, b ,c";
    // Field 1 of "a, b ,c" keeps its spaces as " b " unless trimming is asked for.
    EXPECT_EQ(ExtractSubString(text, 1, nullptr, L',', false), L" b ");
    EXPECT_EQ(ExtractSubString(text, 1, nullptr, L',', true), L"b");
    EXPECT_EQ(ExtractSubString(text, 2, nullptr, L',', false), L"c");
    // An index past the last field and a negative index both give an empty string rather than
    // failing.
    EXPECT_EQ(ExtractSubString(text, 3, nullptr, L',', true), L"");
    EXPECT_EQ(ExtractSubString(text, -1, nullptr, L',', true), L"");
    // A trailing delimiter makes an empty last field, so "x," has two fields.
    EXPECT_EQ(ExtractSubString(L"x,", 0, nullptr, L',', false), L"x");
    EXPECT_EQ(ExtractSubString(L"x,", 1, nullptr, L',', false), L"");
    EXPECT_EQ(ExtractSubString(L"", 0, nullptr, L',', false), L"");
    EXPECT_EQ(ExtractSubString(nullptr, 0, nullptr, L',', false), L"");
}

TEST(TextHelpers, ExtractSubStringFillsAndThenServesTheList)
{
    std::vector<std::wstring> fields;
    // With a list given and empty, the whole text is split into it and the asked-for field is
    // returned.
    EXPECT_EQ(ExtractSubString(L"p;q;r", 0, &fields, L';', false), L"p");
    EXPECT_EQ(fields, (std::vector<std::wstring>{L"p", L"q", L"r"}));
    // The filled list answers; the text passed is not looked at.
    EXPECT_EQ(ExtractSubString(L"other;text", 2, &fields, L';', false), L"r");
    EXPECT_EQ(ExtractSubString(L"other;text", 5, &fields, L';', false), L"");
    EXPECT_EQ(fields.size(), 3u);

    std::vector<std::wstring> trimmed;
    // Trimming also applies to the entries stored in the list.
    EXPECT_EQ(ExtractSubString(L" a ; b ", 1, &trimmed, L';', true), L"b");
    EXPECT_EQ(trimmed, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(TextHelpers, FieldsFromTheStringTable)
{
    StringTableScope table;
    // "Name, Value ,Unit" is split on commas and trimmed, giving the fields Name, Value and Unit.
    EXPECT_EQ(LoadStringField(42, 0), L"Name");
    EXPECT_EQ(LoadStringField(42, 1), L"Value");
    EXPECT_EQ(LoadStringField(42, 2), L"Unit");
    EXPECT_EQ(LoadStringField(42, 3), L"");
    EXPECT_EQ(LoadStringField(43, 0), L"");
    // Going through ExtractSubString without trimming keeps the spaces of the same table entry.
    EXPECT_EQ(ExtractSubString(TextOrId(42u), 1, nullptr, L',', false), L" Value ");
}

TEST(TextHelpers, ControlCharactersAndDigitGroups)
{
    std::wstring text = L"a\tb\r\nc";
    ShowControlCharacters(text);
    // The tab becomes U+2192; in "\r\n" the carriage return stays and only the line feed becomes
    // U+21B2.
    EXPECT_EQ(text, L"a\u2192b\r\u21B2c");

    // A space goes before every group of three digits counted from the right, and a minus sign is
    // set off by a space too, as in "- 123".
    const struct {
        std::wstring in;
        std::wstring out;
    } groups[] = {
        {L"", L""}, {L"100", L"100"}, {L"1234", L"1 234"}, {L"1000000", L"1 000 000"},
        {L"1234567", L"1 234 567"}, {L"-123", L"- 123"}, {L"123456", L"123 456"},
    };
    for (const auto& g : groups) {
        std::wstring value = g.in;
        GroupDigits(value);
        EXPECT_EQ(value, g.out) << g.in.size();
    }
}

TEST(TextHelpers, EqualsNoCase)
{
    const struct {
        std::wstring a;
        std::wstring b;
        bool equal;
    } cases[] = {
        {L"noTimeMerge", L"NOTIMEMERGE", true}, {L"pm", L"PM", true},   {L"", L"", true},
        {L"RIID", L"RIID:", false},             {L"RIID:", L"RIID", false}, {L"", L"a", false},
        {L".kv3trace", L".KV3TRACE", true},     {L"a1", L"A2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
}

TEST(TextHelpers, WeightedEditDistance)
{
    const struct {
        std::wstring a;
        std::wstring b;
        unsigned normal;
        unsigned even;
    } cases[] = {
        {L"abc", L"aXbYc", 2, 4},
        {L"abc", L"ac", 20, 2},
        {L"", L"xyz", 3, 6},
        {L"xyz", L"", 60, 6},
        {L"same", L"same", 0, 0},
        {L"abc", L"abd", 20, 4},      // a replacement beats delete + insert only when costs are normal
        {L"Speed", L"speed", 20, 4},  // case counts
        {L"kitten", L"sitting", 41, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeightedEditDistance(c.a, c.b, false), c.normal) << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
        EXPECT_EQ(WeightedEditDistance(c.a, c.b, true), c.even) << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
    }
}

TEST(TextHelpers, WildcardMatchPositions)
{
    const struct {
        std::wstring pattern;
        std::wstring text;
        bool found;
        std::size_t start;
        std::size_t length;
    } cases[] = {
        {L"b?d", L"abcde", true, 1, 3},
        {L"*cd", L"abcde", true, 0, 4},
        {L"bc*", L"abcde", true, 1, 4},
        {L"xyz", L"abc", false, 0, 0},
        {L"", L"abc", true, 0, 0},
        {L"*", L"abc", true, 0, 3},
        {L"**", L"", true, 0, 0},
        {L"a*c", L"xabcbcx", true, 1, 3},   // inner star as short as possible
        {L"b", L"abab", true, 1, 1},        // leftmost occurrence
        {L"?", L"", false, 0, 0},
        {L"abc", L"ab", false, 0, 0},
        {L"a**b", L"aXXb", true, 0, 4},
    };
    for (const auto& c : cases) {
        // The 99 sentinels show that start and length stay untouched when there is no match.
        std::size_t start = 99;
        std::size_t length = 99;
        EXPECT_EQ(WildcardMatch(c.pattern, c.text, true, start, length), c.found) << WideToUtf8(c.pattern);
        if (c.found) {
            EXPECT_EQ(start, c.start) << WideToUtf8(c.pattern);
            EXPECT_EQ(length, c.length) << WideToUtf8(c.pattern);
        } else {
            EXPECT_EQ(start, 99u);
        }
    }
}

TEST(TextHelpers, WildcardMatchCaseAndSurrogates)
{
    std::size_t start = 0;
    std::size_t length = 0;
    // Passing false ignores case; with true the same pattern fails.
    EXPECT_TRUE(WildcardMatch(L"ABC", L"xabcx", false, start, length));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(WildcardMatch(L"ABC", L"xabcx", true, start, length));

    // "?" takes both halves of a pair; positions still count code units.
    const std::wstring text{L'a', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), L'b', L'c'};
    ASSERT_TRUE(WildcardMatch(L"a?b", text, true, start, length));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(WildcardMatch(L"a??b", text, true, start, length));
    ASSERT_TRUE(WildcardMatch(L"?c", text, true, start, length));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(length, 2u);
}

TEST(TextHelpers, OnePreparedPatternServesManyTextsWithoutCase)
{
    // In "MODULE_SIGNAL_12" the match is "SIGNAL_1", starting at 7 with length 8; "signal" fails
    // because it lacks "_1".
    const WildcardPattern pattern(L"S?G*_1", false);
    const struct {
        std::wstring text;
        bool found;
        std::size_t start;
        std::size_t length;
    } cases[] = {
        {L"MODULE_SIGNAL_12", true, 7, 8},
        {L"xsag_1", true, 1, 5},
        {L"signal", false, 0, 0},
        {L"", false, 0, 0},
        {L"Sig_1", true, 0, 5},
    };
    for (const auto& c : cases) {
        std::size_t start = 99;
        std::size_t length = 99;
        EXPECT_EQ(pattern.Match(c.text, start, length), c.found) << WideToUtf8(c.text);
        if (c.found) {
            EXPECT_EQ(start, c.start) << WideToUtf8(c.text);
            EXPECT_EQ(length, c.length) << WideToUtf8(c.text);
        }
    }
    std::size_t start = 0;
    std::size_t length = 0;
    EXPECT_FALSE(WildcardPattern(L"SIG", true).Match(L"signal", start, length));
    // Beyond the first 128 code units the user's locale decides, as it does
    // for the pattern.
    const bool lowersUmlaut = UserLocaleCType().tolower(L'\u00C4') == L'\u00E4';
    EXPECT_EQ(WildcardPattern(L"\u00C4b", false).Match(L"x\u00C4B", start, length), true);
    EXPECT_EQ(WildcardPattern(L"\u00E4b", false).Match(L"x\u00C4B", start, length), lowersUmlaut);
}

TEST(TextHelpers, WildcardMatchStaysFastOnAdversarialInput)
{
    // A backtracking matcher takes exponential time here; the answer must
    // still come at once and be "no match".
    const std::wstring text(4000, L'a');
    std::wstring pattern;
    for (int i = 0; i < 30; ++i)
        pattern += L"*a";
    pattern += L"*b";
    std::size_t start = 0;
    std::size_t length = 0;
    EXPECT_FALSE(WildcardMatch(pattern, text, true, start, length));
    EXPECT_TRUE(WildcardMatch(pattern.substr(0, pattern.size() - 2), text, true, start, length));
}

} // namespace
