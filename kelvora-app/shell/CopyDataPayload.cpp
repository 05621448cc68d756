/*
 * Turns a path into a byte payload of little-endian UTF-16 units ending in a zero unit, and back.
 */
#include "kelvora-app/shell/CopyDataPayload.h"

#include "core/TextCodec.h"

bool ParseCopyDataPath(const void* data, DWORD size, std::wstring& path)
{
    if (data == nullptr || size < 2 || size % 2 != 0)
        return false;
    const auto* bytes = static_cast<const BYTE*>(data);
    std::u16string units;
    for (DWORD i = 0; i < size; i += 2) {
        char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        // Units after the first zero are ignored: the bytes 'A', 0, 0, 0 give the path "A".
        if (unit == 0) {
            path = textcodec::DecodeUtf16(units);
            return true;
        }
        units.push_back(unit);
    }
    // No zero unit within size: refused, and path is left unchanged.
    return false;
}

std::vector<BYTE> MakeCopyDataPath(const std::wstring& path)
{
    std::vector<BYTE> payload;
    for (char16_t unit : textcodec::EncodeUtf16(path) + u'\0') {
        payload.push_back(BYTE(unit & 0xFF));
        payload.push_back(BYTE(unit >> 8));
    }
    return payload;
}
