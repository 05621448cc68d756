// The damaged sample traces of crash-files/README.md through the repair:
// each copy opens, claims only what it reads, holds what the damaged file
// served in time order, and its report says what did not come back. Each
// file also goes through with the damaged block's earlier copies gone, as
// when their space had been taken again, so that the copy must come from
// what the damaged block itself still holds.

#include "TraceTestSupport.h"

#include "TestPaths.h"
#include "core/TextHelpers.h"
#include "dm/RepairReport.h"

#include <algorithm>
#include <map>
#include <ostream>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

struct SignalSamples {
    int64_t claimed = 0;
    std::vector<Sample> samples;
    // The most samples with value that stand in time order within the
    // signal's times.
    int64_t inOrder = 0;
};
using TraceSamples = std::map<std::wstring, SignalSamples>;

int64_t InOrderWithValue(const std::vector<Sample>& samples, int64_t begin, int64_t end)
{
    std::vector<int64_t> runEnds;
    for (const Sample& s : samples) {
        const int64_t t = s.stamp & DM::StampTimeMask;
        if ((s.stamp & DM::NoValueFlag) != 0 || t < begin || t >= end)
            continue;
        const auto place = std::lower_bound(runEnds.begin(), runEnds.end(), t);
        if (place == runEnds.end())
            runEnds.push_back(t);
        else
            *place = t;
    }
    return static_cast<int64_t>(runEnds.size());
}

// Every signal of the trace at path as a look reads it; empty when the
// trace does not open.
TraceSamples ReadTrace(const std::filesystem::path& path)
{
    TraceSamples out;
    DM::Trace trace;
    if (trace.Open(path, false, true) != 0)
        return out;
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        SignalSamples& entry = out[source.GetName() + L"/" + signal.GetName()];
        entry.claimed = signal.GetSampleCount();
        entry.samples = ReadSamples(&signal);
        entry.inOrder = InOrderWithValue(entry.samples, signal.GetMinTime(), signal.GetMaxTime());
    });
    (void)trace.Close();
    return out;
}

struct CrashFile {
    const char* file;
    uint32_t damagedBlock;
    // Samples the copy holds of these signals, with and without the earlier
    // copies of the damaged block.
    std::map<std::wstring, std::pair<int64_t, int64_t>> held;
    // Samples the copy holds in all, and those the report says the damaged
    // file held and the copy lacks, with and without them.
    std::pair<int64_t, int64_t> total;
    std::pair<uint64_t, uint64_t> shortfall;
};

// The undamaged trace holds this many samples.
constexpr int64_t Whole = 132'825;

void PrintTo(const CrashFile& file, std::ostream* out)
{
    *out << file.file;
}

// Every file was made from one trace of 14 signals.
constexpr size_t SignalsOfTheOriginal = 14;

class RepairCrashFiles : public blockfile_test::ScratchFolder, public ::testing::WithParamInterface<CrashFile> {};

