/*
 * Implements the shared text helpers: UTF-8 conversions through the codec's replacing mode, field
 * splitting of a text that TextOrId resolves, display tweaks, a weighted edit distance and
 * case-insensitive comparison. LoadStringField reaches the string table through ExtractSubString,
 * and WildcardMatch hands its work to WildcardPattern.
 */
#include "core/TextHelpers.h"

#include "core/ResourceString.h"
#include "core/TextCodec.h"
#include "core/WildcardPattern.h"

#include <algorithm>
#include <cwctype>

namespace {

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::wstring Trimmed(const std::wstring& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool IsSurrogatePairAt(const std::wstring& text, std::size_t pos)
{
    return pos + 1 < text.size() && IsHighSurrogate(static_cast<std::uint32_t>(text[pos]))
        && IsLowSurrogate(static_cast<std::uint32_t>(text[pos + 1]));
}

std::wstring Utf8ToWide(const char* text)
{
    std::wstring out;
    // A null pointer gives the empty text. The pointer is measured up to its first zero byte,
    // which is why the std::string overload also ends there.
    if (text)
        textcodec::DecodeUtf8(text, out, true);
    return out;
}

std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.c_str()); }

std::string WideToUtf8(const wchar_t* text)
{
    return text ? textcodec::EncodeUtf8(text, true) : std::string();
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

std::wstring ExtractSubString(const TextOrId& text, int index, std::vector<std::wstring>* fields,
                              wchar_t delimiter, bool trim)
{
    // Once a caller's list has been filled, later calls index it directly, and an index past its
    // end answers empty.
    if (fields && !fields->empty() && index >= 0)
        return static_cast<std::size_t>(index) < fields->size() ? (*fields)[static_cast<std::size_t>(index)]
                                                                : std::wstring();

    const std::wstring whole = text.Resolve();
    std::wstring result;
    std::size_t begin = 0;
    // Each pass takes the piece from begin up to the next delimiter or the text's end. Without a
    // list the loop stops at field index; with a list it runs over every field. Example: "a, b,c"
    // split at ',' with trim, index 1 and an empty list fills {"a","b","c"} and answers "b".
    for (int field = 0;; ++field) {
        const std::size_t end = std::min(whole.find(delimiter, begin), whole.size());
        if (fields || field == index) {
            std::wstring piece = whole.substr(begin, end - begin);
            if (trim)
                piece = Trimmed(piece);
            if (field == index)
                result = piece;
            if (fields)
                fields->push_back(std::move(piece));
            else
                break;
        }
        if (end == whole.size() || (!fields && field >= index))
            break;
        begin = end + 1;
    }
    return result;
}

std::wstring LoadStringField(UINT id, int index)
{
    return ExtractSubString(TextOrId(id), index, nullptr, L',', true);
}

void ShowControlCharacters(std::wstring& text)
{
    for (wchar_t& c : text) {
        if (c == L'\t')
            c = 0x2192;
        else if (c == L'\n')
            c = 0x21B2;
    }
}

void GroupDigits(std::wstring& text)
{
    // Inserting from the right keeps the earlier positions valid. Example: 1234567 has size 7, so
    // blanks go in at 4 and then at 1. With three characters or fewer, p starts at 0 or below and
    // nothing changes.
    for (std::ptrdiff_t p = static_cast<std::ptrdiff_t>(text.size()) - 3; p > 0; p -= 3)
        text.insert(static_cast<std::size_t>(p), 1, L' ');
}

unsigned WeightedEditDistance(const std::wstring& a, const std::wstring& b, bool evenCosts)
{
    constexpr unsigned kReplace = 20;
    const unsigned deletion = evenCosts ? 2 : 20;
    const unsigned insertion = evenCosts ? 2 : 1;

    // A shared prefix and suffix cost nothing, so they are cut off first and the table only covers
    // the differing middle. The suffix loop stops before it could reach into the prefix.
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const std::wstring_view ra = std::wstring_view(a).substr(prefix, a.size() - prefix - suffix);
    const std::wstring_view rb = std::wstring_view(b).substr(prefix, b.size() - prefix - suffix);
    if (ra.empty())
        return insertion * static_cast<unsigned>(rb.size());
    if (rb.empty())
        return deletion * static_cast<unsigned>(ra.size());

    // Two rows of the (|A|+1) x (|B|+1) table are enough for its last cell.
    std::vector<unsigned> previous(rb.size() + 1);
    std::vector<unsigned> current(rb.size() + 1);
    for (std::size_t j = 0; j <= rb.size(); ++j)
        previous[j] = static_cast<unsigned>(j) * insertion;
    for (std::size_t i = 1; i <= ra.size(); ++i) {
        current[0] = static_cast<unsigned>(i) * deletion;
        for (std::size_t j = 1; j <= rb.size(); ++j) {
            // Each cell takes the cheapest of inserting b's character, deleting a's, or replacing,
            // which is free on a match. Example with default costs: "x" to "y" gives min(20+1,
            // 1+20, 0+20) = 20, one replacement.
            const unsigned replace = previous[j - 1] + (ra[i - 1] == rb[j - 1] ? 0 : kReplace);
            current[j] = std::min({current[j - 1] + insertion, previous[j] + deletion, replace});
        }
        std::swap(previous, current);
    }
    return previous[rb.size()];
}

bool WildcardMatch(const std::wstring& pattern, const std::wstring& text, bool caseSensitive,
                   std::size_t& start, std::size_t& length)
{
    return WildcardPattern(pattern, caseSensitive).Match(text, start, length);
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    // The lengths must match first; then each pair of characters is compared after towlower in the
    // current C locale.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}
