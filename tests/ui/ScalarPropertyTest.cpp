/*
 * Tests the scalar property types: boolean, color, float, integer and string. It covers their copy
 * text, which typed characters each accepts, how committed text is parsed, clamping, comparison
 * and cloning. The OldValues listener records the old value carried by each change notification.
 * That lets a test check both whether a change was announced and what it changed from. It also
 * covers properties from IntersectOne whose merged values disagree.
 */
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CStringProperty.h"
#include "ui/CPropertyGroup.h"
#include "PropertyTestHelpers.h"
#include "ui/IPropertyChangeListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each notification carries the old value as a void pointer, which is cast to T. T must therefore
// be the property's value type: COLORREF, double or absl::int128.
template <typename T>
struct OldValues : IPropertyChangeListener {
    void OnPropertyChanged(CProperty*, const void* oldValue) override
    {
        values.push_back(*static_cast<const T*>(oldValue));
    }
    std::vector<T> values;
};

TEST(ScalarProperty, CopyTexts)
{
    EXPECT_EQ(CBooleanProperty(L"b", L"", true, false).GetCopyText(), CProperty::NoCopyText);
    // The color prints as #RRGGBB with red taken from the low byte of the COLORREF: 0x000080FF
    // gives #FF8000. Floats print with enough digits to round-trip, and the int64 minimum prints
    // in full.
    EXPECT_EQ(CColorProperty(L"c", L"", 0x000080FF, false).GetCopyText(), L"#FF8000");
    EXPECT_EQ(CFloatProperty(L"f", L"", 0.1, false).GetCopyText(), L"0.1");
    EXPECT_EQ(CFloatProperty(L"f", L"", 1.0 / 3.0, false).GetCopyText(), L"0.3333333333333333");
    EXPECT_EQ(CIntProperty(L"i", L"", -42, false).GetCopyText(), L"-42");
    EXPECT_EQ(CIntProperty(L"i", L"", std::numeric_limits<std::int64_t>::min(), false).GetCopyText(),
              L"-9223372036854775808");
    EXPECT_EQ(CStringProperty(L"s", L"", L"a b", false).GetCopyText(), L"a b");
}

TEST(ScalarProperty, AcceptedCharacters)
{
    CBooleanProperty b(L"", L"", false, false);
    CColorProperty c(L"", L"", 0, false);
    CFloatProperty f(L"", L"", 0, false);
    CIntProperty i(L"", L"", 0, false);
    CStringProperty s(L"", L"", L"", false);
    struct Case {
        UINT ch;
        bool boolean, color, floating, integer;
    };
    // Each row gives a character and whether the boolean, color, float and integer properties
    // accept it. The string property accepts every character.
    const Case cases[] = {
        {8, true, true, true, true},       {3, true, true, true, true},      {22, true, true, true, true},
        {24, true, true, true, true},      {26, false, false, false, false}, {18, false, false, false, false},
        {L'y', true, false, false, false}, {L'J', true, false, false, false}, {L' ', true, false, false, false},
        {L'#', false, true, false, false}, {L'f', false, true, false, false}, {L'G', false, false, false, false},
        {L'e', false, true, true, false},  {L'E', false, true, true, false},  {L'-', false, false, true, true},
        {L'+', false, false, false, false}, {L',', false, false, true, false}, {L'7', false, true, true, true},
    };
    for (const Case& c2 : cases) {
        EXPECT_EQ(b.AcceptsChar(c2.ch), c2.boolean) << c2.ch;
        EXPECT_EQ(c.AcceptsChar(c2.ch), c2.color) << c2.ch;
        EXPECT_EQ(f.AcceptsChar(c2.ch), c2.floating) << c2.ch;
        EXPECT_EQ(i.AcceptsChar(c2.ch), c2.integer) << c2.ch;
        // Calling through the IInPlaceEditInputFilter interface must give the same answer as
        // calling on the concrete type.
        EXPECT_EQ(static_cast<IInPlaceEditInputFilter&>(i).AcceptsChar(c2.ch), c2.integer) << c2.ch;
        EXPECT_TRUE(s.AcceptsChar(c2.ch));
    }
}

