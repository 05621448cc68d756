/*
 * Checks how TimeStamp writes itself as text and reads typed text back. Format mixes the
 * platform's calendar codes with its own digit codes. %ms, %µs and %ns are sub-second digits. %s
 * and %h are total seconds and hours, measured from a reference. With rounding on, the value is
 * rounded to the finest digit shown. FormatDuration writes day, hour, minute and second parts.
 * BuildTimeFieldMask turns a display format into a picture of its fields. Parse reads text against
 * a display format: fields the text leaves out keep the current value, and relative codes are
 * added to the reference. The locale tests skip themselves on machines without the locale.
 */
#include "core/TimeStamp.h"

#include "core/HResultException.h"
#include "TimeZonePin.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using TimeStampText = TimeZonePinned;

constexpr int64_t kSecond = 1000000000;

// Builds a local calendar time in the pinned zone, with nanoseconds defaulting to zero.
TimeStamp Local(int y, int mo, int d, int h, int mi, int s, int ns = 0)
{
    return TimeStamp().FromCalendar(y, mo, d, h, mi, s, ns);
}

TEST_F(TimeStampText, FormatsDifferencesWithOwnCodesAndRounding)
{
    struct Case {
        int64_t value;
        int64_t reference;
        const wchar_t* format;
        bool rounding;
        bool utc;
        const wchar_t* expected;
    };
    // The reference r that the differences are measured from, 1000 s after the epoch. Relative
    // codes print value minus reference.
    const int64_t r = 1000 * kSecond;
    const Case cases[] = {
        // No "%µs": 999,600 ns past the millisecond round up by 500 µs, carrying into the seconds.
        {r + 1999999600, r, L"%S.%ms", true, true, L"02.000"},
        {r + 1999999600, r, L"%S.%ms", false, true, L"01.999"},
        {r + 1999999600, r, L"%S.%ms%\u00B5s", true, true, L"02.000000"},
        {r + 1999999600, r, L"%S.%ms%\u00B5s%ns", true, true, L"01.999999600"},
        {r + 1500000000, r, L"%S", true, true, L"02"},
        {r + (3 * 3600 + 25 * 60 + 7) * kSecond + 250000000, r, L"%s.%ms", true, false, L"12307.250"},
        {r + 30 * 3600 * kSecond, r, L"%h:%M:%S", true, true, L"30:00:00"},
        {r, r + 1500000000, L"%s.%ms", true, true, L"-1.500"},
        {r + 3723 * kSecond, r, L"%h h %s s", false, true, L"1 h 3723 s"},
        // Only the last occurrence of a digit code is replaced; an earlier "%ms" is "%m" and "s".
        {r + 123456789, r, L"%ms|%ms", false, true, L"01s|123"},
        {r, r, L"100%% %s", false, true, L"100% 0"},
    };
    // Rounding adds half a unit of the finest digit printed. With %ms%µs, 1999999600 + 500 =
    // 2000000100 prints as 02.000000. With %ns shown nothing is added. A value before its
    // reference prints a minus sign, as in -1.500. %s and %h are totals that never wrap: 3*3600 +
    // 25*60 + 7 = 12307 s, and 30 h prints as 30.
    for (const Case& c : cases)
        EXPECT_EQ(TimeStamp().FromNanoseconds(c.value).Format(c.format, c.reference, c.rounding, c.utc), c.expected)
            << c.format;
}

// With reference 0 the calendar codes show the absolute time. Rounding decides between .778 and
// .777 for 777888999 ns. The utc flag gives 03:55, one hour behind the pinned zone in winter.
TEST_F(TimeStampText, FormatsLocalTimeAndMovesTheDesignatorToTheEnd)
{
    const TimeStamp a = Local(2000, 1, 3, 4, 55, 55, 777888999);
    EXPECT_EQ(a.Format(L"%x  %X.%ms", 0, true, false), L"01/03/00  04:55:55.778");
    EXPECT_EQ(a.Format(L"%x  %X.%ms", 0, false, false), L"01/03/00  04:55:55.777");
    EXPECT_EQ(a.Format(L"%x %X.%ms%\u00B5s%ns,  ", 0, true, false), L"01/03/00 04:55:55.777888999,  ");
    EXPECT_EQ(a.Format(L"%Y-%m-%d %H:%M:%S", 0, false, true), L"2000-01-03 03:55:55");
    EXPECT_EQ(a.FormatLocal(L"%A, %x"), L"Monday, 01/03/00");

    const TimeStamp evening = Local(2023, 6, 15, 22, 11, 12);
    // %p is taken out of its place and " PM" or " AM" is appended at the end. In the second case
    // the designator and the spaces after it vanish. In the third case the brackets stay empty.
    // Midnight shows as 12 under %I.
    EXPECT_EQ(evening.Format(L"%I:%M:%S %p", 0, false, false), L"10:11:12 PM");
    EXPECT_EQ(evening.Format(L"%p  %I:%M", 0, false, false), L"10:11 PM");
    EXPECT_EQ(Local(2023, 6, 15, 0, 5, 0).Format(L"[%p]%I", 0, false, false), L"[]12 AM");
}

