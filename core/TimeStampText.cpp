// Text forms of TimeStamp: the display formatter, the duration formatter, the
// field picture of a display format and the parser of typed times.

#include "core/TimeStamp.h"

#include "core/FormatString.h"
#include "core/HResultException.h"
#include "core/LocalTime.h"
#include "core/TextHelpers.h"

#include <climits>
#include <cwctype>

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr wchar_t kMicro = L'\u00B5';

// Positions of the own codes ("%" index, -1 when absent); a later occurrence
// of a code wins.
struct OwnCodes {
    ptrdiff_t hours = -1;
    ptrdiff_t seconds = -1;
    ptrdiff_t millis = -1;
    ptrdiff_t micros = -1;
    ptrdiff_t nanos = -1;
};

// Example: in "%h:%ms" hours is 0 and millis is 3, while in "%%h" nothing is found because the
// escaped pair is stepped over. A three-letter code needs its closing "s", so "%m" alone leaves
// millis at -1.
OwnCodes FindOwnCodes(const std::wstring& format)
{
    OwnCodes codes;
    const size_t n = format.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (format[i] != L'%')
            continue;
        const wchar_t c = format[i + 1];
        const auto at = static_cast<ptrdiff_t>(i);
        if (c == L'%')
            ++i; // an escaped percent sign starts no code
        else if (c == L'h')
            codes.hours = at;
        else if (c == L's')
            codes.seconds = at;
        else if (i + 2 < n && format[i + 2] == L's') {
            if (c == L'm')
                codes.millis = at;
            else if (c == kMicro)
                codes.micros = at;
            else if (c == L'n')
                codes.nanos = at;
        }
    }
    return codes;
}

// Overwrites the three characters of a "%ms"-style code with value as three digits, so the text
// keeps its length. The value must lie in 0..999: 42 becomes "042". A negative at means the code
// is absent.
void WriteDigits(std::wstring& text, ptrdiff_t at, int64_t value)
{
    if (at < 0)
        return;
    const auto i = static_cast<size_t>(at);
    text[i] = static_cast<wchar_t>(L'0' + value / 100);
    text[i + 1] = static_cast<wchar_t>(L'0' + value / 10 % 10);
    text[i + 2] = static_cast<wchar_t>(L'0' + value % 10);
}

// Steps shared by both formatters: own codes, rounding, digits and totals.
// d is the non-negative difference; on return it holds the rounded seconds.
std::wstring ExpandOwnCodes(const std::wstring& format, uint64_t d, bool rounding, int64_t& wholeSeconds)
{
    std::wstring text = format;
    const OwnCodes codes = FindOwnCodes(format);
    int64_t seconds = static_cast<int64_t>(d / kNanosPerSecond);
    int64_t nanos = static_cast<int64_t>(d % kNanosPerSecond);
    // Rounds half up at the coarsest digit group the format leaves out. With no "%ms", 1.7 s
    // becomes 2 s. With "%ms" but no "%µs", 123,600,000 ns plus 500,000 gives 124 ms. The carry
    // follows, so 999.6 ms with only "%ms" moves to the next second and shows 000.
    if (rounding) {
        if (codes.millis < 0 && nanos >= 500000000)
            nanos += 500000000;
        else if (codes.micros < 0 && nanos % 1000000 >= 500000)
            nanos += 500000;
        else if (codes.nanos < 0 && nanos % 1000 >= 500)
            nanos += 500;
        seconds += nanos / kNanosPerSecond;
        nanos %= kNanosPerSecond;
    }
    // Digits are written first: they replace three characters with three, so the positions of "%h"
    // and "%s" found earlier still hold.
    WriteDigits(text, codes.nanos, nanos % 1000);
    WriteDigits(text, codes.micros, nanos / 1000 % 1000);
    WriteDigits(text, codes.millis, nanos / 1000000);

    // The later position first, so that the earlier one keeps its place.
    auto replace = [&text](ptrdiff_t at, int64_t total) {
        if (at >= 0)
            text.replace(static_cast<size_t>(at), 2, FormatString(L"%I64i", static_cast<long long>(total)));
    };
    // An absent code sits at -1 and so counts as earlier, which puts a present code first. Totals
    // truncate: 5400 s gives "1" for %h and "5400" for %s.
    if (codes.seconds > codes.hours) {
        replace(codes.seconds, seconds);
        replace(codes.hours, seconds / 3600);
    } else {
        replace(codes.hours, seconds / 3600);
        replace(codes.seconds, seconds);
    }
    // The rounded value, so the calendar or time-span part of the text agrees with the digits
    // written above.
    wholeSeconds = seconds;
    return text;
}