TEST_P(RepairCrashFiles, CopyHoldsWhatTheDamagedFileServedAndClaimsNothingMore)
{
    const CrashFile& c = GetParam();
    const Bytes original = ReadAll(std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files" / c.file);
    ASSERT_FALSE(original.empty());
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "the damaged block's earlier copies gone" : "as kept");
        Bytes file = original;
        if (alone) {
            std::vector<BlockInfo> copies;
            for (const BlockInfo& b : ScanLiveBlocks(file, true))
                if (b.id == c.damagedBlock)
                    copies.push_back(b);
            ASSERT_GE(copies.size(), 2u);
            // The damaged copy was stored last.
            for (size_t i = 0; i + 1 < copies.size(); ++i)
                DestroyBlock(file, copies[i]);
        }
        const auto damaged = Path("damaged.kvtrace");
        const auto repaired = Path("repaired.kvtrace");
        std::filesystem::remove(repaired);
        WriteAll(damaged, file);
        const TraceSamples served = ReadTrace(damaged);

        DM::CRepairer repairer;
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, damaged, repaired));
        const TraceSamples copy = ReadTrace(repaired);
        ASSERT_FALSE(copy.empty()) << "the copy opens";
        EXPECT_EQ(copy.size(), SignalsOfTheOriginal) << "the copy keeps every signal, with or without samples";

        int64_t total = 0;
        for (const auto& [name, signal] : copy) {
            SCOPED_TRACE(name);
            EXPECT_EQ(signal.claimed, static_cast<int64_t>(signal.samples.size())) << "claims only what it reads";
            for (size_t k = 1; k < signal.samples.size(); ++k)
                ASSERT_LT(signal.samples[k - 1].stamp & DM::StampTimeMask, signal.samples[k].stamp & DM::StampTimeMask)
                    << k;
            total += signal.claimed;
        }
        for (const auto& [name, signal] : served) {
            SCOPED_TRACE(name);
            const auto kept = copy.find(name);
            const int64_t held = kept == copy.end() ? 0 : kept->second.inOrder;
            EXPECT_GE(held * 100, signal.inOrder * 98) << "what the damaged file served in order, less 2 per cent";
        }
        for (const auto& [name, counts] : c.held) {
            SCOPED_TRACE(name);
            const auto kept = copy.find(name);
            ASSERT_NE(kept, copy.end());
            EXPECT_EQ(kept->second.claimed, alone ? counts.second : counts.first);
        }
        // The report counts what the copy holds against what was found.
        EXPECT_EQ(repairer.GetRecoveredSignalCount(), copy.size());
        EXPECT_EQ(repairer.GetFoundSignalCount(), SignalsOfTheOriginal);
        EXPECT_EQ(total, alone ? c.total.second : c.total.first);
        EXPECT_EQ(repairer.GetRecoveredSampleCount(), static_cast<uint64_t>(total));
        const uint64_t shortfall = alone ? c.shortfall.second : c.shortfall.first;
        EXPECT_EQ(repairer.GetFoundSampleCount() - repairer.GetRecoveredSampleCount(), shortfall);
        // The dialog's words on what the copy lacks: only then, and then only
        // of samples.
        const std::wstring told = DM::RepairShortfallText(
            {repairer.GetRecoveredSignalCount(), repairer.GetFoundSignalCount(), repairer.GetRecoveredSampleCount(),
             repairer.GetFoundSampleCount()});
        EXPECT_EQ(told.empty(), shortfall == 0) << WideToUtf8(told);
        EXPECT_EQ(told.find(L"signals"), std::wstring::npos);
    }
}

const CrashFile CrashFiles[] = {
    {"repair-trace-record-damaged.kvtrace", 1, {{L"Diagnostics/Frame", {240, 240}}}, {Whole, Whole}, {0, 0}},
    {"repair-source-record-damaged.kvtrace", 40, {{L"Diagnostics/Frame", {240, 240}}}, {Whole, Whole}, {0, 0}},
    // The earlier copy holds all stamps; without it the samples up to the
    // first stamp out of order and the 18,876 after it that stand in order.
    {"repair-stamps-out-of-order.kvtrace", 4, {{L"Engine/EngineSpeed", {115'000, 109'588}}},
     {Whole, Whole - 5'412}, {0, 5'412}},
    // Video's record names another signal's block; its data block names its own.
    {"repair-index-names-another-block.kvtrace", 48, {{L"Camera/Video", {240, 240}}}, {Whole, Whole}, {0, 0}},
    // The damaged copy holds 4 stamps and a first-sample number of 512; no
    // sample is invented before them, and the 116 values without stamps are
    // no samples.
    {"repair-first-sample-number-shifted.kvtrace", 36, {{L"Bench/Mode", {120, 4}}}, {Whole, Whole - 116}, {0, 0}},
    // A vertical tab where a line break was opens a signal's record.
    {"repair-signal-record-control-char.kvtrace", 5, {{L"Engine/Torque", {12'000, 12'000}}}, {Whole, Whole}, {0, 0}},
    // The bytes a data block grew by are no samples.
    {"repair-data-block-grown.kvtrace", 22, {}, {Whole, Whole}, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Files, RepairCrashFiles, ::testing::ValuesIn(CrashFiles),
                         [](const ::testing::TestParamInfo<CrashFile>& info) {
                             std::string name = std::filesystem::path(info.param.file).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
