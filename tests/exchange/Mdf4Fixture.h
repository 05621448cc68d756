#pragma once
// Channel-level building blocks over Mdf4Writer: data groups, channel groups
// and channels with their names, so that a test states a file's layout in a
// few lines and keeps the values it wrote beside it.

#include "Mdf4Writer.h"

#include <string>
#include <vector>

namespace mdf4_test {

struct Cn {
    std::string name;
    std::uint8_t type = 0;     // 0 data, 2 master, 3 virtual master, 6 virtual data
    std::uint8_t sync = 0;     // 1 time
    std::uint8_t dataType = 0; // 0 unsigned LE .. 5 float BE
    std::uint8_t bitOffset = 0;
    std::uint32_t byteOffset = 0;
    std::uint32_t bitCount = 8;
    std::uint64_t conversion = 0;
    std::uint64_t composition = 0;
    std::uint64_t source = 0;
    std::uint32_t invalidationBit = 0;
    std::uint32_t flags = 0;
};

inline Cn Master(std::uint8_t dataType = 4, std::uint32_t bitCount = 64, std::uint64_t conversion = 0)
{
    return Cn{"t", 2, 1, dataType, 0, 0, bitCount, conversion};
}

inline std::uint64_t AddCn(Mdf4Writer& w, const Cn& c, std::uint64_t next = 0)
{
    const std::uint64_t name = c.name.empty() ? 0 : w.AddText("TX", c.name, 1);
    Bytes d = CnData(c.type, c.dataType, c.bitOffset, c.byteOffset, c.bitCount, c.sync);
    for (int i = 0; i < 4; ++i) {
        d[12 + i] = static_cast<std::uint8_t>(c.flags >> (8 * i));
        d[16 + i] = static_cast<std::uint8_t>(c.invalidationBit >> (8 * i));
    }
    return w.Add("CN", {next, c.composition, name, c.source, c.conversion, 0, 0, 0}, d);
}

// The channels linked in the given order; answers the first.
inline std::uint64_t AddCnChain(Mdf4Writer& w, const std::vector<Cn>& channels)
{
    std::uint64_t next = 0;
    for (auto it = channels.rbegin(); it != channels.rend(); ++it)
        next = AddCn(w, *it, next);
    return next;
}

struct Cg {
    std::uint64_t recordId = 0;
    std::uint64_t cycles = 0;
    std::uint32_t dataBytes = 0;
    std::uint32_t invalidationBytes = 0;
    std::uint16_t flags = 0; // 1 VLSD, 8 remote master
    std::uint16_t separator = 0;
    std::uint64_t acquisitionName = 0;
    std::uint64_t master = 0; // the remote master channel group
};

inline std::uint64_t AddCg(Mdf4Writer& w, const Cg& g, std::uint64_t firstCn, std::uint64_t next = 0)
{
    Bytes d;
    PutU64(d, g.recordId);
    PutU64(d, g.cycles);
    PutU16(d, g.flags);
    PutU16(d, g.separator);
    PutU32(d, 0);
    PutU32(d, g.dataBytes);
    PutU32(d, g.invalidationBytes);
    std::vector<std::uint64_t> links{next, firstCn, g.acquisitionName, 0, 0, 0};
    if (g.flags & 8)
        links.push_back(g.master);
    return w.Add("CG", links, d);
}

inline std::uint64_t AddDg(Mdf4Writer& w, std::uint64_t firstCg, std::uint64_t data, std::uint8_t idSize = 0,
                           std::uint64_t next = 0)
{
    Bytes d{idSize, 0, 0, 0, 0, 0, 0, 0};
    return w.Add("DG", {next, firstCg, data, 0}, d);
}

// Links the data groups into the header's chain in the given order.
inline void ChainDataGroups(Mdf4Writer& w, const std::vector<std::uint64_t>& groups)
{
    w.SetLink(Mdf4Writer::kHeader, 0, groups.empty() ? 0 : groups.front());
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        w.SetLink(groups[i], 0, groups[i + 1]);
}

inline std::uint64_t AddCa(Mdf4Writer& w, const std::vector<std::uint64_t>& sizes, std::int32_t byteBase,
                           std::uint32_t flags = 0, std::uint32_t bitBase = 0)
{
    Bytes d{0, 0};
    PutU16(d, static_cast<std::uint16_t>(sizes.size()));
    PutU32(d, flags);
    PutU32(d, static_cast<std::uint32_t>(byteBase));
    PutU32(d, bitBase);
    for (std::uint64_t s : sizes)
        PutU64(d, s);
    return w.Add("CA", {0}, d);
}

inline std::uint64_t AddSi(Mdf4Writer& w, const std::string& name, const std::string& path)
{
    const std::uint64_t n = name.empty() ? 0 : w.AddText("TX", name, 1);
    const std::uint64_t p = path.empty() ? 0 : w.AddText("TX", path, 1);
    Bytes d{0, 0, 0, 0, 0, 0, 0, 0};
    return w.Add("SI", {n, p, 0}, d);
}

// Record bytes appended field by field.
struct Record {
    Bytes bytes;
    Record& F64(double v) { PutDouble(bytes, v); return *this; }
    Record& U8(std::uint8_t v) { bytes.push_back(v); return *this; }
    Record& U16(std::uint16_t v) { PutU16(bytes, v); return *this; }
    Record& U16BE(std::uint16_t v) { bytes.push_back(static_cast<std::uint8_t>(v >> 8)); bytes.push_back(static_cast<std::uint8_t>(v)); return *this; }
    Record& U32(std::uint32_t v) { PutU32(bytes, v); return *this; }
    Record& U64(std::uint64_t v) { PutU64(bytes, v); return *this; }
    Record& F32(float v) { std::uint32_t b; std::memcpy(&b, &v, 4); PutU32(bytes, b); return *this; }
};

inline Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A file of a double master and a double channel "V" of values that do not
// compress, 16 bytes a record: its trace takes about as many bytes.
inline void SaveNoiseFile(const std::filesystem::path& path, int records)
{
    Mdf4Writer w;
    const std::uint64_t cn = AddCnChain(w, {Master(), {"V", 0, 0, 4, 0, 8, 64}});
    Bytes data;
    data.reserve(static_cast<std::size_t>(records) * 16);
    std::uint64_t noise = 88172645463325252ull;
    for (int i = 0; i < records; ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 7;
        noise ^= noise << 17;
        const Bytes record = Record().F64(0.001 * i).F64(static_cast<double>(noise >> 11)).bytes;
        data.insert(data.end(), record.begin(), record.end());
    }
    ChainDataGroups(w, {AddDg(w, AddCg(w, {0, static_cast<std::uint64_t>(records), 16}, cn), w.AddDT(data))});
    w.Save(path);
}

} // namespace mdf4_test
