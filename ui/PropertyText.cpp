/*
 * Text helpers for property items: trimming, recognising editing keys, and converting doubles to
 * and from text under the C locale.
 */
#include "ui/PropertyText.h"

#include <clocale>
#include <cwchar>
#include <cwctype>

std::wstring TrimPropertyText(const std::wstring& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    std::size_t last = text.size();
    // The loop stops at first, so text made only of white space gives an empty string.
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

bool IsPropertyControlChar(UINT ch)
{
    return ch <= 17 || ch == 22 || ch == 24;
}

std::wstring FormatPropertyDouble(const wchar_t* format, double value)
{
    wchar_t buffer[64];
    const int length = std::swprintf(buffer, std::size(buffer), format, value);
    // A negative count, from output that does not fit 64 characters or from a format error, gives
    // an empty string.
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(length));
}

double ParsePropertyDouble(const std::wstring& text)
{
    // Parsing stops at the first unusable character, so "3.5kg" gives 3.5.
    return std::wcstod(text.c_str(), nullptr);
}

std::wstring GetUserListSeparator()
{
    const char* decimal = std::localeconv()->decimal_point;
    return (decimal != nullptr && decimal[0] == ',') ? L";" : L",";
}