// The difference |value - reference| without signed overflow.
uint64_t Difference(int64_t value, int64_t reference, bool& negative)
{
    // Subtracting the smaller from the larger in unsigned arithmetic is exact for any two 64-bit
    // values: value -5 and reference 3 give 8 with negative set.
    negative = reference > value;
    return negative ? static_cast<uint64_t>(reference) - static_cast<uint64_t>(value)
                    : static_cast<uint64_t>(value) - static_cast<uint64_t>(reference);
}

// The time-span codes of the platform library, on whole seconds.
std::wstring ExpandTimeSpan(const std::wstring& text, int64_t seconds)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out.push_back(text[i]);
            continue;
        }
        // k steps over an optional "#", which drops the zero padding: 65 s gives "01" for "%M" and
        // "1" for "%#M".
        size_t k = i + 1;
        const bool unpadded = k < text.size() && text[k] == L'#';
        if (unpadded)
            ++k;
        const wchar_t code = k < text.size() ? text[k] : L'\0';
        long long value = 0;
        // Fields are remainders within the next larger unit, except %D, the whole day count, never
        // padded: 90061 s gives D 1, H 01, M 01, S 01. A lone trailing "%", "%#%" and any other
        // letter throw E_FAIL.
        switch (code) {
        case L'D':
            out += FormatString(L"%I64d", static_cast<long long>(seconds / 86400));
            i = k;
            continue;
        case L'H':
            value = seconds / 3600 % 24;
            break;
        case L'M':
            value = seconds / 60 % 60;
            break;
        case L'S':
            value = seconds % 60;
            break;
        // An escaped percent that FindOwnCodes left intact becomes a single "%" here.
        case L'%':
            if (!unpadded) {
                out.push_back(L'%');
                i = k;
                continue;
            }
            throw CHResultException(E_FAIL);
        default:
            throw CHResultException(E_FAIL);
        }
        out += FormatString(unpadded ? L"%lld" : L"%02lld", value);
        i = k;
    }
    return out;
}

// Callers pass only decimal digits. The value saturates at INT_MAX instead of wrapping, so
// "99999999999" reads as INT_MAX and is clamped later.
int WToI(const std::wstring& digits)
{
    long long value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + (c - L'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // The search resumes after the inserted text, so a replacement that contains what is not
    // scanned again.
    for (size_t at = 0; (at = text.find(what, at)) != std::wstring::npos; at += with.size())
        text.replace(at, what.size(), with);
}

} // namespace

std::wstring TimeStamp::FormatLocal(const std::wstring& format) const
{
    tm local{};
    // A time the local conversion rejects throws E_INVALIDARG rather than yielding partial text.
    if (!localtime64::ToLocal(m_seconds, local))
        throw CHResultException(E_INVALIDARG);
    return localtime64::FormatTime(format, local);
}

std::wstring TimeStamp::Format(const std::wstring& format, int64_t reference, bool rounding, bool utc) const
{
    bool negative = false;
    // The magnitude of the difference is formatted as if it were seconds since 1970. With utc,
    // 3,661 s under "%H:%M:%S" reads 01:01:01; without it, the conversion to local time shifts the
    // fields.
    const uint64_t d = Difference(ToNanoseconds(), reference, negative);
    int64_t seconds = 0;
    std::wstring text = ExpandOwnCodes(format, d, rounding, seconds);
    TimeStamp whole;
    // whole carries only the rounded seconds, the form that both conversions and the designator
    // lookup take.
    whole.FromTime(seconds);
    if (utc) {
        tm time{};
        if (!localtime64::ToUtc(seconds, time))
            throw CHResultException(E_INVALIDARG);
        text = localtime64::FormatTime(text, time);
    } else {
        text = whole.FormatLocal(text);
    }
    // The designator goes to the end so that 12-hour texts read alike in every
    // locale and the parser finds it there.
    const std::wstring designator = whole.FormatLocal(L"%p");
    // An empty designator is not searched for, since finding an empty string would match at 0.
    const size_t at = designator.empty() ? std::wstring::npos : text.find(designator);
    if (at != std::wstring::npos) {
        size_t begin = at;
        size_t end = at + designator.size();
        // Whitespace on both sides goes with it: "PM 10:30" becomes "10:30 PM".
        while (begin > 0 && std::iswspace(text[begin - 1]))
            --begin;
        while (end < text.size() && std::iswspace(text[end]))
            ++end;
        text.erase(begin, end - begin);
        text += L" " + designator;
    }
    // A time before the reference is shown as its distance from it, with a leading minus.
    return negative ? L"-" + text : text;
}