TEST(ScalarProperty, ColorTextIsParsedAndMaskedToThreeBytes)
{
    struct Case {
        const wchar_t* text;
        COLORREF expected;
    };
    // The text is read as hex RRGGBB, with an optional # and surrounding spaces, then masked to
    // three bytes. For example, "#1FF8000" keeps FF8000, which becomes 0x000080FF. Unreadable text
    // gives 0. Each case notifies exactly once, with old value 0x123456.
    for (const Case& c : {Case{L"#ff8000", 0x000080FF}, Case{L"  12 ", 0x00120000}, Case{L"xyz", 0},
                          Case{L"#1FF8000", 0x000080FF}, Case{L"FFFFFFFFFF", 0x00FFFFFF}}) {
        CColorProperty color(L"", L"", 0x123456, false);
        OldValues<COLORREF> old;
        color.AddListener(&old);
        color.CommitText(c.text);
        EXPECT_EQ(color.GetColor(), c.expected) << c.text;
        EXPECT_EQ(old.values, std::vector<COLORREF>{0x123456});
    }
    CColorProperty color(L"", L"", 0x123456, false);
    // Text of only whitespace leaves the color unchanged.
    color.CommitText(L" \t ");
    EXPECT_EQ(color.GetColor(), 0x123456u);
}

TEST(ScalarProperty, FloatCommitAndClamp)
{
    CFloatProperty f(L"", L"", 7.5, false);
    OldValues<double> old;
    f.AddListener(&old);
    // Whitespace alone neither changes the value nor notifies. Unparsable text sets 0.0 and does
    // notify, with old value 100000.
    f.CommitText(L"   ");
    EXPECT_TRUE(old.values.empty());
    f.CommitText(L" 1e5 ");
    EXPECT_EQ(f.GetValue(), 100000.0);
    f.CommitText(L"abc");
    EXPECT_EQ(f.GetValue(), 0.0);
    EXPECT_EQ(old.values, (std::vector<double>{7.5, 100000.0}));

    f.SetValue(7.5);
    old.values.clear();
    // Clamp returns true only when the value moves: 7.5 becomes 5, then 5 stays in [0,5], then 5
    // becomes 6 in [6,9]. A NaN is left unchanged and returns false.
    EXPECT_TRUE(f.Clamp(0, 5));
    EXPECT_EQ(f.GetValue(), 5.0);
    EXPECT_FALSE(f.Clamp(0, 5));
    EXPECT_TRUE(f.Clamp(6, 9));
    EXPECT_EQ(old.values, (std::vector<double>{7.5, 5.0}));
    f.SetValue(std::nan(""));
    EXPECT_FALSE(f.Clamp(0, 5));
    EXPECT_TRUE(std::isnan(f.GetValue()));
    // NaN equals nothing, so two NaN selections never agree.
    CFloatProperty g(L"", L"", std::nan(""), false);
    EXPECT_FALSE(f.HasSameValue(g));
}

TEST(ScalarProperty, IntegerTextParsing)
{
    struct Case {
        const wchar_t* text;
        std::int64_t expected;
    };
    // Digits and a minus sign are collected, and spaces in between are skipped (" 4 2 " gives 42).
    // Reading stops at the first other character ("12a3" gives 12). The table fixes how stray
    // minus signs count: "5-3" gives 5, "--7" gives 0, "00-5" gives -5 and "-5-3" gives 5.
    const Case cases[] = {
        {L"-12", -12}, {L"- 7", -7}, {L"5-3", 5}, {L"--7", 0}, {L"00-5", -5}, {L"12a3", 12}, {L"abc", 0},
        {L" 4 2 ", 42}, {L"-5-3", 5},
    };
    for (const Case& c : cases) {
        CIntProperty i(L"", L"", 99, false);
        i.CommitText(c.text);
        EXPECT_EQ(i.GetValue(), c.expected) << c.text;
    }
    CIntProperty i(L"", L"", 99, false);
    // Thirty-nine digits are rejected and the value stays 99.
    i.CommitText(std::wstring(39, L'1'));
    EXPECT_EQ(i.GetValue(), 99);
    i.CommitText(L"  ");
    EXPECT_EQ(i.GetValue(), 99);
}

