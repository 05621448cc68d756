/*
 * Tests for the global presentation settings: how LoadViewSettings reads the profile section
 * "Settings", how stored time formats are clamped and paired, which time and duration patterns
 * each format and flag set yields, how signal header texts are chosen and shortened, and the JSON
 * form of a shortening rule. Each fixture test starts and ends with a default
 * PresentationSettings, because the settings object returned by GetPresentationSettings outlives
 * any single test. Values written with plat::Profile before LoadViewSettings are what it reads
 * back.
 */
#include "../platform/ProfileFolders.h"

#include "core/TimeStamp.h"
#include "platform/Profile.h"
#include "signals/ISignal.h"
#include "signals/PresentationSettings.h"

#include <gtest/gtest.h>

#include <string>
#include "TestPaths.h"

namespace {

// Profile section shared by every key these tests write and read back.
constexpr const wchar_t* kSection = L"Settings";

class PresentationSettingsTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the scratch profile folder exists before the
    // settings are reset.
    PresentationSettingsTest() { GetPresentationSettings() = PresentationSettings{}; }
    ~PresentationSettingsTest() override { GetPresentationSettings() = PresentationSettings{}; }

    ProfileFolders folders{kvtest::ScratchDir() / "presentation-profile"};
};

// Only the text members carry values, since the header tests read nothing else; every sample
// access answers zero, false or empty.
class NamedSignal : public ISignal {
public:
    // Two underscores, so a rule that cuts at '_' leaves "nEng" (last part) or "ECU" (first part).
    std::wstring GetSymbolicName() const override { return L"ECU_Engine_nEng"; }
    std::wstring GetName() const override { return L"Bus.Engine.Speed"; }
    std::wstring GetComment() const override { return L"engine speed"; }
    std::wstring GetUnit() const override { return L"rpm"; }
    std::wstring GetGroup() const override { return {}; }
    std::wstring GetDataSourceName() const override { return L"CAN 1"; }
    std::wstring GetLinkIdText() const override { return {}; }
    double GetMin() const override { return 0; }
    double GetMax() const override { return 0; }
    std::int64_t GetFirstTime() const override { return 0; }
    std::int64_t GetEndTime() const override { return 0; }
    std::int64_t GetSampleCount() const override { return 0; }
    int LockBlock(std::int64_t*, std::int64_t*, const void**, const std::int64_t**, std::int64_t*) override { return 0; }
    void Unlock() override {}
    bool FindSample(std::int64_t, std::int64_t*, std::int64_t*, std::wstring*, double*) override { return false; }
    bool GetSampleAt(std::int64_t, std::int64_t*, std::wstring*, double*) override { return false; }
    std::wstring& GetValueText(std::wstring& out, int, bool) override { return out; }
};

} // namespace

TEST_F(PresentationSettingsTest, DefaultsShowDateAndTimeWithMilliseconds)
{
    LoadViewSettings();
    const PresentationSettings& s = GetPresentationSettings();
    // Default pair is absolute 1 and relative 9, with format 1, the absolute one, active.
    EXPECT_EQ(s.TimeFormat, 1);
    EXPECT_EQ(s.TimeFormatPair[0], 1);
    EXPECT_EQ(s.TimeFormatPair[1], 9);
    EXPECT_FALSE(s.RelativeTimeDisplay);
    EXPECT_EQ(s.AutoFormatFlags.GetFlags(), 7);
    EXPECT_EQ(GetAbsoluteTimeFormatPattern(0), L"%x  %X.%ms");
    // Picking slot 1 makes the relative format 9 active, and the choice is written to the profile
    // as 9.
    SetTimeFormat(1);
    EXPECT_TRUE(s.RelativeTimeDisplay);
    EXPECT_EQ(GetAbsoluteTimeFormatPattern(0), L"%h:%M:%S.%ms");
    EXPECT_EQ(plat::Profile::GetInt(kSection, L"TimeFormat", -1), 9);
}