std::wstring TimeStamp::FormatDuration(const std::wstring& format, bool rounding) const
{
    bool negative = false;
    // The stamp itself is the duration. Its magnitude is formatted, and own codes run first so
    // that the time-span codes see the rounded seconds.
    const uint64_t d = Difference(ToNanoseconds(), 0, negative);
    int64_t seconds = 0;
    const std::wstring expanded = ExpandOwnCodes(format, d, rounding, seconds);
    const std::wstring text = ExpandTimeSpan(expanded, seconds);
    return negative ? L"-" + text : text;
}

std::wstring BuildTimeFieldMask(const std::wstring& format, const std::wstring& letters)
{
    // All ten letters are indexed below, so a shorter set is refused.
    if (letters.size() < 10)
        throw CHResultException(E_INVALIDARG);
    std::wstring sampleFormat = format;
    // Total codes become literal bracketed letters that no formatter expands, so they reach the
    // picture unchanged. With the parser's letters, "%h:%M" turns into "[H]:%M".
    ReplaceAll(sampleFormat, L"%s", std::wstring(L"[") + letters[6] + L"]");
    ReplaceAll(sampleFormat, L"%h", std::wstring(L"[") + letters[4] + L"]");

    auto sample = [&sampleFormat](int year, int month, int day, int hour, int minute, int second, int nanos) {
        return TimeStamp().FromCalendar(year, month, day, hour, minute, second, nanos).Format(sampleFormat, 0, false, false);
    };
    // In this sample each field has its own digit: 2 only in the year, 1 month, 3 day, 4 hour, and
    // 7, 8, 9 for the sub-second groups. The 0s (year and leading zeros) and 5s (minute and
    // second) are ambiguous and marked '?'.
    std::wstring picture = sample(2000, 1, 3, 4, 55, 55, 777888999);
    for (wchar_t& c : picture) {
        switch (c) {
        case L'2': c = letters[0]; break;
        case L'0': c = L'?'; break;
        case L'1': c = letters[1]; break;
        case L'3': c = letters[2]; break;
        case L'4': c = letters[3]; break;
        case L'5': c = L'?'; break;
        case L'7': c = letters[7]; break;
        case L'8': c = letters[8]; break;
        case L'9': c = letters[9]; break;
        default: break;
        }
    }
    // A second sample with year 1999 and minute 22 tells the '?' positions apart: 9 marks the
    // year, 2 the minute, 5 the second. Its text must be at least as long as the first so that
    // positions line up.
    const std::wstring b = sample(1999, 1, 3, 4, 22, 55, 0);
    if (b.size() < picture.size())
        throw CHResultException(E_INVALIDARG);
    for (size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] != L'?')
            continue;
        if (b[i] == L'9')
            picture[i] = letters[0];
        else if (b[i] == L'2')
            picture[i] = letters[5];
        else if (b[i] == L'5')
            picture[i] = letters[6];
    }
    // What is still '?' is a leading zero of a two-digit field, and it takes the letter after it:
    // "?M" becomes "MM".
    for (size_t i = 0; i + 1 < picture.size(); ++i) {
        if (picture[i] == L'?')
            picture[i] = picture[i + 1];
    }
    // At 22:00 a 24-hour field shows "22". A text without any '2' shows the hour on a 12-hour
    // clock, so those positions take the 12-hour letter.
    const std::wstring c = sample(1999, 1, 1, 22, 0, 0, 0);
    if (c.find(L'2') == std::wstring::npos) {
        for (wchar_t& ch : picture) {
            if (ch == letters[3])
                ch = letters[4];
        }
    }
    return picture;
}

