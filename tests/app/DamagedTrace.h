#pragma once
// Closed traces one of whose data blocks is damaged while its header still
// passes its checksum, as a few changed bytes leave it: the block store
// reads it, and its reader finds the damage.

#include "../dm/TraceTestSupport.h"

#include "dm/IndexEntry.h"
#include "dm/StorageSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace app_test {

// Two ways a block's content is damaged while its header still checks.
enum class Damage {
    Undecodable,  // a compressed byte changed: the payload no longer inflates
    TooShort,     // stored plain, one sample shorter: it holds fewer samples than its entry counts
};

// Samples per signal of the damaged traces, and their size (doubles).
inline constexpr std::int64_t kDamagedTraceSamples = 3000;
inline constexpr std::uint32_t kDamagedTraceSampleSize = 8;

// A closed trace of two signals in blocks of about 128 samples, stored as
// the damage needs it (plain for TooShort).
inline void WriteTwoSignalTrace(const std::filesystem::path& path, Damage damage)
{
    const bool savedPlain = DM::StoreUncompressed;
    DM::StoreUncompressed = damage == Damage::TooShort;
    trace_test::WriteTrace(path, {kDamagedTraceSampleSize, kDamagedTraceSampleSize}, kDamagedTraceSamples, 1024);
    DM::StoreUncompressed = savedPlain;
}

// The index entries of a signal of source 0, as the file holds them.
inline std::vector<DM::IndexEntry> SignalIndexOf(const std::filesystem::path& path, std::uint32_t signal)
{
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path, false, true), 0u);
    const std::uint32_t indexId = trace.GetSource(0)->GetSignal(signal)->GetIndexBlockId();
    EXPECT_EQ(trace.Close(), 0u);
    DM::BlockManager blocks;
    EXPECT_EQ(blocks.OpenFile(path, false, true), 0u);
    DM::Block index(0, 0, 0);
    EXPECT_EQ(blocks.ReadBlock(indexId, index), 0u);
    std::vector<DM::IndexEntry> entries;
    for (std::uint32_t at = 0; at + DM::IndexEntry::Size <= index.GetLength(); at += DM::IndexEntry::Size)
        entries.push_back(DM::IndexEntry::Read(index.GetData() + at));
    EXPECT_EQ(blocks.CloseFile(true), 0u);
    return entries;
}

// Damages the data block of the signal's entry in the closed trace written
// by WriteTwoSignalTrace. Answers the samples that block held, [first, end).
inline std::pair<std::int64_t, std::int64_t> DamageDataBlock(const std::filesystem::path& path, std::uint32_t signal,
                                                              std::size_t entry, Damage damage)
{
    const std::vector<DM::IndexEntry> entries = SignalIndexOf(path, signal);
    EXPECT_GT(entries.size(), entry + 1);
    if (entries.size() <= entry + 1)
        return {0, 0};
    blockfile_test::Bytes bytes = blockfile_test::ReadAll(path);
    for (const trace_test::BlockInfo& block : trace_test::WalkBlocks(bytes)) {
        if (block.id != entries[entry].dataBlockId)
            continue;
        if (damage == Damage::Undecodable) {
            bytes[block.position + DM::BlockHeaderSize + block.stored / 2] ^= 0xFF;
        } else {
            DM::StoreLE32(bytes.data() + block.position + 8, block.stored - kDamagedTraceSampleSize);
            DM::StoreLE32(bytes.data() + block.position + 12, block.raw - kDamagedTraceSampleSize);
            blockfile_test::FixBlockChecksum(bytes, block.position);
        }
    }
    blockfile_test::WriteAll(path, bytes);
    return {entries[entry].firstSample, entries[entry + 1].firstSample};
}

} // namespace app_test
