/*
 * Scans the pattern once, copying plain characters and expanding each percent escape in place; a
 * percent at the very end is copied as it is.
 */
#include "core/MessageInserts.h"

std::wstring FormatMessageInserts(const std::wstring& pattern, const std::vector<std::wstring>& inserts)
{
    std::wstring result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c != L'%' || i + 1 >= pattern.size()) {
            result += c;
            continue;
        }
        const wchar_t next = pattern[i + 1];
        if (next == L'%') {
            result += L'%';
            ++i;
        } else if (next == L'n') {
            result += L'\n';
            ++i;
        } else if (next >= L'1' && next <= L'9') {
            std::size_t end = i + 2;
            std::size_t number = static_cast<std::size_t>(next - L'0');
            // At most two digits are read: "%123" is insert 12 followed by a literal "3".
            if (end < pattern.size() && pattern[end] >= L'0' && pattern[end] <= L'9') {
                number = number * 10 + static_cast<std::size_t>(pattern[end] - L'0');
                ++end;
            }
            if (number <= inserts.size())
                result += inserts[number - 1];
            else
                result.append(pattern, i, end - i);
            i = end - 1;
        } else {
            result += c;
        }
    }
    return result;
}
