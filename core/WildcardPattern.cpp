#include "core/WildcardPattern.h"

#include "core/UserLocale.h"

#include <algorithm>
#include <type_traits>

namespace {

// "?" takes both halves of a surrogate pair.
bool IsPairAt(std::wstring_view text, std::size_t pos)
{
    return pos + 1 < text.size() && text[pos] >= 0xD800 && text[pos] <= 0xDBFF && text[pos + 1] >= 0xDC00
        && text[pos + 1] <= 0xDFFF;
}

} // namespace

WildcardPattern::WildcardPattern(const std::wstring& pattern, bool caseSensitive)
    : m_pattern(pattern), m_lower(caseSensitive ? nullptr : &UserLocaleCType())
{
    // Lower-casing keeps every code unit in place, so positions still count
    // in the text as given.
    if (m_lower == nullptr)
        return;
    m_lower->tolower(m_pattern.data(), m_pattern.data() + m_pattern.size());
    for (std::size_t c = 0; c < m_lowerAscii.size(); ++c)
        m_lowerAscii[c] = m_lower->tolower(static_cast<wchar_t>(c));
}

wchar_t WildcardPattern::At(std::wstring_view text, std::size_t pos) const
{
    const wchar_t c = text[pos];
    if (m_lower == nullptr)
        return c;
    const auto unit = static_cast<std::make_unsigned_t<wchar_t>>(c);
    return unit < m_lowerAscii.size() ? m_lowerAscii[unit] : m_lower->tolower(c);
}

// Matches a star-free piece of the pattern at text position pos; on success
// end is the position after it.
bool WildcardPattern::MatchPieceAt(std::wstring_view piece, std::wstring_view text, std::size_t pos,
                                   std::size_t& end) const
{
    for (const wchar_t p : piece) {
        if (pos >= text.size())
            return false;
        if (p == L'?') {
            pos += IsPairAt(text, pos) ? 2 : 1;
            continue;
        }
        if (p != At(text, pos))
            return false;
        ++pos;
    }
    end = pos;
    return true;
}

bool WildcardPattern::Match(std::wstring_view text, std::size_t& start, std::size_t& length) const
{
    if (m_pattern.empty()) {
        start = 0;
        length = 0;
        return true;
    }
    // The pattern is searched as "*pattern*". Every star-delimited piece then
    // floats, so placing each piece at its leftmost fit after the previous one
    // finds the same match as trying every skip of every star, shortest first,
    // in time linear in text length times pattern length.
    const std::wstring_view all(m_pattern);
    std::size_t pos = 0;
    std::size_t firstPiece = std::wstring::npos;
    std::size_t p = 0;
    while (p < all.size()) {
        if (all[p] == L'*') {
            ++p;
            continue;
        }
        const std::size_t pieceEnd = std::min(all.find(L'*', p), all.size());
        const std::wstring_view piece = all.substr(p, pieceEnd - p);
        std::size_t end = 0;
        std::size_t at = pos;
        const wchar_t first = piece.front();
        for (;; ++at) {
            // Most places of a text fail on the piece's first character:
            // those are passed over here, without trying the whole piece.
            if (first != L'?')
                while (at < text.size() && At(text, at) != first)
                    ++at;
            if (at >= text.size())
                return false;
            if (MatchPieceAt(piece, text, at, end))
                break;
        }
        if (firstPiece == std::wstring::npos)
            firstPiece = at;
        pos = end;
        p = pieceEnd;
    }
    const std::size_t trailing = text.size() - pos;
    start = m_pattern.front() == L'*' || firstPiece == std::wstring::npos ? 0 : firstPiece;
    length = text.size() - start - (m_pattern.back() == L'*' ? 0 : trailing);
    return true;
}
