/*
 * Presents the data blocks of one data group as a single byte stream read through Read. Open or
 * Attach hands the first block to Start. Start either takes it as the only data block, or keeps it
 * as the current DL/LD list (after following an HL to its first list) and sets up an empty raw
 * buffer. NextBlock then walks the list's data links and reads each next list into the same list
 * buffer, while MakeReadable or Inflate point m_data and m_size at the current block's bytes.
 * m_listOffsets keeps every list offset read, so a loop of links ends in FormatError.
 */
#include "exchange/mdfimport/Mdf4DataStream.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace MDF4 {

namespace {

constexpr std::uint16_t kDT = BlockType('D', 'T');
constexpr std::uint16_t kDV = BlockType('D', 'V');
constexpr std::uint16_t kDI = BlockType('D', 'I');
constexpr std::uint16_t kDZ = BlockType('D', 'Z');
constexpr std::uint16_t kDL = BlockType('D', 'L');
constexpr std::uint16_t kLD = BlockType('L', 'D');
constexpr std::uint16_t kHL = BlockType('H', 'L');
// The top bit of an LD's first 32-bit data field marks a list whose invalidation links follow its
// data links.
constexpr std::uint32_t kLdInvalidationFlag = 0x80000000u;
// A DZ data section holds the original block type at byte 0, the zip type at 2, a parameter at 4,
// the inflated length at 8 and the compressed length at 16, with the compressed bytes after these
// 24 bytes.
constexpr std::uint64_t kDzHeaderSize = 24;

std::uint32_t ListCount(const CMdf4Block& list)
{
    // The entry count sits at byte 4 of a list's data section; callers check the data is at least
    // 8 bytes first.
    return ReadU32(GetBlockData(list) + 4);
}

bool IsInvalidationList(const CMdf4Block& list)
{
    return GetBlockType(list) == kLD && (ReadU32(GetBlockData(list)) & kLdInvalidationFlag) != 0;
}

bool IsValidList(const CMdf4Block& block)
{
    const std::uint16_t type = GetBlockType(block);
    if ((type != kDL && type != kLD) || GetBlockDataSize(block) < 8)
        return false;
    const std::uint64_t count = ListCount(block);
    const std::uint64_t links = GetLinkCount(block);
    // Link 0 is the next list, followed by one data link per entry, and an invalidation LD adds as
    // many invalidation links again: a count of 3 needs 4 links, or 7 for such an LD.
    return links >= (type == kLD && IsInvalidationList(block) ? 2 * count + 1 : count + 1);
}

} // namespace

bool Mdf4DataStream::IsDataBlockOfKind(const CMdf4Block& block) const
{
    std::uint16_t type = GetBlockType(block);
    if (type == kDZ) {
        const std::uint64_t size = GetBlockDataSize(block);
        // A DZ must hold exactly its compressed length after the 24-byte header; its kind is then
        // judged by the original type it stores.
        if (size < kDzHeaderSize || ReadU64(GetBlockData(block) + 16) != size - kDzHeaderSize)
            return false;
        type = ReadU16(GetBlockData(block));
    }
    // Invalidation mode accepts only DI blocks; data mode accepts only DT and DV blocks.
    return m_invalidation ? type == kDI : (type == kDT || type == kDV);
}

void Mdf4DataStream::Reset()
{
    m_list = nullptr;
    m_raw = nullptr;
    m_ownedList.reset();
    m_ownedRaw.reset();
    m_data = nullptr;
    m_position = 0;
    m_size = 0;
    m_nextIndex = 0;
    m_invalidation = false;
    m_listOffsets.clear();
}

Result Mdf4DataStream::Open(std::uint64_t offset, int mode)
{
    Reset();
    auto block = std::make_unique<CMdf4Block>();
    const Result read = m_file.ReadBlock(offset, *block);
    if (read != Ok)
        return read;
    // The first offset is recorded, so that an HL or list linking back to it is refused as a loop.
    m_listOffsets.push_back(offset);
    const Result result = Start(block.get(), mode);
    // The block read here belongs to the stream in whichever role it took.
    if (m_list == block.get())
        m_ownedList = std::move(block);
    else if (m_raw == block.get())
        m_ownedRaw = std::move(block);
    return result;
}

