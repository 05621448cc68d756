#pragma once
// Helpers of the trace, registry and repair tests: whole traces written
// through the storage API, a walk over the blocks of a file, and the file
// state a crash leaves behind.

#include "BlockFileTestSupport.h"

#include "dm/ByteOrder.h"
#include "dm/Compressors.h"
#include "dm/CRepairer.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace trace_test {

using blockfile_test::Bytes;

struct BlockInfo {
    std::uint64_t position;
    std::uint16_t magic;
    std::uint32_t id;
    std::uint8_t kind;
    std::uint8_t compressorId;
    std::uint32_t stored;
    std::uint32_t raw;
};

// The decoder of the general compressors (directory and XML blocks).
inline DM::ICompression& DecoderOf(std::uint8_t compressorId)
{
    return compressorId == DM::CompressorId::Snappy ? static_cast<DM::ICompression&>(DM::GetSnappyCompression())
           : compressorId == DM::CompressorId::None ? static_cast<DM::ICompression&>(DM::GetNoCompression())
                                                    : DM::GetZlibCompression();
}

// The live blocks of a closed file, ascending by id, as its directory lists them.
inline std::vector<BlockInfo> WalkBlocks(const Bytes& file)
{
    std::vector<BlockInfo> blocks;
    const std::uint64_t directory = DM::LoadLE64(file.data() + 8);
    if (directory == 0 || directory + DM::BlockHeaderSize > file.size())
        return blocks;
    const std::uint8_t* h = file.data() + directory;
    const std::uint32_t raw = DM::LoadLE32(h + 12);
    Bytes payload(raw);
    if (!DecoderOf(h[7]).Decompress(payload.data(), raw, h + DM::BlockHeaderSize, DM::LoadLE32(h + 8)))
        return blocks;
    const std::uint32_t n = DM::LoadLE32(payload.data());
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t position = DM::LoadLE64(payload.data() + 12 + 12 * i);
        const std::uint8_t* b = file.data() + position;
        blocks.push_back({position, DM::LoadLE16(b), DM::LoadLE32(b + 2), b[6], b[7], DM::LoadLE32(b + 8),
                          DM::LoadLE32(b + 12)});
    }
    return blocks;
}

// The live blocks of a file that was not closed, found by their headers in
// file order; bytes that hold no block are stepped over one at a time. With
// freedToo, freed copies whose header is intact are found as well.
inline std::vector<BlockInfo> ScanLiveBlocks(const Bytes& file, bool freedToo = false)
{
    std::vector<BlockInfo> blocks;
    for (std::uint64_t at = DM::FileHeaderSize; at + DM::BlockHeaderSize <= file.size();) {
        const std::uint8_t* h = file.data() + at;
        const std::uint16_t magic = DM::LoadLE16(h);
        const std::uint32_t stored = DM::LoadLE32(h + 8);
        if ((magic != DM::LiveBlockMagic && (!freedToo || magic != DM::FreedBlockMagic)) ||
            DM::LoadLE32(h + 16) != blockfile_test::Adler0(h + 2, 14) || at + DM::BlockHeaderSize + stored > file.size()) {
            ++at;
            continue;
        }
        blocks.push_back({at, magic, DM::LoadLE32(h + 2), h[6], h[7], stored, DM::LoadLE32(h + 12)});
        at += DM::BlockHeaderSize + stored;
    }
    return blocks;
}

// The text of an XML block of the file; empty when it does not decode.
inline std::string XmlTextOf(const Bytes& file, const BlockInfo& block)
{
    std::string text(block.raw, '\0');
    if (!DecoderOf(block.compressorId)
             .Decompress(reinterpret_cast<std::uint8_t*>(text.data()), block.raw,
                         file.data() + block.position + DM::BlockHeaderSize, block.stored))
        return {};
    return text.substr(0, std::strlen(text.c_str()));
}

inline const BlockInfo* FindLive(const std::vector<BlockInfo>& blocks, std::uint32_t id)
{
    for (const auto& b : blocks)
        if (b.id == id)
            return &b;
    return nullptr;
}

// What a crash leaves: no directory and a header that marks the file open.
inline void MarkNotClosed(Bytes& file)
{
    const std::uint64_t directory = DM::LoadLE64(file.data() + 8);
    if (directory != 0 && directory < file.size())
        file.resize(directory);
    DM::StoreLE64(file.data() + 8, 0);
    blockfile_test::FixHeaderChecksum(file);
}

// Stores the directory of a closed file again without compression, as a
// writer of the format may: a program that writes it anew changes the file.
inline void StoreDirectoryUncompressed(Bytes& file)
{
    const std::uint64_t directory = DM::LoadLE64(file.data() + 8);
    ASSERT_NE(directory, 0u);
    const std::uint8_t* h = file.data() + directory;
    ASSERT_EQ(h[7], DM::CompressorId::Zlib);
    const std::uint32_t raw = DM::LoadLE32(h + 12);
    Bytes payload(raw);
    ASSERT_TRUE(DM::GetZlibCompression().Decompress(payload.data(), raw, h + DM::BlockHeaderSize, DM::LoadLE32(h + 8)));
    Bytes header(h, h + DM::BlockHeaderSize);
    header[7] = DM::CompressorId::None;
    DM::StoreLE32(header.data() + 8, raw);
    blockfile_test::FixBlockChecksum(header, 0);
    file.resize(directory);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), payload.begin(), payload.end());
}

