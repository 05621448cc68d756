/*
 * Holds the single presentation-settings object, loads it from the profile and turns it into time
 * patterns, header texts and zoom limits. LoadViewSettings fills the object with each stored value
 * and keeps the current one when a key is absent; SetTimeFormat switches between the absolute and
 * relative members of TimeFormatPair. The pattern getters load the two pattern lists once, on
 * first use, and index them by TimeFormat as adjusted by their flags. The header-text functions
 * choose the signal text and its shortening rule from PrimaryHdrText or SecondaryHdrText.
 */
#include "signals/PresentationSettings.h"

#include "core/TextHelpers.h"
#include "core/TimeStamp.h"
#include "platform/Profile.h"
#include "signals/ISignal.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const wchar_t* kSection = L"Settings";

// The pattern lists of the string table, indexed like TimeFormat.
constexpr const wchar_t* kTimeStampPatterns =
    L"%x  %X, %x  %X.%ms, %x  %X.%ms%\u00B5s, %x  %X.%ms%\u00B5s%ns, %X, %X.%ms, %X.%ms%\u00B5s, "
    L"%X.%ms%\u00B5s%ns, %h:%M:%S, %h:%M:%S.%ms, %h:%M:%S.%ms%\u00B5s, %h:%M:%S.%ms%\u00B5s%ns, %s, %s.%ms, "
    L"%s.%ms%\u00B5s, %s.%ms%\u00B5s%ns";
constexpr const wchar_t* kDurationPatterns =
    L"%D day(s) %H:%M:%S, %D day(s) %H:%M:%S.%ms, %D day(s) %H:%M:%S.%ms%\u00B5s, "
    L"%D day(s) %H:%M:%S.%ms%\u00B5s%ns, %H:%M:%S, %H:%M:%S.%ms, %H:%M:%S.%ms%\u00B5s, %H:%M:%S.%ms%\u00B5s%ns, "
    L"%h:%M:%S, %h:%M:%S.%ms, %h:%M:%S.%ms%\u00B5s, %h:%M:%S.%ms%\u00B5s%ns, %s, %s.%ms, %s.%ms%\u00B5s, "
    L"%s.%ms%\u00B5s%ns";

// Nanoseconds in 24 hours: 86400 s × 10^9.
constexpr std::int64_t kOneDay = 86400000000000LL;

// Empty until LoadTimeFormatPatterns fills it; after that, each of the two lists holds 16
// patterns.
std::vector<std::wstring>& TimeStampPatterns()
{
    static std::vector<std::wstring> list;
    return list;
}

std::vector<std::wstring>& DurationPatterns()
{
    static std::vector<std::wstring> list;
    return list;
}

// Splits at every comma and strips only spaces from both ends of each field, so "a, b" gives "a"
// and "b"; an empty text or a trailing comma yields an empty field.
std::vector<std::wstring> SplitTrimmed(const std::wstring& text)
{
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(L',', start);
        std::wstring field = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        const std::size_t first = field.find_first_not_of(L' ');
        const std::size_t last = field.find_last_not_of(L' ');
        fields.push_back(first == std::wstring::npos ? std::wstring() : field.substr(first, last - first + 1));
        if (comma == std::wstring::npos)
            return fields;
        start = comma + 1;
    }
}

std::int32_t ReadInt(const wchar_t* name, std::int32_t current)
{
    return plat::Profile::GetInt(kSection, name, current);
}

// A missing or empty key leaves the rule as it was.
void ReadRule(const wchar_t* name, SignalNameShortening& rule)
{
    const std::wstring text = plat::Profile::GetString(kSection, name, std::wstring());
    if (!text.empty())
        rule.ReadJson(WideToUtf8(text));
}

} // namespace

PresentationSettings& GetPresentationSettings()
{
    static PresentationSettings settings;
    return settings;
}

void LoadViewSettings()
{
    PresentationSettings& s = GetPresentationSettings();
    const std::int32_t t = std::clamp(ReadInt(L"TimeFormat", s.TimeFormat), 0, 15);
    s.TimeFormat = t;
    s.RelativeTimeDisplay = t >= 8;
    // The other kind keeps the precision: family 0 or family 2.
    if (t >= 8) {
        // Example: a stored 14 (total seconds, µs) gives the pair {2, 14}; a stored 5 gives {5,
        // 9}.
        s.TimeFormatPair[0] = t % 4;
        s.TimeFormatPair[1] = t;
    } else {
        s.TimeFormatPair[0] = t;
        s.TimeFormatPair[1] = t % 4 + 8;
    }
    s.PrimaryHdrText = std::clamp(ReadInt(L"PrimaryHdrText", s.PrimaryHdrText), 0, 3);
    s.SecondaryHdrText = std::clamp(ReadInt(L"SecondaryHdrText", s.SecondaryHdrText), 0, 4);
    ReadRule(L"SymbolShortening", s.SymbolShortening);
    ReadRule(L"NameShortening", s.NameShortening);
    // Only the low byte of the stored value reaches the flags.
    s.AutoFormatFlags.SetFlags(static_cast<BYTE>(ReadInt(L"AutoFormat", s.AutoFormatFlags.GetFlags()) & 0xFF));
    s.LabelBar = ReadInt(L"LabelBar", s.LabelBar);
    s.RedCurSampleBar = ReadInt(L"RedCurSampleBar", s.RedCurSampleBar);
    s.BlueCurSampleBar = ReadInt(L"BlueCurSampleBar", s.BlueCurSampleBar);
    s.LastSampleBar = ReadInt(L"LastSampleBar", s.LastSampleBar);
    s.CurveColorValues = ReadInt(L"CurveColorValues", s.CurveColorValues);
    s.CompactGraphView = ReadInt(L"CompactGraphView", s.CompactGraphView);
    s.UnitBar = ReadInt(L"UnitBar", s.UnitBar);
}