Result Mdf4DataStream::Attach(CMdf4Block* block, int mode)
{
    Reset();
    return Start(block, mode);
}

Result Mdf4DataStream::Start(CMdf4Block* block, int mode)
{
    m_invalidation = mode == kInvalidationMode;
    if (!block)
        return NothingToDo;
    // The single-block test runs in data mode, so a lone DT, DV or DZ asked for invalidation
    // answers NoInvalidation. A lone DI fails the test in either mode and ends as
    // UnsupportedBlock.
    const bool invalidation = m_invalidation;
    m_invalidation = false;
    const bool plainData = IsDataBlockOfKind(*block);
    m_invalidation = invalidation;
    if (plainData) {
        if (m_invalidation)
            return NoInvalidation;
        m_raw = block;
        return MakeReadable(*block);
    }
    if (GetBlockType(*block) == kHL) {
        if (GetBlockDataSize(*block) < 4 || GetLinkCount(*block) == 0)
            return FormatError;
        // Only bit 0 of the HL flags is understood; any other set bit makes the block unsupported.
        if ((ReadU16(GetBlockData(*block)) & ~1u) != 0)
            return UnsupportedBlock;
        const std::uint64_t first = GetBlockLink(*block, 0);
        if (first == 0)
            return FormatError;
        if (std::find(m_listOffsets.begin(), m_listOffsets.end(), first) != m_listOffsets.end())
            return FormatError;
        m_listOffsets.push_back(first);
        // The first list is read into the HL's own buffer, which from here on serves as the list
        // buffer.
        const Result read = m_file.ReadBlock(first, *block);
        if (read != Ok)
            return read;
    }
    const std::uint16_t type = GetBlockType(*block);
    if (type != kDL && type != kLD)
        return UnsupportedBlock;
    if (!IsValidList(*block))
        return FormatError;
    // On a NoInvalidation return, m_raw stays null, so Read then answers NothingToDo.
    m_list = block;
    if (m_invalidation && !IsInvalidationList(*block))
        return NoInvalidation;
    // The new raw buffer is empty, and m_position equals m_size (both 0), so the first Read calls
    // NextBlock.
    m_ownedRaw = std::make_unique<CMdf4Block>();
    m_raw = m_ownedRaw.get();
    return Ok;
}

Result Mdf4DataStream::ReadList(std::uint64_t offset)
{
    if (std::find(m_listOffsets.begin(), m_listOffsets.end(), offset) != m_listOffsets.end())
        return FormatError;
    m_listOffsets.push_back(offset);
    const Result read = m_file.ReadBlock(offset, *m_list);
    if (read != Ok)
        return read;
    return IsValidList(*m_list) ? Ok : FormatError;
}

Result Mdf4DataStream::NextBlock()
{
    // A used-up list is left for the one at link 0, and empty lists are skipped by the loop. A
    // zero link ends the stream by clearing m_list, after which Read answers what it has gathered.
    while (m_nextIndex >= ListCount(*m_list)) {
        const std::uint64_t next = GetBlockLink(*m_list, 0);
        if (next == 0) {
            m_list = nullptr;
            return Ok;
        }
        const Result read = ReadList(next);
        if (read != Ok)
            return read;
        m_nextIndex = 0;
    }
    // Data links start at link 1, and invalidation links come after the count data links: entry 0
    // of a list with 3 entries uses link 4.
    std::uint64_t link = 1 + static_cast<std::uint64_t>(m_nextIndex);
    if (m_invalidation) {
        // Each list in the chain is checked, because a later LD may lack the invalidation flag.
        if (!IsInvalidationList(*m_list))
            return NoInvalidation;
        link += ListCount(*m_list);
    }
    const Result read = m_file.ReadBlock(GetBlockLink(*m_list, link), *m_raw);
    if (read != Ok)
        return read;
    ++m_nextIndex;
    if (!IsDataBlockOfKind(*m_raw))
        return FormatError;
    return MakeReadable(*m_raw);
}

Result Mdf4DataStream::MakeReadable(const CMdf4Block& raw)
{
    m_position = 0;
    m_size = 0;
    m_data = nullptr;
    if (GetBlockType(raw) != kDZ) {
        m_data = GetBlockData(raw);
        m_size = GetBlockDataSize(raw);
        return Ok;
    }
    return Inflate(raw);
}