TEST_F(PresentationSettingsTest, StoredTimeFormatsAreClampedAndPaired)
{
    struct Case {
        int stored, timeFormat, absolute, relative;
        bool relativeDisplay;
    };
    // Stored 40 clamps to 15 and -3 clamps to 0; a relative format such as 14 or 15 fills slot 1,
    // while an absolute one such as 5 keeps the default relative 9.
    for (const Case c : {Case{14, 14, 2, 14, true}, Case{40, 15, 3, 15, true}, Case{-3, 0, 0, 8, false},
                         Case{5, 5, 5, 9, false}}) {
        // Reset per case so one case's pair does not carry into the next.
        GetPresentationSettings() = PresentationSettings{};
        plat::Profile::WriteInt(kSection, L"TimeFormat", c.stored);
        LoadViewSettings();
        const PresentationSettings& s = GetPresentationSettings();
        EXPECT_EQ(s.TimeFormat, c.timeFormat) << c.stored;
        EXPECT_EQ(s.TimeFormatPair[0], c.absolute) << c.stored;
        EXPECT_EQ(s.TimeFormatPair[1], c.relative) << c.stored;
        EXPECT_EQ(s.RelativeTimeDisplay, c.relativeDisplay) << c.stored;
    }
    // Stored 14 pairs with absolute 2, so slot 0 then yields 2's pattern with microseconds.
    plat::Profile::WriteInt(kSection, L"TimeFormat", 14);
    LoadViewSettings();
    SetTimeFormat(0);
    EXPECT_EQ(GetAbsoluteTimeFormatPattern(0), L"%x  %X.%ms%\u00B5s");
}

TEST_F(PresentationSettingsTest, PatternsFollowTheFlags)
{
    struct Case {
        int timeFormat, flags;
        const wchar_t* pattern;
    };
    // Flags only ever append finer digits or drop parts: format 9 with 4 gains microseconds and
    // nanoseconds, while 12 with 0x10 keeps only the date.
    for (const Case c : {Case{3, 8 | 2, L"%X.%ms%\u00B5s"}, Case{9, 4, L"%h:%M:%S.%ms%\u00B5s%ns"}, Case{12, 0x10, L"%x"},
                         Case{0, 8, L"%X"}, Case{15, 2, L"%s.%ms%\u00B5s"}, Case{1, 4, L"%x  %X.%ms%\u00B5s%ns"}}) {
        GetPresentationSettings().TimeFormat = c.timeFormat;
        EXPECT_EQ(GetAbsoluteTimeFormatPattern(c.flags), c.pattern) << c.timeFormat << " " << c.flags;
    }
    GetPresentationSettings().TimeFormat = 5;
    const TimeStamp threeHours = TimeStamp().FromNanoseconds(3LL * 3600 * 1000000000);
    const TimeStamp twoDays = TimeStamp().FromNanoseconds(2LL * 86400 * 1000000000);
    // Under three hours no day field appears; two days, or no duration at all, give the day field.
    EXPECT_EQ(GetDurationFormatPattern(&threeHours, 0), L"%H:%M:%S.%ms");
    EXPECT_EQ(GetDurationFormatPattern(&twoDays, 0), L"%D day(s) %H:%M:%S.%ms");
    EXPECT_EQ(GetDurationFormatPattern(nullptr, 0), L"%D day(s) %H:%M:%S.%ms");
    GetPresentationSettings().TimeFormat = 11;
    EXPECT_EQ(GetDurationFormatPattern(&twoDays, 2), L"%h:%M:%S.%ms%\u00B5s");
}

