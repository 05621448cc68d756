#pragma once
// A search pattern ("?" one character, "*" any run) prepared once and tried
// on many texts, as a filter over thousands of names does: without case the
// pattern is lowered once and each text's characters only as they are
// compared, so no text is copied.

#include <array>
#include <cstddef>
#include <locale>
#include <string>
#include <string_view>

class WildcardPattern {
public:
    WildcardPattern(const std::wstring& pattern, bool caseSensitive);

    bool IsEmpty() const { return m_pattern.empty(); }
    // The pattern anywhere in text: leftmost start, inner stars as short as
    // possible. start and length count code units and are written only on a
    // match; an empty pattern matches with both 0.
    bool Match(std::wstring_view text, std::size_t& start, std::size_t& length) const;

private:
    wchar_t At(std::wstring_view text, std::size_t pos) const;
    bool MatchPieceAt(std::wstring_view piece, std::wstring_view text, std::size_t pos, std::size_t& end) const;

    std::wstring m_pattern;
    // Null when case counts.
    const std::ctype<wchar_t>* m_lower = nullptr;
    // The locale's lower case of the first 128 code units, looked up once:
    // names are mostly of them, and asking the locale costs per character.
    std::array<wchar_t, 128> m_lowerAscii{};
};
