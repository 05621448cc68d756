#pragma once
// Walks an open MDF4 file the way the importer will: every block reachable
// from the header, the text of each, a decoder for each channel, and the
// data and invalidation streams of each data group, record by record.

#include "Mdf4TestSupport.h"

#include "exchange/mdfimport/Mdf4BlockText.h"
#include "exchange/mdfimport/Mdf4DataStream.h"
#include "exchange/mdfimport/SDataConverter.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mdf4_test {

constexpr std::uint16_t kDG = MDF4::BlockType('D', 'G');
constexpr std::uint16_t kCG = MDF4::BlockType('C', 'G');
constexpr std::uint16_t kCN = MDF4::BlockType('C', 'N');
constexpr std::uint16_t kCC = MDF4::BlockType('C', 'C');

// Channel group figures from the CG's data section.
struct GroupFigures {
    std::uint64_t recordId = 0;
    std::uint64_t cycleCount = 0;
    bool variableLength = false;
    std::uint64_t recordBytes = 0; // data bytes + invalidation bytes
    std::uint64_t recordsRead = 0;
};

// What reading one data group's records found.
struct GroupRead {
    MDF4::Result result = MDF4::Ok;
    std::string problem; // a record cut short or of an unknown id
    std::vector<GroupFigures> groups;
};

inline std::uint64_t ReadId(const std::uint8_t* data, std::uint64_t size)
{
    std::uint64_t id = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        id |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return id;
}

// The channel groups of a data group, following next links at most limit times.
inline std::vector<GroupFigures> ReadGroups(MDF4::Mdf4File& file, const MDF4::CMdf4Block& dg, std::size_t limit)
{
    std::vector<GroupFigures> groups;
    std::set<std::uint64_t> seen;
    MDF4::CMdf4Block cg;
    for (std::uint64_t at = MDF4::GetBlockLink(dg, 1); at && seen.insert(at).second && groups.size() < limit;
         at = MDF4::GetBlockLink(cg, 0)) {
        if (file.ReadBlock(at, cg) != MDF4::Ok || MDF4::GetBlockType(cg) != kCG || MDF4::GetBlockDataSize(cg) < 32)
            break;
        const std::uint8_t* d = MDF4::GetBlockData(cg);
        GroupFigures g;
        g.recordId = MDF4::ReadU64(d);
        g.cycleCount = MDF4::ReadU64(d + 8);
        g.variableLength = (MDF4::ReadU16(d + 16) & 1) != 0;
        g.recordBytes = static_cast<std::uint64_t>(MDF4::ReadU32(d + 24)) + MDF4::ReadU32(d + 28);
        groups.push_back(g);
    }
    return groups;
}

// Reads the records of a data group to the end of its data stream, counting
// them per channel group.
inline GroupRead ReadDataGroup(MDF4::Mdf4File& file, const MDF4::CMdf4Block& dg, std::size_t groupLimit = 1000)
{
    GroupRead read;
    read.groups = ReadGroups(file, dg, groupLimit);
    const std::uint64_t dataLink = MDF4::GetBlockLink(dg, 2);
    if (dataLink == 0 || read.groups.empty())
        return read;
    const std::uint64_t idSize = MDF4::GetBlockDataSize(dg) ? MDF4::GetBlockData(dg)[0] : 0;
    MDF4::Mdf4DataStream stream(file);
    read.result = stream.Open(dataLink, 0);
    if (read.result != MDF4::Ok)
        return read;
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    while (true) {
        GroupFigures* group = &read.groups.front();
        if (idSize) {
            if ((read.result = stream.Read(idSize, data, length)) != MDF4::Ok || length == 0)
                return read;
            if (length < idSize) {
                read.problem = "record id cut short";
                return read;
            }
            const std::uint64_t id = ReadId(data, idSize);
            group = nullptr;
            for (GroupFigures& g : read.groups)
                group = g.recordId == id ? &g : group;
            if (!group) {
                read.problem = "unknown record id " + std::to_string(id);
                return read;
            }
        }
        std::uint64_t size = group->recordBytes;
        if (group->variableLength) {
            if ((read.result = stream.Read(4, data, length)) != MDF4::Ok)
                return read;
            if (length == 0 && !idSize)
                return read;
            if (length < 4) {
                read.problem = "length cut short";
                return read;
            }
            size = MDF4::ReadU32(data);
        }
        if ((read.result = stream.Read(size, data, length)) != MDF4::Ok)
            return read;
        if (length == 0 && !idSize && !group->variableLength && size)
            return read;
        if (length < size) {
            read.problem = "record cut short";
            return read;
        }
        ++group->recordsRead;
        if (size == 0 && !idSize)
            return read; // records without bytes cannot be counted from the stream
    }
}

// Every block reachable from the header, read once, with its text, channel
// decoders and streams. Answers the number of blocks read; stops at limit.
inline std::size_t WalkEverything(MDF4::Mdf4File& file, std::size_t limit)
{
    std::set<std::uint64_t> seen{Mdf4Writer::kHeader};
    std::deque<std::uint64_t> queue;
    for (std::uint64_t i = 0; i < MDF4::GetLinkCount(*file.GetHeaderBlock()); ++i)
        queue.push_back(MDF4::GetBlockLink(*file.GetHeaderBlock(), i));
    MDF4::CMdf4Block block, other;
    std::size_t read = 0;
    while (!queue.empty() && read < limit) {
        const std::uint64_t at = queue.front();
        queue.pop_front();
        if (at == 0 || !seen.insert(at).second || file.ReadBlock(at, block) != MDF4::Ok)
            continue;
        ++read;
        (void)MDF4::GetBlockText(block);
        const std::uint16_t type = MDF4::GetBlockType(block);
        if (type == kCN) {
            const bool hasConversion = file.ReadBlock(MDF4::GetBlockLink(block, 4), other) == MDF4::Ok
                                       && MDF4::GetBlockType(other) == kCC;
            (void)MDF4::CreateDataConverter(block, hasConversion ? &other : nullptr);
        } else if (type == kDG) {
            (void)ReadDataGroup(file, block, limit);
            for (int mode : {0, 1}) {
                MDF4::Mdf4DataStream stream(file);
                Bytes bytes;
                if (stream.Open(MDF4::GetBlockLink(block, 2), mode) == MDF4::Ok)
                    (void)ReadToEnd(stream, 5, bytes);
            }
        }
        for (std::uint64_t i = 0; i < MDF4::GetLinkCount(block); ++i)
            queue.push_back(MDF4::GetBlockLink(block, i));
    }
    return read;
}

} // namespace mdf4_test
