/*
 * Cuts the text at each '#' and steps two characters past it, then splits each piece at its first
 * '='. For example, "a=1##b=x=y" gives a to 1 and b to x=y. A trailing "##" ends the loop without
 * adding a piece.
 */
#include "exchange/mdfimport/FormatDetails.h"

std::map<std::wstring, std::wstring> ParseFormatDetails(const std::wstring& text)
{
    std::map<std::wstring, std::wstring> pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t hash = text.find(L'#', start);
        const std::size_t end = hash == std::wstring::npos ? text.size() : hash;
        const std::wstring piece = text.substr(start, end - start);
        const std::size_t equals = piece.find(L'=');
        if (equals == std::wstring::npos)
            pairs[L""] = piece;
        else
            pairs[piece.substr(0, equals)] = piece.substr(equals + 1);
        // The separator is "##": the next piece starts after both.
        start = end + 2;
    }
    return pairs;
}
