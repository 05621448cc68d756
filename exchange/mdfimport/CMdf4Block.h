#pragma once
// One MDF4 block in memory with its file layout: the 24-byte header
// ("##" + two letters, reserved, length, link count), the links, then the
// data section. The buffer grows in steps of 1024 bytes and never shrinks,
// so one block object is reused from block to block.

#include <cstdint>
#include <memory>

namespace MDF4 {

class CMdf4Block {
public:
    CMdf4Block() = default;
    CMdf4Block(const CMdf4Block&) = delete;
    CMdf4Block& operator=(const CMdf4Block&) = delete;
    CMdf4Block(CMdf4Block&&) noexcept = default;
    CMdf4Block& operator=(CMdf4Block&&) noexcept = default;

    // Either may throw std::bad_alloc.
    void Resize(std::uint64_t size);
    // Grows the size by count and answers the start of the new bytes.
    std::uint8_t* Append(std::uint64_t count);

    std::uint8_t* GetData() { return m_data.get(); }
    const std::uint8_t* GetData() const { return m_data.get(); }
    std::uint64_t GetSize() const { return m_size; }
    std::uint64_t GetCapacity() const { return m_capacity; }

private:
    void Reserve(std::uint64_t size);

    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint64_t m_size = 0;
    std::uint64_t m_capacity = 0;
};

// The two letters after "##" in file order ('T','X' gives 0x5854); 0 for a
// block shorter than its header.
std::uint16_t GetBlockType(const CMdf4Block& block);
constexpr std::uint16_t BlockType(char first, char second)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(first) | static_cast<std::uint8_t>(second) << 8);
}
std::uint64_t GetLinkCount(const CMdf4Block& block);
// The first link, or null when there is none.
const std::uint8_t* GetBlockLinks(const CMdf4Block& block);
// Link index, or 0 (absent) when the block has fewer links or they do not fit.
std::uint64_t GetBlockLink(const CMdf4Block& block, std::uint64_t index);
// The data section behind the links, or null when it is empty or the links
// do not fit the block.
const std::uint8_t* GetBlockData(const CMdf4Block& block);
std::uint64_t GetBlockDataSize(const CMdf4Block& block);

// Little-endian fields read from unaligned bytes.
std::uint16_t ReadU16(const std::uint8_t* p);
std::uint32_t ReadU32(const std::uint8_t* p);
std::uint64_t ReadU64(const std::uint8_t* p);
double ReadDouble(const std::uint8_t* p);

} // namespace MDF4
