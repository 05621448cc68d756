/*
 * Reads number texts of XML records without ever failing. The integer reader saturates at the
 * 64-bit limits. The real-number reader rewrites the text for the current C locale before handing
 * it to atof.
 */
#include "core/XmlNumbers.h"

#include <bit>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

int64_t ParseXmlInt64(std::string_view text)
{
    size_t pos = 0;
    // Skips space and tab through carriage return, the C locale's white space.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    // Accumulate as a negative number so that INT64_MIN is reachable.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        const int digit = text[pos] - '0';
        // This is the overflow test for value * 10 - digit < kMin, with the division truncating
        // toward zero. For "-9223372036854775808", value is -922337203685477580 before the last
        // digit 8, (kMin + 8) / 10 equals it, and kMin is reached exactly; a last digit 9 gives
        // -922337203685477579, so it saturates.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<int64_t>::max();
    if (negative)
        return value;
    // Only an unsigned "9223372036854775808" lands on kMin, and it is one past the maximum.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

double ParseXmlDouble(std::string_view text)
{
    // Both separators are rewritten to this, because atof reads only the locale's own decimal
    // point.
    const char point = *std::localeconv()->decimal_point;
    std::string copy(text);
    for (char& c : copy) {
        if (c == ',' || c == '.')
            c = point;
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // Matched after lower-casing, so any capitalisation counts.
    if (copy.find("nan") != std::string::npos)
        return std::bit_cast<double>(uint64_t{0x7FF8000000000000});
    if (copy.find("inf") != std::string::npos)
        return copy.find('-') != std::string::npos ? -std::numeric_limits<double>::infinity()
                                                   : std::numeric_limits<double>::infinity();
    // Gives 0 when no number can be read.
    return std::atof(copy.c_str());
}
