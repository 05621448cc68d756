/*
 * Wraps the C library's reentrant conversions and mktime in a range check, so every time answered
 * lies between 0 and kMaxTime. Also rewrites the program's format codes into the form wcsftime
 * expects before formatting into a fixed buffer.
 */
#include "core/LocalTime.h"

#include <cwchar>
#include <stdexcept>

namespace localtime64 {

namespace {

bool InRange(time_t t)
{
    return t >= 0 && t <= kMaxTime;
}

bool Convert(time_t t, tm& out, tm* (*convert)(const time_t*, tm*))
{
    // Zeroed both before and after, so a failure always leaves tm all zero, whatever the converter
    // wrote.
    out = tm{};
    if (!InRange(t) || convert(&t, &out) == nullptr) {
        out = tm{};
        return false;
    }
    return true;
}

} // namespace

bool ToLocal(time_t t, tm& out)
{
    return Convert(t, out, localtime_r);
}

bool ToUtc(time_t t, tm& out)
{
    return Convert(t, out, gmtime_r);
}

time_t MakeLocal(tm& fields)
{
    const time_t t = mktime(&fields);
    // mktime's own -1 failure also ends here, because InRange rejects negative values.
    return InRange(t) ? t : -1;
}

std::wstring FormatTime(const std::wstring& format, const tm& time)
{
    // Codes the original platform formats; glibc would copy unknown ones.
    static const std::wstring valid = L"aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
    static const std::wstring numeric = L"dHIjmMSUwWyYeCgGuV";
    std::wstring translated;
    translated.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        translated.push_back(format[i]);
        if (format[i] != L'%')
            continue;
        size_t k = i + 1;
        const bool hash = k < format.size() && format[k] == L'#';
        if (hash)
            ++k;
        if (k < format.size() && (format[k] == L'E' || format[k] == L'O'))
            ++k;
        if (k >= format.size() || valid.find(format[k]) == std::wstring::npos)
            throw std::invalid_argument("invalid time format code");
        // The "-" flag drops padding: "%#d" becomes "%-d", so day 5 shows as "5" instead of "05".
        if (hash && numeric.find(format[k]) != std::wstring::npos)
            translated.push_back(L'-');
        // Copies the E/O modifier and the code but skips the "#". For "%#d", i = 0 and k = 2, so
        // one character is copied from index 2. A "#" before a non-numeric code is simply dropped.
        translated.append(format, hash ? i + 2 : i + 1, k - i - (hash ? 1 : 0));
        i = k;
    }
    wchar_t buffer[128];
    const size_t n = std::wcsftime(buffer, 128, translated.c_str(), &time);
    return std::wstring(buffer, n);
}

} // namespace localtime64