void TimeStamp::Parse(const std::wstring& text, const std::wstring& format, int64_t reference)
{
    // With these letters both hour kinds share H; the year is Y, month M, day D, minute m, second
    // s, and every sub-second digit n.
    std::wstring picture = BuildTimeFieldMask(format, L"YMDHHmsnnn");
    const size_t firstN = picture.find(L'n');
    // The millisecond, microsecond and nanosecond groups, and whatever lies between them, become
    // one n field, read as a single fraction of a second.
    if (firstN != std::wstring::npos) {
        for (size_t i = firstN, last = picture.rfind(L'n'); i <= last; ++i)
            picture[i] = L'n';
    }
    const size_t begin = picture.find_first_not_of(L' ');
    picture = begin == std::wstring::npos ? std::wstring() : picture.substr(begin, picture.find_last_not_of(L' ') - begin + 1);
    // Runs of a letter collapse to one, so the picture lists each field once, in order:
    // "MM/DD/YYYY HH:mm" becomes "M/D/Y H:m". The number of digits typed for a field therefore
    // does not matter.
    std::wstring collapsed;
    for (wchar_t c : picture) {
        if (collapsed.empty() || collapsed.back() != c)
            collapsed.push_back(c);
    }
    picture = collapsed;
    // Total fields are marked here so that they skip clamping and the calendar conversion below.
    const bool totalSeconds = picture.find(L"[s]") != std::wstring::npos;
    const bool totalHours = picture.find(L"[H]") != std::wstring::npos;
    ReplaceAll(picture, L"[s]", L"s");
    ReplaceAll(picture, L"[H]", L"H");
    // An "AM" or "am" designator in the picture becomes the single field letter A.
    ReplaceAll(picture, L"AM", L"A");
    ReplaceAll(picture, L"am", L"A");

    tm local{};
    int year = 0, month = 0, day = 0;
    // Date fields start from the stamp's own local date, so a text holding only a time keeps the
    // day. If the conversion fails they stay 0 and are clamped below.
    if (localtime64::ToLocal(m_seconds, local)) {
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
    }
    int hour = 0, minute = 0, second = 0, nanoseconds = 0;
    std::wstring designator;

    size_t p = 0;
    std::wstring token;
    // Characters that fit the current field (letters for A, digits otherwise) gather into a token.
    // The first other character stores the token and moves p past the next match of that character
    // in the picture. For "H:m A" and "10:30 PM" this gives hour 10, minute 30 and designator PM,
    // the last stored at the end of the text.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        const wchar_t c = atEnd ? L'\0' : text[i];
        const wchar_t field = p < picture.size() ? picture[p] : L'\0';
        if (!atEnd && ((field == L'A' && std::iswalpha(c)) || (field != L'A' && std::iswdigit(c)))) {
            token.push_back(c);
            continue;
        }
        // Separators with no pending token are passed over without moving in the picture, so
        // leading or doubled spaces do no harm.
        if (token.empty())
            continue;
        switch (field) {
        case L'Y': year = WToI(token); break;
        case L'M': month = WToI(token); break;
        case L'D': day = WToI(token); break;
        case L'H': hour = WToI(token); break;
        case L'm': minute = WToI(token); break;
        case L's': second = WToI(token); break;
        case L'A': designator = token; break;
        // The fraction is padded on the right to nine digits: "5" gives 500,000,000 ns and
        // "123456" gives 123,456,000.
        case L'n': nanoseconds = WToI((token + L"000000000").substr(0, 9)); break;
        default: break;
        }
        token.clear();
        if (atEnd)
            break;
        const size_t found = picture.find(c, p);
        // A separator the rest of the picture lacks means the text does not fit, and nothing is
        // assigned to the stamp.
        if (found == std::wstring::npos)
            return;
        p = found + 1;
    }

    // 10 PM becomes 22 and 12 AM becomes 0; 12 PM stays 12.
    if (EqualsNoCase(designator, L"PM") && hour >= 1 && hour <= 11)
        hour += 12;
    else if (EqualsNoCase(designator, L"AM") && hour == 12)
        hour = 0;
    // Two-digit years count from 2000, so 24 becomes 2024, and only then is the year clamped.
    if (year < 100)
        year += 2000;
    year = Clamp(year, 1970, 2115);
    month = Clamp(month, 1, 12);
    day = Clamp(day, 1, 31);
    // A total may exceed a day or a minute, so it is left unclamped.
    if (!totalHours)
        hour = Clamp(hour, 0, 23);
    minute = Clamp(minute, 0, 59);
    if (!totalSeconds)
        second = Clamp(second, 0, 59);

    if (!totalHours && !totalSeconds) {
        FromCalendar(year, month, day, hour, minute, second, nanoseconds);
        return;
    }
    // A total reads the text as a duration after reference, and the date fields play no part.
    // "26:05" under "[H]:mm" gives (26 × 60 + 5) × 60 = 93,900 s plus reference. With total
    // seconds alone, hour and minute are ignored.
    const int64_t h = totalHours ? hour : 0;
    const int64_t m = totalHours ? minute : 0;
    FromNanoseconds(nanoseconds + ((h * 60 + m) * 60 + second) * kNanosPerSecond + reference);
}