// Repairs damaged into repaired, as the repair dialog does, to the end; the
// repairer then holds the report's counts.
inline void RepairToTheEnd(DM::CRepairer& repairer, const std::filesystem::path& damaged,
                           const std::filesystem::path& repaired)
{
    ASSERT_EQ(repairer.Begin(damaged, repaired), 0u);
    int percent = 0;
    DM::ResultCode code = 0;
    while ((code = repairer.Step(percent)) == 0) {
    }
    ASSERT_EQ(code, 18u) << "the repair finished";
    ASSERT_EQ(repairer.End(), 0u);
}

inline void RepairToTheEnd(const std::filesystem::path& damaged, const std::filesystem::path& repaired)
{
    DM::CRepairer repairer;
    RepairToTheEnd(repairer, damaged, repaired);
}

// Calls visit for every signal of every source of the trace, in slot order.
template <class Visit>
void ForEachSignal(DM::Trace& trace, Visit visit)
{
    for (std::uint32_t slot = 0; slot < trace.GetSourceSlotCount(); ++slot)
        if (DM::Source* source = trace.GetSource(slot))
            for (std::uint32_t s = 0; s < source->GetSignalSlotCount(); ++s)
                if (DM::Signal* signal = source->GetSignal(s))
                    visit(*source, *signal);
}

// Loses a block the way a torn write does: its header no longer reads.
inline void DestroyBlock(Bytes& file, const BlockInfo& block)
{
    std::memset(file.data() + block.position, 0, DM::BlockHeaderSize);
}

struct Sample {
    std::int64_t stamp;
    Bytes bytes;
    bool operator==(const Sample&) const = default;
};

inline std::vector<Sample> ReadSamples(DM::Signal* signal)
{
    std::vector<Sample> out;
    for (std::int64_t next = 0;;) {
        std::int64_t first = next, count = 0;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        if (signal->FindBlockBySample(first, data, length, stamps, count) != 0 || count == 0 || first != next)
            break;
        std::vector<std::uint32_t> sizes, offsets;
        if (signal->SplitSamples(data, length, count, sizes, offsets) != 0)
            break;
        for (std::int64_t i = 0; i < count; ++i)
            out.push_back({stamps[i], Bytes(data + offsets[i], data + offsets[i] + sizes[i])});
        next = first + count;
    }
    (void)signal->ReleaseReadBlocks(); // nothing held is no failure here
    return out;
}

// Sample k of the test signals: a stamp 1 ms apart from an absolute start,
// and a value that tells signal and index apart.
constexpr std::int64_t StartTime = 1'700'000'000'000'000'000;
constexpr std::int64_t Period = 1'000'000;

inline Bytes ValueOf(std::uint32_t signal, std::int64_t k, std::uint32_t size)
{
    Bytes v(size);
    for (std::uint32_t i = 0; i < size; ++i)
        v[i] = static_cast<std::uint8_t>(k * 7 + signal * 31 + i * 13 + (k >> 8));
    return v;
}

// A new trace at path with one source ("Bus") holding one signal of 8-byte samples.
inline DM::Signal* CreateWithSignal(DM::Trace& trace, const std::filesystem::path& path)
{
    DM::Source* source = nullptr;
    DM::Signal* signal = nullptr;
    if (trace.Open(path, true, false) != 0 || trace.AddSource(source, L"Bus", L"CAN", 1) != 0 ||
        source->AddSignal(signal, L"S", 13, 8, false) != 0)
        ADD_FAILURE() << "cannot create " << path;
    return signal;
}

// Appends the test samples first to first + count - 1 of signal s, at the
// stamps the given function gives them.
template <class StampOf>
void Append(DM::Signal* signal, std::uint32_t s, std::int64_t first, std::int64_t count, std::uint32_t size,
            StampOf stampOf)
{
    for (std::int64_t k = first; k < first + count; ++k) {
        const Bytes v = ValueOf(s, k, size);
        ASSERT_EQ(signal->AddSample(v.data(), size, stampOf(k)), 0u) << k;
    }
}

inline std::int64_t RegularStamp(std::int64_t k)
{
    return StartTime + k * Period;
}

// A closed trace with one source of the given signals (sample sizes), each
// holding count samples in blocks of about blockTarget bytes.
inline void WriteTrace(const std::filesystem::path& path, const std::vector<std::uint32_t>& sizes,
                       std::int64_t count, std::uint32_t blockTarget = 1024)
{
    const std::uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = blockTarget;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    DM::Source* source = nullptr;
    ASSERT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
    std::vector<DM::Signal*> signals;
    for (std::uint32_t s = 0; s < sizes.size(); ++s) {
        DM::Signal* signal = nullptr;
        ASSERT_EQ(source->AddSignal(signal, L"S" + std::to_wstring(s), 13, sizes[s], false), 0u);
        signals.push_back(signal);
    }
    for (std::int64_t k = 0; k < count; ++k)
        for (std::uint32_t s = 0; s < sizes.size(); ++s) {
            const Bytes v = ValueOf(s, k, sizes[s]);
            ASSERT_EQ(signals[s]->AddSample(v.data(), sizes[s], StartTime + k * Period), 0u);
        }
    ASSERT_EQ(trace.Close(), 0u);
    DM::DataBlockTarget = savedTarget;
}

} // namespace trace_test
