/*
 * Manages one growable byte buffer per block and reads its header fields, links and data section
 * in little-endian order. Each link and data accessor checks the declared link count against the
 * buffer size first, so a damaged count gives null or 0 rather than a read past the end.
 */
#include "exchange/mdfimport/CMdf4Block.h"

#include "exchange/mdfimport/Mdf4Result.h"

#include <cstring>
#include <new>

namespace MDF4 {

namespace {
constexpr std::uint64_t kGrowStep = 1024;
} // namespace

void CMdf4Block::Reserve(std::uint64_t size)
{
    if (size <= m_capacity)
        return;
    // This guard keeps the rounding below from wrapping; size 1500, for example, rounds up to
    // capacity 2048.
    if (size > UINT64_MAX - kGrowStep)
        throw std::bad_alloc();
    const std::uint64_t capacity = (size + kGrowStep - 1) / kGrowStep * kGrowStep;
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[capacity]);
    // The bytes already held are carried over, so growing keeps the block's content; the old
    // buffer is freed when m_data is replaced.
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

void CMdf4Block::Resize(std::uint64_t size)
{
    Reserve(size);
    m_size = size;
}

std::uint8_t* CMdf4Block::Append(std::uint64_t count)
{
    // Checked before adding, so m_size + count cannot wrap.
    if (count > UINT64_MAX - m_size)
        throw std::bad_alloc();
    Reserve(m_size + count);
    std::uint8_t* start = m_data.get() + m_size;
    m_size += count;
    return start;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

double ReadDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = ReadU64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint16_t GetBlockType(const CMdf4Block& block)
{
    // Bytes 2 and 3 of the header hold the two type letters, and bytes 16 to 23 hold the link
    // count.
    return block.GetSize() < kBlockHeaderSize ? 0 : ReadU16(block.GetData() + 2);
}

std::uint64_t GetLinkCount(const CMdf4Block& block)
{
    return block.GetSize() < kBlockHeaderSize ? 0 : ReadU64(block.GetData() + 16);
}

namespace {

// Whether the links fit the block, in arithmetic that cannot wrap.
bool LinksFit(const CMdf4Block& block)
{
    // Dividing the spare bytes by 8 avoids multiplying a large link count: 40 bytes less 24 of
    // header leave room for exactly 2 links.
    return block.GetSize() >= kBlockHeaderSize && GetLinkCount(block) <= (block.GetSize() - kBlockHeaderSize) / 8;
}

} // namespace

const std::uint8_t* GetBlockLinks(const CMdf4Block& block)
{
    if (!LinksFit(block) || GetLinkCount(block) == 0)
        return nullptr;
    return block.GetData() + kBlockHeaderSize;
}

std::uint64_t GetBlockLink(const CMdf4Block& block, std::uint64_t index)
{
    if (!LinksFit(block) || index >= GetLinkCount(block))
        return 0;
    return ReadU64(block.GetData() + kBlockHeaderSize + 8 * index);
}

const std::uint8_t* GetBlockData(const CMdf4Block& block)
{
    return GetBlockDataSize(block) == 0 ? nullptr : block.GetData() + kBlockHeaderSize + 8 * GetLinkCount(block);
}

std::uint64_t GetBlockDataSize(const CMdf4Block& block)
{
    if (!LinksFit(block))
        return 0;
    return block.GetSize() - kBlockHeaderSize - 8 * GetLinkCount(block);
}

} // namespace MDF4