// Any non-zero index selects the relative member; the pair itself is not changed here.
void SetTimeFormat(int index)
{
    PresentationSettings& s = GetPresentationSettings();
    s.RelativeTimeDisplay = index != 0;
    s.TimeFormat = s.TimeFormatPair[index != 0 ? 1 : 0];
    plat::Profile::WriteInt(kSection, L"TimeFormat", s.TimeFormat);
}

void LoadTimeFormatPatterns()
{
    // A non-empty time-stamp list marks both lists as loaded.
    if (!TimeStampPatterns().empty())
        return;
    TimeStampPatterns() = SplitTrimmed(kTimeStampPatterns);
    DurationPatterns() = SplitTrimmed(kDurationPatterns);
}

std::wstring GetTimeStampPattern(int index)
{
    LoadTimeFormatPatterns();
    const auto& patterns = TimeStampPatterns();
    // An index outside the list answers an empty string.
    return index >= 0 && index < static_cast<int>(patterns.size()) ? patterns[static_cast<std::size_t>(index)]
                                                                   : std::wstring();
}

// The steps run in order: 8 moves date and time to time of day, 2 lowers nanoseconds to
// microseconds, and 4 then raises to the family's finest precision, which overrides 2. Example:
// TimeFormat 3 with flags 8 | 2 gives 7, then 6, "%X.%ms%µs". The index relies on TimeFormat
// staying within 0 to 15.
std::wstring GetAbsoluteTimeFormatPattern(int flags)
{
    if (flags & 0x10)
        return L"%x";
    LoadTimeFormatPatterns();
    int i = GetPresentationSettings().TimeFormat;
    if ((flags & 8) && i < 4)
        i += 4;
    if ((flags & 2) && i % 4 == 3)
        i -= 1;
    if (flags & 4)
        i = i <= 3 ? 3 : (i <= 7 ? 7 : (i <= 11 ? 11 : 15));
    return TimeStampPatterns()[static_cast<std::size_t>(i)];
}

// The absolute families 0 and 1 both map to the day-count form, or to %H:%M:%S for spans under one
// day; the relative families keep their own index. Example: TimeFormat 5 and a two-hour span give
// 1, then 5, "%H:%M:%S.%ms". A null duration keeps the day-count form.
std::wstring GetDurationFormatPattern(const TimeStamp* duration, int flags)
{
    LoadTimeFormatPatterns();
    int i = GetPresentationSettings().TimeFormat;
    if (i < 8) {
        if (i >= 4)
            i -= 4;
        // Spans under one day need no day count.
        if (duration && duration->ToNanoseconds() < kOneDay)
            i += 4;
    }
    if ((flags & 2) && i % 4 == 3)
        i -= 1;
    return DurationPatterns()[static_cast<std::size_t>(i)];
}

std::wstring GetSignalHeaderText(const ISignal& signal, bool primary, SignalNameShortening* rule)
{
    const PresentationSettings& s = GetPresentationSettings();
    const std::int32_t kind = primary ? s.PrimaryHdrText : s.SecondaryHdrText;
    std::wstring text;
    // Comments, data-source names and the empty choice 4 keep UnchangedRule.
    SignalNameShortening chosen = s.UnchangedRule;
    switch (kind) {
    case 0:
        text = signal.GetSymbolicName();
        chosen = s.SymbolShortening;
        break;
    case 1:
        text = signal.GetName();
        chosen = s.NameShortening;
        break;
    case 2:
        text = signal.GetComment();
        break;
    case 3:
        text = signal.GetDataSourceName();
        break;
    default:
        break;
    }
    if (rule)
        *rule = chosen;
    return text;
}

std::wstring GetShortSignalHeaderText(const ISignal& signal, bool primary, const plat::DC* dc, int width)
{
    SignalNameShortening rule;
    const std::wstring text = GetSignalHeaderText(signal, primary, &rule);
    return ShortenSignalName(text, rule, dc, width);
}

std::wstring GetShortSignalName(const ISignal& signal, const plat::DC* dc, int width)
{
    return ShortenSignalName(signal.GetName(), GetPresentationSettings().NameShortening, dc, width);
}

std::wstring GetShortSignalSymbol(const ISignal& signal, const plat::DC* dc, int width)
{
    return ShortenSignalName(signal.GetSymbolicName(), GetPresentationSettings().SymbolShortening, dc, width);
}

// Indexed by the precision part of TimeFormat: nanosecond precision allows about 128 pixels per
// nanosecond, and second precision about 2^-23.
double GetMaxZoomScale()
{
    // About a hundred pixels per smallest shown unit.
    static constexpr double kScales[4] = {1.0 / 8388608.0, 1.0 / 8192.0, 1.0 / 8.0, 128.0};
    return kScales[GetPresentationSettings().TimeFormat % 4] * 1.0000000000000002;
}

int GetInfoBarCount()
{
    const PresentationSettings& s = GetPresentationSettings();
    // LabelBar counts only when it is positive and the other columns when non-zero, so the answer
    // runs from 0 to 5.
    return (s.LabelBar > 0) + (s.RedCurSampleBar != 0) + (s.BlueCurSampleBar != 0) + (s.LastSampleBar != 0) +
           (s.UnitBar != 0);
}
