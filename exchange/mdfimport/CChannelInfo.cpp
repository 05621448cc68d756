/*
 * Builds what the decoders need from the channel's CN data section, taking the byte offset from
 * this entry, since array elements share one block and differ only there.
 */
#include "exchange/mdfimport/CChannelInfo.h"

#include "exchange/mdfimport/Mdf4Layout.h"

MDF4::CDecodeEntry CChannelInfo::MakeDecodeEntry() const
{
    MDF4::CDecodeEntry entry;
    const std::uint8_t* cn = MDF4::GetBlockData(*GetBlock());
    entry.byteOffset = m_byteOffset;
    entry.bitOffset = cn[MDF4::cn::kBitOffset];
    entry.bitCount = MDF4::ReadU32(cn + MDF4::cn::kBitCount);
    entry.conversion = m_conversion ? MDF4::GetBlockData(*m_conversion) : nullptr;
    return entry;
}

std::uint32_t CChannelInfo::ReadFlags() const
{
    return MDF4::ReadU32(MDF4::GetBlockData(*GetBlock()) + MDF4::cn::kFlags);
}

std::uint64_t CChannelInfo::GetBytesNeeded() const
{
    const std::uint8_t* cn = MDF4::GetBlockData(*GetBlock());
    const std::uint8_t type = cn[MDF4::cn::kChannelType];
    // Channel types 3 and 6 are taken as reading no record bytes.
    if (type == 3 || type == 6)
        return 0;
    const std::uint64_t bits = std::uint64_t{cn[MDF4::cn::kBitOffset]} + MDF4::ReadU32(cn + MDF4::cn::kBitCount);
    // Bits round up to whole bytes: byte offset 4, bit offset 3, bit count 12 give 15 bits, so 2
    // bytes and 6 in all.
    return std::uint64_t{m_byteOffset} + (bits + 7) / 8;
}
