#pragma once
// The data blocks of one data group as one sequential byte stream, whether
// a single DT/DV/DZ, a DL or LD list (behind an HL or not) of them, or the
// invalidation blocks (DI) of an LD list. A read inside the current block
// answers a pointer into it; only reads across blocks are gathered.

#include "exchange/mdfimport/CMdf4Block.h"
#include "exchange/mdfimport/Mdf4File.h"

#include <memory>
#include <vector>

namespace MDF4 {

class Mdf4DataStream {
public:
    static constexpr int kInvalidationMode = 1;

    explicit Mdf4DataStream(Mdf4File& file) : m_file(file) {}
    Mdf4DataStream(const Mdf4DataStream&) = delete;
    Mdf4DataStream& operator=(const Mdf4DataStream&) = delete;

    // Mode 1 reads the invalidation stream, any other the data stream.
    Result Open(std::uint64_t offset, int mode);
    // As Open on a block already read; the stream may read later lists into
    // it but does not own it.
    Result Attach(CMdf4Block* block, int mode);
    // The next count bytes: data addresses them (valid until the next call)
    // and length tells how many, fewer only at the end of the data.
    Result Read(std::uint64_t count, const std::uint8_t*& data, std::uint64_t& length);

private:
    void Reset();
    Result Start(CMdf4Block* block, int mode);
    // Reads a list at offset into the current list buffer, refusing one the
    // stream has read before (a loop of next-list links).
    Result ReadList(std::uint64_t offset);
    Result NextBlock();
    Result MakeReadable(const CMdf4Block& raw);
    Result Inflate(const CMdf4Block& raw);
    bool IsDataBlockOfKind(const CMdf4Block& block) const;

    Mdf4File& m_file;
    CMdf4Block* m_list = nullptr;
    CMdf4Block* m_raw = nullptr;
    std::unique_ptr<CMdf4Block> m_ownedList;
    std::unique_ptr<CMdf4Block> m_ownedRaw;
    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    std::uint32_t m_nextIndex = 0;
    bool m_invalidation = false;
    std::vector<std::uint64_t> m_listOffsets;
    CMdf4Block m_gather;
    CMdf4Block m_inflated;
    CMdf4Block m_transposed;
};

} // namespace MDF4
