/*
 * Turns a path into little-endian UTF-16 bytes ending in a zero unit, and turns such a payload
 * back into a path. Encoding splits code points above 0xFFFF into surrogate pairs. Decoding
 * collects units up to the zero and joins pairs in FromUtf16.
 */
#include "kelvora-app/CopyDataPayload.h"


namespace {

// UTF-16 units to the program's wide text, surrogate pairs joined.
std::wstring FromUtf16(const std::vector<char16_t>& units)
{
    std::wstring text;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is kept as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            ++i;
        }
        text += wchar_t(unit);
    }
    return text;
}

} // namespace

bool ParseCopyDataPath(const void* data, DWORD size, std::wstring& path)
{
    // Fewer than two bytes, or an odd count, cannot hold whole units.
    if (data == nullptr || size < 2 || size % 2 != 0)
        return false;
    const auto* bytes = static_cast<const BYTE*>(data);
    std::vector<char16_t> units;
    for (DWORD i = 0; i < size; i += 2) {
        char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        // The path is what comes before the first zero unit. A payload without one is refused.
        if (unit == 0) {
            path = FromUtf16(units);
            return true;
        }
        units.push_back(unit);
    }
    return false;
}

std::vector<BYTE> MakeCopyDataPath(const std::wstring& path)
{
    std::vector<BYTE> payload;
    auto put = [&payload](char32_t unit) {
        payload.push_back(BYTE(unit & 0xFF));
        payload.push_back(BYTE(unit >> 8));
    };
    for (wchar_t c : path) {
        char32_t code = char32_t(c);
        // Only reachable where wchar_t is wider than 16 bits.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    put(0);
    return payload;
}