TEST_F(PresentationSettingsTest, HeaderTextsAndTheirRules)
{
    // PrimaryHdrText 7 is out of range and reads back as 3, which the next lines show to be the
    // data source name; secondary 4 yields an empty text.
    plat::Profile::WriteInt(kSection, L"PrimaryHdrText", 7);
    plat::Profile::WriteInt(kSection, L"SecondaryHdrText", 4);
    // Char 95 is '_' and 46 is '.'; Mode 0 keeps the part after the last separator and Mode 1 the
    // part before the first.
    plat::Profile::WriteString(kSection, L"SymbolShortening", L"{\"Split\":1,\"Char\":95,\"Mode\":0,\"Ellipsize\":1}");
    plat::Profile::WriteString(kSection, L"NameShortening", L"{\"Split\":1,\"Char\":46,\"Mode\":1}");
    LoadViewSettings();
    const NamedSignal signal;
    EXPECT_EQ(GetPresentationSettings().PrimaryHdrText, 3);
    EXPECT_EQ(GetSignalHeaderText(signal, true, nullptr), L"CAN 1");
    EXPECT_TRUE(GetSignalHeaderText(signal, false, nullptr).empty());
    EXPECT_EQ(GetShortSignalSymbol(signal, nullptr, 0), L"nEng");
    EXPECT_EQ(GetShortSignalName(signal, nullptr, 0), L"Bus");

    GetPresentationSettings().PrimaryHdrText = 0;
    SignalNameShortening rule;
    // A rule pointer receives the shortening rule that applies to the chosen text, here the symbol
    // rule with Split 1.
    EXPECT_EQ(GetSignalHeaderText(signal, true, &rule), L"ECU_Engine_nEng");
    EXPECT_EQ(rule.Split, 1);
    EXPECT_EQ(GetShortSignalHeaderText(signal, true, nullptr, 0), L"nEng");
    GetPresentationSettings().PrimaryHdrText = 2;
    EXPECT_EQ(GetShortSignalHeaderText(signal, true, nullptr, 0), L"engine speed");
}

TEST(SignalNameShortening, JsonTextAndCutting)
{
    SignalNameShortening rule;
    EXPECT_EQ(rule.WriteJson(), "{\"Split\":0,\"Char\":95,\"Mode\":0,\"Ellipsize\":1}");
    // Keys may come in any order and unknown keys are skipped; afterwards Mode is 0, as in the
    // default.
    rule.ReadJson("{\"Char\":46,\"Split\":1,\"Other\":3}");
    EXPECT_EQ(rule.Split, 1);
    EXPECT_EQ(rule.Char, L".");
    EXPECT_EQ(rule.Mode, 0);
    // Malformed or truncated text leaves the rule unchanged, so Char stays ".".
    rule.ReadJson("not json");
    rule.ReadJson("{\"Mode\":");
    EXPECT_EQ(rule.Char, L".");
    EXPECT_EQ(ShortenSignalName(L"a.b.c", rule, nullptr, 0), L"c");
    // A trailing separator leaves an empty last part; with no separator the name comes back whole.
    EXPECT_EQ(ShortenSignalName(L"abc.", rule, nullptr, 0), L"");
    EXPECT_EQ(ShortenSignalName(L"abc", rule, nullptr, 0), L"abc");
    rule.Mode = 1;
    EXPECT_EQ(ShortenSignalName(L"a.b.c", rule, nullptr, 0), L"a");
    // Char 0 clears the separator, and an empty separator leaves names uncut.
    rule.ReadJson("{\"Char\":0}");
    EXPECT_TRUE(rule.Char.empty());
    EXPECT_EQ(ShortenSignalName(L"a.b", rule, nullptr, 0), L"a.b");
    // A profile text nested deeper than any stack holds is still read.
    rule.ReadJson("{\"Mode\":2,\"Deep\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    EXPECT_EQ(rule.Mode, 2);
}

TEST_F(PresentationSettingsTest, SampleBarColumnsAndZoomLimit)
{
    PresentationSettings& s = GetPresentationSettings();
    // With all three sample bars off there are no info bar columns; defaults plus LabelBar 2 give
    // four.
    s.RedCurSampleBar = s.BlueCurSampleBar = s.LastSampleBar = 0;
    EXPECT_EQ(GetInfoBarCount(), 0);
    s = PresentationSettings{};
    s.LabelBar = 2;
    EXPECT_EQ(GetInfoBarCount(), 4);
    s.TimeFormat = 7;
    // Format 7 allows a zoom a hair above 128, format 4 exactly 2^-23.
    EXPECT_GT(GetMaxZoomScale(), 128.0);
    EXPECT_LT(GetMaxZoomScale(), 128.0000001);
    s.TimeFormat = 4;
    EXPECT_DOUBLE_EQ(GetMaxZoomScale(), 1.0 / 8388608.0);
}
