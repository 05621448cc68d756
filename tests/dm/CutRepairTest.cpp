// Trace files cut short, as an interrupted copy or a full disk leaves them.
// Wherever the cut falls, the repaired copy opens, and it holds every sample
// whose blocks and source record lie before the cut, each exact; it holds no
// sample the sound file does not.

#include "TraceTestSupport.h"

#include "../app/SampleTrace.h"
#include "dm/IndexEntry.h"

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
    // End of the source's record in the file.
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
    const std::vector<BlockInfo> blocks = WalkBlocks(ReadAll(path));
    const auto endOf = [&blocks](std::uint32_t id) {
        const BlockInfo* block = FindLive(blocks, id);
        return block != nullptr ? block->position + DM::BlockHeaderSize + block->stored
                                : std::numeric_limits<std::uint64_t>::max();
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
            SoundSignal sound{source->GetName(), signal->GetName(), ReadSamples(signal), endOf(source->GetBlockId()), {}};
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

// Checks the copy against the sound file cut at length bytes.
void ExpectCopyHoldsWhatTheCutKept(const std::filesystem::path& repaired, const std::vector<SoundSignal>& sound,
                                   std::uint64_t length)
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
            EXPECT_EQ(static_cast<std::int64_t>(samples.size()), signal->GetSampleCount()) << "read to its end";
            ASSERT_LE(samples.size(), sound[s].samples.size());
            // Samples of lost blocks come back without value; every other one is exact.
            for (std::size_t k = 0; k < samples.size(); ++k) {
                if ((samples[k].stamp & DM::NoValueFlag) != 0 && (sound[s].samples[k].stamp & DM::NoValueFlag) == 0)
                    continue;
                ASSERT_EQ(samples[k], sound[s].samples[k]) << "sample " << k;
            }
            for (const auto& stretch : sound[s].stretches) {
                if (stretch.end > length)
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
    const Bytes bytes = ReadAll(sound);
    for (const int percent : {13, 37, 50, 71, 93, 99, 100}) {
        SCOPED_TRACE("cut at " + std::to_string(percent) + " %");
        const std::uint64_t length = bytes.size() * percent / 100;
        const auto cut = Path("cut.kvtrace");
        WriteAll(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        const auto repaired = Path("cut-repaired.kvtrace");
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(cut, repaired));
        ASSERT_NO_FATAL_FAILURE(ExpectCopyHoldsWhatTheCutKept(repaired, signals, length));
    }
}

} // namespace
