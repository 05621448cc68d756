#include "core/Windows1252.h"

#include <array>

namespace windows1252 {
namespace {

// Bytes 0x80..0x9F; every other byte is the code point of the same value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Combining accents and the letters they compose into within the code page:
// bases[i] + mark gives composed[i].
struct Composition
{
    wchar_t mark;
    const wchar_t* bases;
    const wchar_t* composed;
};

constexpr Composition kCompositions[] = {
    {0x0300, L"AEIOUaeiou", L"\u00C0\u00C8\u00CC\u00D2\u00D9\u00E0\u00E8\u00EC\u00F2\u00F9"},
    {0x0301, L"AEIOUYaeiouy", L"\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD"},
    {0x0302, L"AEIOUaeiou", L"\u00C2\u00CA\u00CE\u00D4\u00DB\u00E2\u00EA\u00EE\u00F4\u00FB"},
    {0x0303, L"ANOano", L"\u00C3\u00D1\u00D5\u00E3\u00F1\u00F5"},
    {0x0308, L"AEIOUYaeiouy", L"\u00C4\u00CB\u00CF\u00D6\u00DC\u0178\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF"},
    {0x030A, L"Aa", L"\u00C5\u00E5"},
    {0x030C, L"SZsz", L"\u0160\u017D\u0161\u017E"},
    {0x0327, L"Cc", L"\u00C7\u00E7"},
};

// The composed letter of base + mark, or 0 when the code page has none.
wchar_t Compose(wchar_t base, wchar_t mark)
{
    for (const Composition& c : kCompositions) {
        if (c.mark != mark)
            continue;
        for (size_t i = 0; c.bases[i] != 0; ++i)
            if (c.bases[i] == base)
                return c.composed[i];
    }
    return 0;
}

// The byte of a character, or -1 when the code page lacks it.
int ToByte(wchar_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (size_t i = 0; i < kHighTable.size(); ++i)
        if (static_cast<wchar_t>(kHighTable[i]) == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

std::wstring Decode(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += static_cast<wchar_t>(b >= 0x80 && b <= 0x9F ? kHighTable[b - 0x80] : b);
    }
    return out;
}

std::string Encode(std::wstring_view text, char defaultChar)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (i + 1 < text.size()) {
            if (const wchar_t composed = Compose(c, text[i + 1]); composed != 0) {
                c = composed;
                ++i;
            }
        }
        const int b = ToByte(c);
        out += b < 0 ? defaultChar : static_cast<char>(b);
    }
    return out;
}

} // namespace windows1252