TEST_F(TimeStampText, FormatRefusesUnknownCodesAndOverlongTexts)
{
    const TimeStamp t = Local(2023, 6, 15, 12, 0, 0);
    // Codes the platform does not know, an early %s and a lone trailing % all throw
    // std::invalid_argument. Format reports these through std::invalid_argument, whereas
    // FormatDuration reports through CHResultException.
    EXPECT_THROW(t.Format(L"%Q", 0, false, false), std::invalid_argument);
    // Only the last "%s" is the total; an earlier one is no time code of the platform.
    EXPECT_THROW(t.Format(L"%s %s", 0, false, false), std::invalid_argument);
    EXPECT_THROW(t.Format(L"trailing %", 0, false, false), std::invalid_argument);
    // A result of 127 characters comes back whole, but one of 128 comes back empty rather than
    // throwing.
    EXPECT_EQ(t.Format(std::wstring(127, L'x'), 0, false, false), std::wstring(127, L'x'));
    EXPECT_EQ(t.Format(std::wstring(128, L'x'), 0, false, false), L"");
    // The # flag drops leading zeros, so day 15 and month 6 print as 15.6.
    EXPECT_EQ(t.Format(L"%#d.%#m.%Y", 0, false, false), L"15.6.2023");
    try {
        TimeStamp().FromNanoseconds(-5 * kSecond).FormatLocal(L"%X");
        ADD_FAILURE() << "a time before 1970 has no local time";
    } catch (const CHResultException& e) {
        EXPECT_EQ(e.GetCode(), E_INVALIDARG);
    }
}

TEST_F(TimeStampText, FormatsDurations)
{
    // The duration is 1 day, 2 h, 3 min and 4.5 s. %H, %M and %S are parts within the day, and %D
    // counts whole days.
    const TimeStamp d = TimeStamp().FromDuration(1, 2, 3, 4, 500000000);
    EXPECT_EQ(d.FormatDuration(L"%D day(s) %H:%M:%S.%ms", true), L"1 day(s) 02:03:04.500");
    // With rounding and no sub-second digits, 4.5 s rounds up to 05. Without rounding it stays 04.
    EXPECT_EQ(d.FormatDuration(L"%D day(s) %H:%M:%S", true), L"1 day(s) 02:03:05");
    EXPECT_EQ(d.FormatDuration(L"%D day(s) %H:%M:%S", false), L"1 day(s) 02:03:04");
    EXPECT_EQ(d.FormatDuration(L"%#H:%#M:%#S 100%%", false), L"2:3:4 100%");
    EXPECT_EQ(d.FormatDuration(L"%h:%M:%S", false), L"26:03:04");
    // %s is the total, 86400 + 7200 + 180 + 4 = 93784 s, followed by all nine sub-second digits.
    EXPECT_EQ(d.FormatDuration(L"%s.%ms%\u00B5s%ns", false), L"93784.500000000");
    // A negative duration prints a minus sign and then the parts of its magnitude. Because %ns is
    // shown, rounding adds nothing.
    EXPECT_EQ(TimeStamp().FromNanoseconds(-90 * kSecond - 1).FormatDuration(L"%H:%M:%S.%ms%\u00B5s%ns", true),
        L"-00:01:30.000000001");
    // A calendar code such as %Y, a flagged %% and a lone % are refused with E_FAIL.
    for (const wchar_t* bad : {L"%Y", L"%#%", L"%"}) {
        try {
            d.FormatDuration(bad, false);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const CHResultException& e) {
            EXPECT_EQ(e.GetCode(), E_FAIL);
        }
    }
}

