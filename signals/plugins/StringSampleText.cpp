/*
 * Turns raw sample bytes into display text. The two formatters show one character or its hex code
 * in parentheses, and the three decoders read STR8, STR16 or STR32 payloads. IsPrintableUnit and
 * IsWhiteSpaceUnit pick which 16-bit units show as themselves.
 */
#include "signals/plugins/StringSampleText.h"

#include "core/TextCodec.h"
#include "core/Windows1252.h"

#include <cstdio>
#include <cstring>

namespace plugins {

namespace {

// Stands in for STR32 units that are no code point.
constexpr wchar_t kReplacement = 0xFFFD;

// The digits are zero-padded upper-case hex, so 0x41 with 2 digits gives "(41)" and 0x9 with 4
// digits gives "(0009)"; 16 wide characters hold any 32-bit value.
std::wstring HexInParentheses(unsigned value, int digits)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"(%0*X)", digits, value);
    return text;
}

} // namespace

bool IsPrintableUnit(std::uint16_t unit)
{
    // The C0 controls, DEL and the C1 controls 0x80 to 0x9F.
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
        return false;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return false;
    return unit != 0xFFFE && unit != 0xFFFF;
}

bool IsWhiteSpaceUnit(std::uint16_t unit)
{
    switch (unit) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x0085: case 0x1680: case 0x2028: case 0x2029: case 0x205F: case 0x3000:
        return true;
    default:
        // The typographic spaces, the non-breaking figure space excepted.
        return unit >= 0x2000 && unit <= 0x200A && unit != 0x2007;
    }
}

std::wstring FormatCharSample(std::uint8_t byte, bool showCharacters)
{
    // Bytes from 0x80 on are never shown as characters: their meaning
    // depends on a code page the trace does not name.
    if (showCharacters && byte > 0x20 && byte < 0x7F)
        return std::wstring(1, static_cast<wchar_t>(byte));
    // Space (0x20) lands here too, so a blank is shown as "(20)" and not as an empty-looking cell.
    return HexInParentheses(byte, 2);
}

std::wstring FormatWcharSample(std::uint16_t unit, bool showCharacters)
{
    // Blanks are shown as codes so that they stay visible in a sample cell.
    if (showCharacters && IsPrintableUnit(unit) && !IsWhiteSpaceUnit(unit))
        return std::wstring(1, static_cast<wchar_t>(unit));
    return HexInParentheses(unit, 4);
}

std::wstring DecodeStr8Sample(std::string_view bytes, bool utf8)
{
    // Empty input returns at once, before either decoder runs.
    if (bytes.empty())
        return {};
    if (!utf8)
        return windows1252::Decode(bytes);
    std::wstring text;
    textcodec::DecodeUtf8(bytes, text, true);
    return text;
}

std::wstring DecodeStr16Sample(std::string_view bytes)
{
    // An odd trailing byte is dropped, so 5 bytes give 2 units. Copying with memcpy needs no
    // alignment of the source, and the units keep the machine's byte order.
    std::u16string units(bytes.size() / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return textcodec::DecodeUtf16(units);
}

std::wstring DecodeStr32Sample(std::string_view bytes)
{
    // Bytes beyond the last whole 4-byte unit are ignored.
    const std::size_t count = bytes.size() / 4;
    std::wstring text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t unit = 0;
        std::memcpy(&unit, bytes.data() + 4 * i, 4);
        // For example 0x41 stays 'A', and 0xD800 or 0x110000 becomes U+FFFD.
        const bool character = unit < 0xD800 || (unit > 0xDFFF && unit <= 0x10FFFF);
        text.push_back(character ? static_cast<wchar_t>(unit) : kReplacement);
    }
    return text;
}

} // namespace plugins
