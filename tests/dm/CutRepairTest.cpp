// Trace files cut short, as an interrupted copy or a full disk leaves them.
// Wherever the cut falls, the repaired copy opens, and it holds every sample
// whose blocks lie before the cut together with a copy of its source's record
// naming its signal, each exact; it holds no sample the sound file does not.
// The writer keeps such a copy ahead of each signal's first samples.

#include "TraceTestSupport.h"

#include "../app/SampleTrace.h"
#include "dm/IndexEntry.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

// One signal of the sound file, and where its samples lie in the file.
struct SoundSignal {
    std::wstring source;
    std::wstring name;
    std::vector<Sample> samples;
    // End of the first intact copy of the source's record (live or freed)
    // that names the signal.
    std::uint64_t recordEnd = 0;
    // The samples of one index entry, and the end of the later of its
    // data and time block.
    struct Stretch {
        std::int64_t first;
        std::int64_t count;
        std::uint64_t end;
    };
    std::vector<Stretch> stretches;
};

std::vector<SoundSignal> DescribeSound(const std::filesystem::path& path)
{
    const Bytes file = ReadAll(path);
    const std::vector<BlockInfo> blocks = WalkBlocks(file);
    const std::vector<BlockInfo> copies = ScanLiveBlocks(file, true);
    const auto endOf = [&blocks](std::uint32_t id) {
        const BlockInfo* block = FindLive(blocks, id);
        return block != nullptr ? block->position + DM::BlockHeaderSize + block->stored
                                : std::numeric_limits<std::uint64_t>::max();
    };
    const auto firstRecordNaming = [&](std::uint32_t sourceId, std::uint32_t indexId) {
        const std::string naming = "<DirBlockId>" + std::to_string(indexId) + "</DirBlockId>";
        for (const BlockInfo& copy : copies)
            if (copy.id == sourceId && copy.kind == DM::BlockKind::Xml &&
                XmlTextOf(file, copy).find(naming) != std::string::npos)
                return copy.position + DM::BlockHeaderSize + copy.stored;
        return std::numeric_limits<std::uint64_t>::max();
    };
    std::vector<SoundSignal> signals;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path, false, true), 0u);
    for (std::uint32_t slot = 0; slot < trace.GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalSlotCount(); ++i) {
            DM::Signal* signal = source->GetSignal(i);
            if (signal == nullptr)
                continue;
            SoundSignal sound{source->GetName(), signal->GetName(), ReadSamples(signal),
                              firstRecordNaming(source->GetBlockId(), signal->GetIndexBlockId()), {}};
            DM::Block* index = nullptr;
            EXPECT_EQ(trace.GetBlockManager().AccessBlock(signal->GetIndexBlockId(), index, 0), 0u);
            const std::uint32_t entries = index->GetLength() / DM::IndexEntry::Size;
            for (std::uint32_t e = 0; e < entries; ++e) {
                const auto entry = DM::IndexEntry::Read(index->GetData() + e * DM::IndexEntry::Size);
                const std::int64_t end = e + 1 < entries
                                             ? DM::IndexEntry::Read(index->GetData() + (e + 1) * DM::IndexEntry::Size).firstSample
                                             : signal->GetSampleCount();
                sound.stretches.push_back(
                    {entry.firstSample, end - entry.firstSample, std::max(endOf(entry.dataBlockId), endOf(entry.timeBlockId))});
            }
            trace.GetBlockManager().ReleaseBlock(index, 0, false);
            signals.push_back(std::move(sound));
        }
    }
    EXPECT_EQ(trace.Close(), 0u);
    return signals;
}

// What a repaired copy holds.
struct Brought {
    int signals = 0;
    std::int64_t samples = 0;  // as the sound file holds them
};

// The samples the copy must hold: those of the stretches and records that lie before the cut.
std::int64_t LowerBound(const std::vector<SoundSignal>& sound, std::uint64_t length)
{
    std::int64_t bound = 0;
    for (const SoundSignal& signal : sound)
        for (const auto& stretch : signal.stretches)
            if (signal.recordEnd <= length && stretch.end <= length)
                bound += stretch.count;
    return bound;
}