TEST_F(TimeStampText, FieldPicturesOfDisplayFormats)
{
    struct Case {
        const wchar_t* format;
        const wchar_t* letters;
        const wchar_t* picture;
    };
    // The letters give, in order, the characters for year, month, day, 24-hour hour, 12-hour hour,
    // minute, second, millisecond, microsecond and nanosecond digits. The first set writes every
    // sub-second digit as n, and the second set tells the three groups apart and gives the 12-hour
    // hour as h. %p shows as AM, and the totals %s and %h show in brackets.
    const Case cases[] = {
        {L"%x  %X.%ms", L"YMDHHmsnnn", L"MM/DD/YY  HH:mm:ss.nnn"},
        {L"%x  %X.%ms", L"YMDHhmsm\u00B5n", L"MM/DD/YY  HH:mm:ss.mmm"},
        {L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns", L"YMDHHmsnnn", L"YYYY-MM-DD HH:mm:ss.nnnnnnnnn"},
        {L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns", L"YMDHhmsm\u00B5n", L"YYYY-MM-DD HH:mm:ss.mmm\u00B5\u00B5\u00B5nnn"},
        {L"%H:%M:%S", L"YMDHHmsnnn", L"HH:mm:ss"},
        {L"%I:%M:%S %p", L"YMDHHmsnnn", L"HH:mm:ss AM"},
        {L"%I:%M:%S %p", L"YMDHhmsm\u00B5n", L"hh:mm:ss AM"},
        {L"%s.%ms", L"YMDHHmsnnn", L"[s].nnn"},
        {L"%h:%M:%S.%ms", L"YMDHhmsm\u00B5n", L"[h]:mm:ss.mmm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildTimeFieldMask(c.format, c.letters), c.picture) << c.format << " " << c.letters;
}

TEST_F(TimeStampText, ParsesTypedTimesAgainstTheDisplayFormat)
{
    // Every parse starts from a copy of this day at 08:00, so any field a text leaves out comes
    // from 2023-06-15.
    const TimeStamp day = Local(2023, 6, 15, 8, 0, 0);
    // The extra 7 ns show that relative texts are added to the whole reference, nanoseconds
    // included.
    const int64_t r = 5000 * kSecond + 7;
    struct Case {
        const wchar_t* text;
        const wchar_t* format;
        int64_t expected;
    };
    // The cases show these rules. Designators are read in either case, and 12 AM is hour 0. Fields
    // past their range are clamped, so 25:70:99 becomes 23:59:59, year 1800 becomes 1970, and 9999
    // becomes 2115. Month 13 becomes 12 and day 40 becomes 31. A two-digit year 23 is read as
    // 2023. Digits past the ninth sub-second digit are dropped, and leading spaces are skipped.
    const Case cases[] = {
        {L"10:11:12 PM", L"%I:%M:%S %p", Local(2023, 6, 15, 22, 11, 12).ToNanoseconds()},
        {L"10:11:12 pm", L"%I:%M:%S %p", Local(2023, 6, 15, 22, 11, 12).ToNanoseconds()},
        {L"12:00:00 AM", L"%I:%M:%S %p", Local(2023, 6, 15, 0, 0, 0).ToNanoseconds()},
        {L"12:00:00 PM", L"%I:%M:%S %p", Local(2023, 6, 15, 12, 0, 0).ToNanoseconds()},
        {L"12:5", L"%H:%M:%S", Local(2023, 6, 15, 12, 5, 0).ToNanoseconds()},
        {L"25:70:99", L"%H:%M:%S", Local(2023, 6, 15, 23, 59, 59).ToNanoseconds()},
        {L"  7:08:09.5", L"%H:%M:%S.%ms", Local(2023, 6, 15, 7, 8, 9, 500000000).ToNanoseconds()},
        {L"23-4-5 6:07:08.1234567891", L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns",
            Local(2023, 4, 5, 6, 7, 8, 123456789).ToNanoseconds()},
        {L"1800-13-40 00:00:00", L"%Y-%m-%d %H:%M:%S", Local(1970, 12, 31, 0, 0, 0).ToNanoseconds()},
        {L"9999-01-02 00:00:00", L"%Y-%m-%d %H:%M:%S", Local(2115, 1, 2, 0, 0, 0).ToNanoseconds()},
        {L"1.5", L"%s.%ms", r + 1500000000},
        {L"100000", L"%s", r + 100000 * kSecond},
        {L"9:99", L"%h:%M", r + (9 * 60 + 59) * 60 * kSecond},
        {L"30:00:01.25", L"%h:%M:%S.%ms", r + (30 * 3600 + 1) * kSecond + 250000000},
        // The "-" is no separator of the picture after the hour: nothing changes.
        {L"10-11", L"%H:%M", day.ToNanoseconds()},
    };
    // Text that does not fit the format's separators, such as "10-11" against %H:%M, leaves the
    // value as it was.
    for (const Case& c : cases) {
        TimeStamp t = day;
        t.Parse(c.text, c.format, r);
        EXPECT_EQ(t.ToNanoseconds(), c.expected) << c.text << " with " << c.format;
    }
}

TEST_F(TimeStampText, FormattedTextsParseBackToTheSameTime)
{
    // The reference lies before every value, so the relative differences are positive. Two of the
    // values fall on the days the clocks change.
    const int64_t r = Local(2020, 2, 29, 0, 0, 0).ToNanoseconds();
    const TimeStamp values[] = {Local(2021, 12, 31, 23, 59, 58, 987654321), Local(2024, 3, 31, 2, 30, 0, 1),
        Local(2023, 10, 29, 2, 15, 0, 999)};
    // Absolute formats are written with reference 0, relative ones against r.
    struct Case {
        const wchar_t* format;
        int64_t reference;
        int64_t resolution;
    };
    const Case formats[] = {{L"%x  %X.%ms%\u00B5s%ns", 0, 1}, {L"%Y-%m-%d %H:%M:%S.%ms", 0, 1000000},
        {L"%d.%m.%Y %I:%M:%S %p", 0, kSecond}, {L"%s.%ms%\u00B5s%ns", r, 1}, {L"%h:%M:%S.%ms%\u00B5s", r, 1000}};
    for (const TimeStamp& v : values) {
        for (const Case& f : formats) {
            const std::wstring text = v.Format(f.format, f.reference, false, false);
            TimeStamp parsed = TimeStamp().FromNanoseconds(r);
            parsed.Parse(text, f.format, r);
            // Formatting without rounding truncates, so parsing back gives the value cut down to
            // the resolution, counted from the reference. For example, 987654321 ns with
            // milliseconds and reference 0 gives 987000000.
            const int64_t expected = v.ToNanoseconds() - (v.ToNanoseconds() - f.reference) % f.resolution;
            EXPECT_EQ(parsed.ToNanoseconds(), expected) << f.format << " -> " << text;
        }
    }
}

} // namespace

namespace {

using TimeStampLocale = TimeZonePinned;

// Under de_DE, %x writes the day first with a four-digit year. The picture and Parse follow the
// same order.
TEST_F(TimeStampLocale, GermanDatesGiveDayFirstPictures)
{
    if (!UseLocale("de_DE"))
        GTEST_SKIP() << "no de_DE locale source on this machine";
    const TimeStamp a = Local(2000, 1, 3, 4, 55, 55, 777888999);
    EXPECT_EQ(a.Format(L"%x  %X.%ms", 0, true, false), L"03.01.2000  04:55:55.778");
    EXPECT_EQ(a.FormatLocal(L"%A"), L"Montag");
    EXPECT_EQ(BuildTimeFieldMask(L"%x  %X.%ms", L"YMDHHmsnnn"), L"DD.MM.YYYY  HH:mm:ss.nnn");
    EXPECT_EQ(BuildTimeFieldMask(L"%x  %X.%ms", L"YMDHhmsm\u00B5n"), L"DD.MM.YYYY  HH:mm:ss.mmm");
    TimeStamp t = a;
    t.Parse(L"24.12.2023  18:30:00.25", L"%x  %X.%ms", 0);
    EXPECT_EQ(t.ToNanoseconds(), Local(2023, 12, 24, 18, 30, 0, 250000000).ToNanoseconds());
}

TEST_F(TimeStampLocale, EnglishTimesCarryTheirDesignatorAtTheEnd)
{
    if (!UseLocale("en_US"))
        GTEST_SKIP() << "no en_US locale source on this machine";
    const TimeStamp a = Local(2000, 1, 3, 4, 55, 55);
    EXPECT_EQ(a.Format(L"%x  %X", 0, false, false), L"01/03/2000  04:55:55 AM");
    // The locale's %X carries AM or PM itself. Format moves it to the end of the whole text, even
    // past a following %x.
    EXPECT_EQ(a.Format(L"%X, %x", 0, false, false), L"04:55:55, 01/03/2000 AM");
    EXPECT_EQ(BuildTimeFieldMask(L"%x  %X", L"YMDHHmsnnn"), L"MM/DD/YYYY  HH:mm:ss AM");
    EXPECT_EQ(BuildTimeFieldMask(L"%X", L"YMDHhmsm\u00B5n"), L"hh:mm:ss AM");
    TimeStamp t = a;
    t.Parse(L"12/24/2023  06:30:00 PM", L"%x  %X", 0);
    EXPECT_EQ(t.ToNanoseconds(), Local(2023, 12, 24, 18, 30, 0).ToNanoseconds());
    // 12:10 AM is read as 00:10.
    t.Parse(L"12/24/2023  12:10:00 AM", L"%x  %X", 0);
    EXPECT_EQ(t.ToNanoseconds(), Local(2023, 12, 24, 0, 10, 0).ToNanoseconds());
}

} // namespace
