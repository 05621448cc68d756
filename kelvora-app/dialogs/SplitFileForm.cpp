/*
 * Converts between a file-split record and the text that the split dialog's controls hold. From
 * formats the numbers as decimal text and the alignment time as a local date and time.
 * ApplySplitFileForm parses and checks a copy of the record field by field. On the first failure
 * it returns the control to focus and a resource message; the caller's record is assigned only
 * after every check passes.
 */
#include "kelvora-app/dialogs/SplitFileForm.h"

#include "core/HResultException.h"
#include "platform/Resources.h"

#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT IDS_RING_TOO_SHORT = 480;
constexpr UINT IDS_BAD_DATE_TIME = 481;
constexpr UINT IDS_NOT_A_NUMBER = 61719;
constexpr UINT IDS_OUT_OF_RANGE = 61714;
// These ids equal the dialog's control ids, so a failed check can name the field to focus.
constexpr UINT IdFileSize = 1233;
constexpr UINT IdTimeValue = 1236;
constexpr UINT IdDate = 1240;
constexpr UINT IdRingDays = 1243;

// Digits only, optionally surrounded by blanks, and within 32 bits.
bool ParseUnsigned(const std::wstring& text, std::uint32_t& value)
{
    // Example: " 42 " gives 42, while "4 2", "" and "-1" fail. The 64-bit sum is checked after
    // each digit, so 4294967296 fails before anything can wrap.
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    std::uint64_t number = 0;
    const std::size_t first = i;
    for (; i < text.size() && std::iswdigit(text[i]); ++i) {
        number = number * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        if (number > 0xFFFFFFFFu)
            return false;
    }
    const bool digits = i > first;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (!digits || i != text.size())
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// Fills the %1 and %2 of the range message with the bounds; a placeholder absent from the text is
// skipped.
std::wstring RangeMessage(int low, int high)
{
    std::wstring text = plat::LoadString(IDS_OUT_OF_RANGE);
    if (const std::size_t at = text.find(L"%1"); at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(low));
    if (const std::size_t at = text.find(L"%2"); at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(high));
    return text;
}

// The field's number within the bounds, or the check that fails.
bool CheckNumber(const std::wstring& text, std::uint32_t low, std::uint32_t high, UINT id, std::uint32_t& value,
                 SplitFileCheck& check)
{
    // The value may already be written when the range check fails; the caller's copy is then
    // discarded.
    if (!ParseUnsigned(text, value)) {
        check = {false, id, plat::LoadString(IDS_NOT_A_NUMBER)};
        return false;
    }
    if (value < low || value > high) {
        check = {false, id, RangeMessage(static_cast<int>(low), static_cast<int>(high))};
        return false;
    }
    return true;
}

// Any character after the last number makes swscanf fill rest and return 4, so trailing text is
// rejected. Field ranges are checked here; other impossible dates depend on FromCalendar, whose
// exception counts as a failure.
bool ParseAlignTime(const std::wstring& date, const std::wstring& time, TimeStamp& stamp)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    wchar_t rest = 0;
    if (std::swscanf(date.c_str(), L"%d-%d-%d %lc", &year, &month, &day, &rest) != 3 ||
        std::swscanf(time.c_str(), L"%d:%d:%d %lc", &hour, &minute, &second, &rest) != 3)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return false;
    try {
        stamp.FromCalendar(year, month, day, hour, minute, second, 0);
    } catch (const CHResultException&) {
        return false;
    }
    return true;
}

// Converts the stamp's seconds to local calendar fields and formats them into a fixed buffer of 32
// wide characters.
std::wstring FormatLocal(const TimeStamp& stamp, const wchar_t* format)
{
    const std::time_t seconds = stamp.GetSeconds();
    std::tm local{};
    localtime_r(&seconds, &local);
    wchar_t text[32] = {};
    std::wcsftime(text, std::size(text), format, &local);
    return text;
}

} // namespace

SplitFileForm SplitFileForm::From(const CFileSplitSettings& settings)
{
    SplitFileForm form;
    form.mode = settings.splitMode;
    form.fileSize = std::to_wstring(settings.splitFileSize);
    form.timeValue = std::to_wstring(settings.splitTimeValue);
    // A unit outside 0 to 2 shows as no selection, and ApplySplitFileForm then keeps the record's
    // unit.
    form.unit = settings.splitTimeUnit >= 0 && settings.splitTimeUnit <= 2 ? settings.splitTimeUnit : -1;
    form.align = settings.align != 0;
    form.date = FormatLocal(settings.alignTime, L"%Y-%m-%d");
    form.time = FormatLocal(settings.alignTime, L"%H:%M:%S");
    form.ringBuffer = settings.ringBuffer != 0;
    form.ringDays = std::to_wstring(settings.ringBufDays);
    return form;
}

SplitFileCheck ApplySplitFileForm(const SplitFileForm& form, CFileSplitSettings& settings)
{
    // The checks work on a copy, so any early return leaves the caller's record untouched.
    CFileSplitSettings result = settings;
    SplitFileCheck check;
    result.splitMode = form.mode;
    if (form.mode == CFileSplitSettings::BySize &&
        !CheckNumber(form.fileSize, 1, 1000, IdFileSize, result.splitFileSize, check))
        return check;
    if (form.mode == CFileSplitSettings::ByTime &&
        !CheckNumber(form.timeValue, 1, 100, IdTimeValue, result.splitTimeValue, check))
        return check;
    // If this text does not parse, the copy keeps the record's previous value.
    if (form.mode != CFileSplitSettings::ByTime)
        ParseUnsigned(form.timeValue, result.splitTimeValue);  // the period test uses it whatever the mode
    if (form.unit >= 0)
        result.splitTimeUnit = form.unit;
    result.align = form.align ? 1 : 0;
    if (!ParseAlignTime(form.date, form.time, result.alignTime))
        return {false, IdDate, plat::LoadString(IDS_BAD_DATE_TIME)};
    result.ringBuffer = form.ringBuffer ? 1 : 0;
    if (form.ringBuffer) {
        if (!CheckNumber(form.ringDays, 1, 100, IdRingDays, result.ringBufDays, check))
            return check;
        // The ring buffer must span more than one split period: with 2 days, a period of exactly
        // two days is already rejected.
        if (result.GetPeriod() >= static_cast<std::int64_t>(result.ringBufDays) * CFileSplitSettings::DayNanoseconds)
            return {false, IdRingDays, plat::LoadString(IDS_RING_TOO_SHORT)};
    }
    settings = result;
    return check;
}
