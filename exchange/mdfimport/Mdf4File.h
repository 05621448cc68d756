#pragma once
// A read-only MDF4 file: checks the identification at open and reads any
// block by its offset with one seek and two reads (header, rest), refusing
// lengths that do not add up before anything is allocated.

#include "exchange/mdfimport/CMdf4Block.h"
#include "exchange/mdfimport/Mdf4Result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace MDF4 {

class Mdf4File {
public:
    static constexpr std::size_t kIdentificationSize = 64;

    Mdf4File() = default;
    ~Mdf4File();
    Mdf4File(const Mdf4File&) = delete;
    Mdf4File& operator=(const Mdf4File&) = delete;

    // An unfinished file ("UnFinMF ") is refused with 4 unless allowed.
    Result Open(const std::filesystem::path& path, bool allowUnfinished);
    Result Close();
    // On success the block holds the whole block.
    Result ReadBlock(std::uint64_t offset, CMdf4Block& block);

    bool IsOpen() const { return m_fd >= 0; }
    // Null while closed.
    const CMdf4Block* GetHeaderBlock() const { return IsOpen() ? &m_header : nullptr; }
    const std::array<std::uint8_t, kIdentificationSize>& GetIdentification() const { return m_identification; }
    std::uint16_t GetVersion() const { return ReadU16(m_identification.data() + 28); }
    // Seconds since 1970-01-01 UTC of the last change, 0 when unknown.
    std::int64_t GetModificationTime() const;
    // The path given to the last Open.
    const std::filesystem::path& GetPath() const { return m_path; }
    // The system's text of the last file error.
    const std::wstring& GetErrorText() const { return m_errorText; }
    // A block read since Open ran into the end of the file: the file is
    // shorter than its blocks say, as a copy that was cut short is.
    bool RanPastEnd() const { return m_ranPastEnd; }

private:
    Result FileFailure();
    // Reads count bytes at the current position; answers how many arrived,
    // or -1 after a system error.
    long long ReadFully(std::uint8_t* into, std::uint64_t count);
    void CloseHandle();

    int m_fd = -1;
    std::array<std::uint8_t, kIdentificationSize> m_identification{};
    CMdf4Block m_header;
    std::wstring m_errorText;
    std::filesystem::path m_path;
    bool m_ranPastEnd = false;
};

} // namespace MDF4
