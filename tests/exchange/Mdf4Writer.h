#pragma once
// Builds MDF4 files byte by byte from the format's layout: the 64-byte
// identification, a header block at 64, then any blocks appended in order.
// Links are file offsets and may be patched after the target is written.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mdf4_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::uint16_t v)
{
    for (int i = 0; i < 2; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutU32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutU64(Bytes& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutDouble(Bytes& b, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU64(b, bits);
}
inline void SetU64(Bytes& b, std::uint64_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes of a block: header, links, data section.
inline Bytes MakeBlock(const char* type, const std::vector<std::uint64_t>& links, const Bytes& data)
{
    Bytes b{'#', '#', static_cast<std::uint8_t>(type[0]), static_cast<std::uint8_t>(type[1]), 0, 0, 0, 0};
    PutU64(b, 24 + 8 * links.size() + data.size());
    PutU64(b, links.size());
    for (std::uint64_t link : links)
        PutU64(b, link);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

class Mdf4Writer {
public:
    static constexpr std::uint64_t kHeader = 64;

    explicit Mdf4Writer(std::uint16_t version = 410, const char* identifier = "MDF     ")
    {
        m_bytes.assign(64, 0);
        std::memcpy(m_bytes.data(), identifier, 8);
        const std::string text = "4." + std::to_string(version % 100 / 10) + std::to_string(version % 10) + "    ";
        std::memcpy(m_bytes.data() + 8, text.data(), 8);
        std::memcpy(m_bytes.data() + 16, "kvtest  ", 8);
        m_bytes[28] = static_cast<std::uint8_t>(version);
        m_bytes[29] = static_cast<std::uint8_t>(version >> 8);
        Bytes hd;
        PutU64(hd, 0);   // start time
        PutU16(hd, 0);   // time zone offset
        PutU16(hd, 0);   // daylight saving offset
        hd.resize(32, 0); // time flags, quality, flags, reserved, start angle and distance
        Add("HD", {0, 0, 0, 0, 0, 0}, hd);
    }

    std::uint64_t Add(const char* type, const std::vector<std::uint64_t>& links, const Bytes& data)
    {
        const std::uint64_t offset = m_bytes.size();
        const Bytes block = MakeBlock(type, links, data);
        m_bytes.insert(m_bytes.end(), block.begin(), block.end());
        // Blocks start at multiples of 8, as writers align them.
        while (m_bytes.size() % 8)
            m_bytes.push_back(0);
        return offset;
    }
    // Raw bytes, for blocks that are deliberately malformed.
    std::uint64_t AddRaw(const Bytes& raw)
    {
        const std::uint64_t offset = m_bytes.size();
        m_bytes.insert(m_bytes.end(), raw.begin(), raw.end());
        return offset;
    }
    void SetLink(std::uint64_t block, unsigned index, std::uint64_t target)
    {
        SetU64(m_bytes, block + 24 + 8 * index, target);
    }

    std::uint64_t AddText(const char* type, const std::string& text, std::size_t padding)
    {
        Bytes data(text.begin(), text.end());
        data.resize(data.size() + padding, 0);
        return Add(type, {}, data);
    }
    std::uint64_t AddDT(const Bytes& records, const char* type = "DT") { return Add(type, {}, records); }
    // A DZ of the given original type; zip type 1 transposes by columns first.
    std::uint64_t AddDZ(const char* original, const Bytes& raw, std::uint8_t zipType = 0, std::uint32_t columns = 0)
    {
        Bytes plain = raw;
        if (zipType == 1 && columns) {
            const std::size_t rows = raw.size() / columns;
            for (std::size_t r = 0; r < rows; ++r)
                for (std::size_t c = 0; c < columns; ++c)
                    plain[c * rows + r] = raw[r * columns + c];
        }
        uLongf size = compressBound(plain.size());
        Bytes packed(size);
        compress(packed.data(), &size, plain.data(), plain.size());
        packed.resize(size);
        Bytes data{static_cast<std::uint8_t>(original[0]), static_cast<std::uint8_t>(original[1]), zipType, 0};
        PutU32(data, columns);
        PutU64(data, raw.size());
        PutU64(data, packed.size());
        data.insert(data.end(), packed.begin(), packed.end());
        return Add("DZ", {}, data);
    }
    std::uint64_t AddDL(std::uint64_t next, const std::vector<std::uint64_t>& blocks)
    {
        std::vector<std::uint64_t> links{next};
        links.insert(links.end(), blocks.begin(), blocks.end());
        Bytes data{0, 0, 0, 0};
        PutU32(data, static_cast<std::uint32_t>(blocks.size()));
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i, offset += 16)
            PutU64(data, offset);
        return Add("DL", links, data);
    }
    // An LD list; with invalidation blocks their links follow the data links.
    std::uint64_t AddLD(std::uint64_t next, const std::vector<std::uint64_t>& blocks,
                        const std::vector<std::uint64_t>& invalidation)
    {
        std::vector<std::uint64_t> links{next};
        links.insert(links.end(), blocks.begin(), blocks.end());
        links.insert(links.end(), invalidation.begin(), invalidation.end());
        Bytes data;
        PutU32(data, invalidation.empty() ? 0 : 0x80000000u);
        PutU32(data, static_cast<std::uint32_t>(blocks.size()));
        for (std::size_t i = 0; i < blocks.size(); ++i)
            PutU64(data, i * 4);
        return Add("LD", links, data);
    }
    std::uint64_t AddHL(std::uint64_t firstList, std::uint16_t flags, std::uint8_t zipType)
    {
        Bytes data;
        PutU16(data, flags);
        data.push_back(zipType);
        data.resize(8, 0);
        return Add("HL", {firstList}, data);
    }

    Bytes& GetBytes() { return m_bytes; }
    void Save(const std::filesystem::path& path) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    }

private:
    Bytes m_bytes;
};

// The data section of a CN block: type, sync, data type, bit offset, byte
// offset, bit count and zeros for the rest.
inline Bytes CnData(std::uint8_t channelType, std::uint8_t dataType, std::uint8_t bitOffset, std::uint32_t byteOffset,
                    std::uint32_t bitCount, std::uint8_t syncType = 0)
{
    Bytes d{channelType, syncType, dataType, bitOffset};
    PutU32(d, byteOffset);
    PutU32(d, bitCount);
    d.resize(72, 0);
    return d;
}

// The data section of a CC block with its values.
inline Bytes CcData(std::uint8_t type, const std::vector<double>& values)
{
    Bytes d{type, 0, 0, 0, 0, 0};
    PutU16(d, static_cast<std::uint16_t>(values.size()));
    PutDouble(d, 0);
    PutDouble(d, 0);
    for (double v : values)
        PutDouble(d, v);
    return d;
}

} // namespace mdf4_test
