#pragma once
// Helpers shared by the trace-file tests: a scratch folder per test, whole
// file access and an Adler-32 started from 0 computed independently of zlib.

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "../core/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace blockfile_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Adler0(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t a = 0, b = 0;
    for (std::size_t i = 0; i < length; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

inline Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Recomputes the checksums of the file header and of the block header at
// the given position after a test changed their fields.
inline void FixHeaderChecksum(Bytes& file)
{
    const std::uint32_t sum = Adler0(file.data(), 36);
    std::memcpy(file.data() + 36, &sum, 4);
}

inline void FixBlockChecksum(Bytes& file, std::size_t position)
{
    const std::uint32_t sum = Adler0(file.data() + position + 2, 14);
    std::memcpy(file.data() + position + 16, &sum, 4);
}

// A block with the given payload, written through the file layer.
inline std::uint32_t WritePayload(DM::BlockManager& manager, const Bytes& payload, std::uint8_t kind = 2,
                                  std::uint8_t compressorId = 0, std::uint32_t id = 0)
{
    DM::Block block(id, kind, compressorId);
    if (!payload.empty())
        std::memcpy(block.Resize(static_cast<std::uint32_t>(payload.size())), payload.data(), payload.size());
    EXPECT_EQ(manager.WriteBlock(block), 0u);
    return block.GetId();
}

inline Bytes ReadPayload(DM::BlockManager& manager, std::uint32_t id, DM::ResultCode expected = 0)
{
    DM::Block block(0, 0, 0);
    EXPECT_EQ(manager.ReadBlock(id, block), expected) << "block " << id;
    return Bytes(block.GetData(), block.GetData() + block.GetLength());
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeScratchDir("dm-blockfile");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path Path(const char* name) const { return m_dir / name; }

    std::filesystem::path m_dir;
};

} // namespace blockfile_test
