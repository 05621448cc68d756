#pragma once
// Helpers of the MDF4 reader tests: scratch files named after the running
// test, and the bytes a stream reads to its end.

#include "Mdf4Writer.h"

#include "exchange/mdfimport/Mdf4DataStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "TestPaths.h"

namespace mdf4_test {

inline std::filesystem::path ScratchPath(const std::string& suffix = "")
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return kvtest::ScratchDir() / ("kv_mdf4_" + std::string(info->test_suite_name()) + "_" + info->name() + suffix + ".mf4");
}

// A file written for one test and removed after it.
class ScratchFile {
public:
    explicit ScratchFile(const Bytes& bytes, const std::string& suffix = "") : m_path(ScratchPath(suffix))
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::filesystem::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Reads the stream in pieces of the given size until it ends or fails.
inline MDF4::Result ReadToEnd(MDF4::Mdf4DataStream& stream, std::uint64_t piece, Bytes& out)
{
    while (true) {
        const std::uint8_t* data = nullptr;
        std::uint64_t length = 0;
        const MDF4::Result result = stream.Read(piece, data, length);
        if (result != MDF4::Ok)
            return result;
        out.insert(out.end(), data, data + length);
        if (length < piece)
            return MDF4::Ok;
    }
}

} // namespace mdf4_test
