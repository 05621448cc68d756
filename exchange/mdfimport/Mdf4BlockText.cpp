/*
 * Turns one block into display text: a TX or MD block gives its bytes up to the first zero byte,
 * decoded from UTF-8, and any other block gives a hex dump of its data section.
 */
#include "exchange/mdfimport/Mdf4BlockText.h"

#include "core/TextHelpers.h"
#include "exchange/mdfimport/Mdf4Result.h"

#include <algorithm>
#include <cstring>

namespace MDF4 {

std::wstring GetBlockText(const CMdf4Block& block)
{
    // A block shorter than its 24-byte header has no data section, so its text is empty.
    if (block.GetSize() < kBlockHeaderSize)
        return {};
    const std::uint8_t* data = GetBlockData(block);
    const std::uint64_t size = GetBlockDataSize(block);
    const std::uint16_t type = GetBlockType(block);
    if (type == BlockType('T', 'X') || type == BlockType('M', 'D')) {
        if (!data)
            return {};
        const void* nul = std::memchr(data, 0, size);
        const std::uint64_t length = nul ? static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
        return Utf8ToWide(std::string(reinterpret_cast<const char*>(data), length));
    }
    static const wchar_t kDigits[] = L"0123456789abcdef";
    const std::uint64_t shown = std::min(size, kMaxDumpBytes);
    std::wstring text;
    text.reserve(shown * 4 + 3);
    for (std::uint64_t i = 0; i < shown; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
        const std::uint64_t position = i + 1;
        // Counting bytes from 1, a line ends after each 32nd byte, three spaces follow each other
        // 8th byte, and one space follows the rest.
        if (position % 32 == 0)
            text += L'\n';
        else if (position % 8 == 0)
            text += L"   ";
        else
            text += L' ';
    }
    if (shown < size)
        text += L"...";
    return text;
}

} // namespace MDF4