// Checks the copy against the sound file cut at length bytes.
void ExpectCopyHoldsWhatTheCutKept(const std::filesystem::path& repaired, const std::vector<SoundSignal>& sound,
                                   std::uint64_t length, Brought& brought)
{
    DM::Trace copy;
    ASSERT_EQ(copy.Open(repaired, false, true), 0u) << "the copy must open";
    std::vector<bool> found(sound.size(), false);
    for (std::uint32_t slot = 0; slot < copy.GetSourceSlotCount(); ++slot) {
        DM::Source* source = copy.GetSource(slot);
        for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalSlotCount(); ++i) {
            DM::Signal* signal = source->GetSignal(i);
            if (signal == nullptr)
                continue;
            SCOPED_TRACE(signal->GetName());
            std::size_t s = 0;
            while (s < sound.size() && (sound[s].source != source->GetName() || sound[s].name != signal->GetName()))
                ++s;
            ASSERT_LT(s, sound.size()) << "a signal the sound file does not have";
            ASSERT_FALSE(found[s]) << "the signal came back twice";
            found[s] = true;
            const std::vector<Sample> samples = ReadSamples(signal);
            ++brought.signals;
            EXPECT_EQ(static_cast<std::int64_t>(samples.size()), signal->GetSampleCount()) << "read to its end";
            ASSERT_LE(samples.size(), sound[s].samples.size());
            // Samples of lost blocks come back without value; every other one is exact.
            for (std::size_t k = 0; k < samples.size(); ++k) {
                if ((samples[k].stamp & DM::NoValueFlag) != 0 && (sound[s].samples[k].stamp & DM::NoValueFlag) == 0)
                    continue;
                ASSERT_EQ(samples[k], sound[s].samples[k]) << "sample " << k;
                ++brought.samples;
            }
            for (const auto& stretch : sound[s].stretches) {
                if (stretch.end > length || sound[s].recordEnd > length)
                    continue;
                ASSERT_GE(static_cast<std::int64_t>(samples.size()), stretch.first + stretch.count);
                for (std::int64_t k = stretch.first; k < stretch.first + stretch.count; ++k)
                    ASSERT_EQ(samples[k], sound[s].samples[k]) << "sample " << k << " lay before the cut";
            }
        }
    }
    for (std::size_t s = 0; s < sound.size(); ++s) {
        if (sound[s].recordEnd <= length) {
            EXPECT_TRUE(found[s]) << "its record lay before the cut: " << sound[s].name;
        }
    }
    EXPECT_EQ(copy.Close(), 0u);
}

using CutRepairTest = blockfile_test::ScratchFolder;

TEST_F(CutRepairTest, EveryCutOfASampleTraceRepairsIntoACopyThatOpens)
{
    const auto sound = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(sound, "3"));
    const std::vector<SoundSignal> signals = DescribeSound(sound);
    ASSERT_FALSE(signals.empty());
    // A cut anywhere after a signal's first samples keeps a record naming it.
    for (const SoundSignal& signal : signals) {
        if (!signal.stretches.empty()) {
            EXPECT_LE(signal.recordEnd, signal.stretches.front().end) << "no record ahead of " << signal.name;
        }
    }
    const Bytes bytes = ReadAll(sound);
    // Cuts before and after each block of samples whose signal is named first
    // in a record written later: those samples come back only from a copy
    // of an earlier record.
    std::vector<std::uint64_t> cuts;
    for (const int percent : {13, 37, 50, 71, 93, 99, 100})
        cuts.push_back(bytes.size() * percent / 100);
    for (const SoundSignal& signal : signals)
        for (const auto& stretch : signal.stretches)
            if (stretch.end < bytes.size())
                cuts.push_back(stretch.end);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (const std::uint64_t length : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(bytes.size()) + " bytes");
        const auto cut = Path("cut.kvtrace");
        WriteAll(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        const auto repaired = Path("cut-repaired.kvtrace");
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(cut, repaired));
        Brought brought;
        ASSERT_NO_FATAL_FAILURE(ExpectCopyHoldsWhatTheCutKept(repaired, signals, length, brought));
        const std::int64_t bound = LowerBound(signals, length);
        EXPECT_GE(brought.samples, bound);
        std::printf("cut at %5.1f %%: %d signals, %lld samples back (at least %lld)\n", 100.0 * length / bytes.size(),
                    brought.signals, static_cast<long long>(brought.samples), static_cast<long long>(bound));
    }
}

} // namespace