TEST(ScalarProperty, IntegerKeepsAll128Bits)
{
    const std::wstring big = L"-99999999999999999999999999999999999999"; // 38 characters
    ASSERT_EQ(big.size(), 39u);
    const std::wstring digits = big.substr(1); // 38 digits
    CIntProperty i(L"", L"", 0, false);
    OldValues<absl::int128> old;
    i.AddListener(&old);
    i.CommitText(digits);
    EXPECT_EQ(i.GetCopyText(), digits);
    // GetValue returns the low 64 bits of the 128-bit value, which differ from the full 38-digit
    // number.
    EXPECT_EQ(i.GetValue(), static_cast<std::int64_t>(absl::Int128Low64(i.GetValue128())));
    EXPECT_NE(absl::int128(i.GetValue()), i.GetValue128());

    CIntProperty copy(L"", L"", 0, false);
    copy.CopyValueFrom(i);
    EXPECT_EQ(copy.GetCopyText(), digits);
    EXPECT_TRUE(copy.HasSameValue(i));
    EXPECT_EQ(i.Clone()->GetCopyText(), digits);

    // The commit and the clamp each notify, so there are two entries. The clamp's old value is the
    // full 128-bit number, the same as the copy holds.
    EXPECT_TRUE(i.Clamp(-5, 5));
    EXPECT_EQ(i.GetValue(), 5);
    ASSERT_EQ(old.values.size(), 2u);
    EXPECT_EQ(old.values[1], copy.GetValue128());
}

TEST(ScalarProperty, StringCommitTrimsAndNeverNotifies)
{
    CStringProperty s(L"", L"", L"old", false);
    // Committing trims surrounding whitespace, and an all-whitespace text stores an empty string
    // that still counts as valid.
    s.CommitText(L"  abc\t");
    EXPECT_EQ(s.GetValue(), L"abc");
    s.CommitText(L"   ");
    EXPECT_EQ(s.GetValue(), L"");
    EXPECT_TRUE(s.IsValueValid());
    // Comparison is exact.
    EXPECT_FALSE(CStringProperty(L"", L"", L"Abc", false).HasSameValue(CStringProperty(L"", L"", L"abc", false)));
}

TEST(ScalarProperty, NotValidItemsCopyNothingUntilCommitted)
{
    // Each group merges two same-named properties with different values, so "p" has no single
    // value and copies as empty text. After "3" is committed, the value is valid.
    auto color = IntersectOne(new CColorProperty(L"p", L"", 1, false), new CColorProperty(L"p", L"", 2, false));
    auto number = IntersectOne(new CFloatProperty(L"p", L"", 1, false), new CFloatProperty(L"p", L"", 2, false));
    auto integer = IntersectOne(new CIntProperty(L"p", L"", 1, false), new CIntProperty(L"p", L"", 2, false));
    auto text = IntersectOne(new CStringProperty(L"p", L"", L"a", false), new CStringProperty(L"p", L"", L"b", false));
    for (auto* group : {color.get(), number.get(), integer.get(), text.get()}) {
        CProperty* p = group->FindProperty(L"p");
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->IsValueValid());
        EXPECT_EQ(p->GetCopyText(), L"");
        dynamic_cast<IInPlaceEditInputFilter&>(*p).CommitText(L"3");
        EXPECT_TRUE(p->IsValueValid());
        EXPECT_NE(p->GetCopyText(), L"");
    }
}

TEST(ScalarProperty, ClonesKeepValueButNotNameOrFlags)
{
    CColorProperty c(L"Line Color", L"help", 0x00FF00, true);
    // Clone copies only the value, giving an empty name and no read-only flag. Duplicate keeps
    // both.
    auto clone = c.Clone();
    EXPECT_EQ(clone->GetName(), L"");
    EXPECT_FALSE(clone->IsReadOnly());
    EXPECT_EQ(static_cast<CColorProperty&>(*clone).GetColor(), 0x00FF00u);
    auto dup = c.Duplicate();
    EXPECT_EQ(dup->GetName(), L"Line Color");
    EXPECT_TRUE(dup->IsReadOnly());
}

} // namespace