Result Mdf4DataStream::Inflate(const CMdf4Block& raw)
{
    const std::uint8_t* dz = GetBlockData(raw);
    const std::uint8_t zipType = dz[2];
    const std::uint32_t parameter = ReadU32(dz + 4);
    const std::uint64_t inflatedLength = ReadU64(dz + 8);
    const std::uint64_t compressedLength = ReadU64(dz + 16);
    if (zipType > 1)
        return UnsupportedZip;
    // The inflated length is checked before anything is allocated for it.
    if (inflatedLength > kMaxBlockLength)
        return BlockTooLong;
    if (zipType == 1 && parameter == 0)
        return FormatError;

    // A block with a "##" marker, the original type, a length of inflated data plus 24 and zero
    // links is built in front of the inflated bytes, so GetBlockData and GetBlockDataSize treat it
    // as a block read from the file.
    m_inflated.Resize(0);
    std::uint8_t* header = m_inflated.Append(kBlockHeaderSize);
    std::memset(header, 0, kBlockHeaderSize);
    header[0] = '#';
    header[1] = '#';
    std::memcpy(header + 2, dz, 2);
    const std::uint64_t length = inflatedLength + kBlockHeaderSize;
    std::memcpy(header + 8, &length, 8);
    std::uint8_t* out = m_inflated.Append(inflatedLength);
    uLongf produced = inflatedLength;
    // Inflating must produce exactly the announced length; a shorter result is also a FormatError.
    if (uncompress(out, &produced, dz + kDzHeaderSize, compressedLength) != Z_OK || produced != inflatedLength)
        return FormatError;

    const CMdf4Block* readable = &m_inflated;
    if (zipType == 1) {
        // Stored column by column; the rest that fills no whole row follows as it is.
        const std::uint64_t columns = parameter;
        // With 4 columns and 10 inflated bytes there are 2 rows: the first 8 bytes are transposed,
        // so source byte c*2+r lands at r*4+c, and bytes 8 and 9 are copied as they are.
        const std::uint64_t rows = inflatedLength / columns;
        m_transposed.Resize(0);
        std::memcpy(m_transposed.Append(kBlockHeaderSize), m_inflated.GetData(), kBlockHeaderSize);
        std::uint8_t* target = m_transposed.Append(inflatedLength);
        const std::uint8_t* source = m_inflated.GetData() + kBlockHeaderSize;
        // The `&& rows` test skips the whole loop when the data is shorter than one row.
        for (std::uint64_t c = 0; c < columns && rows; ++c) {
            const std::uint8_t* column = source + c * rows;
            for (std::uint64_t r = 0; r < rows; ++r)
                target[r * columns + c] = column[r];
        }
        const std::uint64_t whole = columns * rows;
        std::memcpy(target + whole, source + whole, inflatedLength - whole);
        readable = &m_transposed;
    }
    m_data = GetBlockData(*readable);
    m_size = GetBlockDataSize(*readable);
    return Ok;
}

Result Mdf4DataStream::Read(std::uint64_t count, const std::uint8_t*& data, std::uint64_t& length)
{
    data = nullptr;
    length = 0;
    if (!m_raw)
        return NothingToDo;
    m_gather.Resize(0);
    while (true) {
        // The loop steps past blocks that are empty. A stream at its end answers Ok with length
        // below count.
        while (m_position >= m_size) {
            if (!m_list)
                return Ok;
            const Result next = NextBlock();
            if (next != Ok)
                return next;
        }
        const std::uint64_t rest = m_size - m_position;
        // When nothing has been gathered yet and the current block holds all count bytes, the
        // answer points into the block with no copy.
        if (length == 0 && rest >= count) {
            data = m_data + m_position;
            length = count;
            m_position += count;
            return Ok;
        }
        // Otherwise the bytes are copied into m_gather, and data is reset to its start after each
        // append.
        const std::uint64_t take = std::min(rest, count - length);
        std::memcpy(m_gather.Append(take), m_data + m_position, take);
        data = m_gather.GetData();
        m_position += take;
        length += take;
        if (length == count)
            return Ok;
    }
}

} // namespace MDF4
