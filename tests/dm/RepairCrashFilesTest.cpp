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
    // Of them, those with value, and the most of those that stand in time
    // order within the signal's times.
    int64_t withValue = 0;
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
        entry.withValue = std::count_if(entry.samples.begin(), entry.samples.end(),
                                        [](const Sample& s) { return (s.stamp & DM::NoValueFlag) == 0; });
        entry.inOrder = InOrderWithValue(entry.samples, signal.GetMinTime(), signal.GetMaxTime());
    });
    (void)trace.Close();
    return out;
}

std::filesystem::path CrashFilePath(const char* file)
{
    return std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files" / file;
}

// Where a pair of values differs with the damaged block's earlier copies
// kept and gone, the first is for the file as kept.
template <typename T>
using KeptAndAlone = std::pair<T, T>;

struct CrashFile {
    const char* file;
    // The block the damage hit; 0 when the file holds no earlier copy of it.
    uint32_t damagedBlock;
    // The undamaged trace the file was made from, when it is one of the
    // crash files too: every sample of the copy stands in it, under its
    // signal at its stamp with its bytes.
    const char* original;
    size_t signals;
    // Samples with value the copy holds of these signals; -1: the copy
    // holds no such signal.
    std::map<std::wstring, KeptAndAlone<int64_t>> held;
    // Samples with value the copy holds in all, and those the report says
    // the damaged file held and the copy lacks.
    KeptAndAlone<int64_t> total;
    KeptAndAlone<uint64_t> shortfall;
    // Signals whose name was lost with the earlier copies, by their name in
    // the original: the copy names them anew.
    std::map<std::wstring, std::wstring> renamedAlone = {};
};

// The undamaged two-minute trace holds this many samples with value
// (and 30 without).
constexpr int64_t Whole = 132'795;
// So does the five-signal trace, none without value.
constexpr int64_t FiveWhole = 2'000;

void PrintTo(const CrashFile& file, std::ostream* out)
{
    *out << file.file;
}

// Every sample with value of the copy stands in the original: under the
// same signal, at its stamp, with its bytes.
void ExpectEverySampleInOriginal(const TraceSamples& copy, const TraceSamples& original,
                                 const std::map<std::wstring, std::wstring>& renamed)
{
    for (const auto& [name, signal] : copy) {
        SCOPED_TRACE(name);
        std::wstring originalName = name;
        for (const auto& [was, now] : renamed)
            if (now == name)
                originalName = was;
        const auto source = original.find(originalName);
        ASSERT_NE(source, original.end());
        std::map<int64_t, Bytes> byStamp;
        for (const Sample& s : source->second.samples)
            byStamp[s.stamp] = s.bytes;
        for (size_t k = 0; k < signal.samples.size(); ++k) {
            const Sample& s = signal.samples[k];
            if ((s.stamp & DM::NoValueFlag) != 0)
                continue;
            const auto there = byStamp.find(s.stamp);
            ASSERT_NE(there, byStamp.end()) << "sample " << k << " at a stamp the original does not hold";
            ASSERT_EQ(there->second, s.bytes) << "sample " << k;
        }
    }
}

class RepairCrashFiles : public blockfile_test::ScratchFolder, public ::testing::WithParamInterface<CrashFile> {};

TEST_P(RepairCrashFiles, CopyHoldsWhatTheDamagedFileServedAndClaimsNothingMore)
{
    const CrashFile& c = GetParam();
    const Bytes original = ReadAll(CrashFilePath(c.file));
    ASSERT_FALSE(original.empty());
    const TraceSamples undamaged = c.original != nullptr ? ReadTrace(CrashFilePath(c.original)) : TraceSamples{};
    for (const bool alone : {false, true}) {
        if (alone && c.damagedBlock == 0)
            continue;
        SCOPED_TRACE(alone ? "the damaged block's earlier copies gone" : "as kept");
        Bytes file = original;
        if (alone) {
            // The damaged copy is the live one the scan meets last.
            std::vector<BlockInfo> copies;
            for (const BlockInfo& b : ScanLiveBlocks(file, true))
                if (b.id == c.damagedBlock)
                    copies.push_back(b);
            ASSERT_GE(copies.size(), 2u);
            const auto damagedCopy = std::find_if(copies.rbegin(), copies.rend(),
                                                  [](const BlockInfo& b) { return b.magic == DM::LiveBlockMagic; });
            ASSERT_NE(damagedCopy, copies.rend());
            for (const BlockInfo& b : copies)
                if (b.position != damagedCopy->position)
                    DestroyBlock(file, b);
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
        // Signals named anew are kept.
        size_t left = c.signals + (alone ? c.renamedAlone.size() : 0);
        for (const auto& [name, counts] : c.held)
            left -= (alone ? counts.second : counts.first) < 0 ? 1 : 0;
        EXPECT_EQ(copy.size(), left) << "the copy keeps every signal it can, with or without samples";

        int64_t total = 0;
        for (const auto& [name, signal] : copy) {
            SCOPED_TRACE(name);
            EXPECT_EQ(signal.claimed, static_cast<int64_t>(signal.samples.size())) << "claims only what it reads";
            for (size_t k = 1; k < signal.samples.size(); ++k)
                ASSERT_LT(signal.samples[k - 1].stamp & DM::StampTimeMask, signal.samples[k].stamp & DM::StampTimeMask)
                    << k;
            total += signal.withValue;
        }
        const std::map<std::wstring, std::wstring> renamed = alone ? c.renamedAlone : std::map<std::wstring, std::wstring>{};
        for (const auto& [name, signal] : served) {
            SCOPED_TRACE(name);
            if (c.held.count(name) != 0)
                continue;
            const auto kept = copy.find(renamed.count(name) != 0 ? renamed.at(name) : name);
            const int64_t held = kept == copy.end() ? 0 : kept->second.inOrder;
            EXPECT_GE(held * 100, signal.inOrder * 98) << "what the damaged file served in order, less 2 per cent";
        }
        for (const auto& [name, counts] : c.held) {
            SCOPED_TRACE(name);
            const int64_t expected = alone ? counts.second : counts.first;
            const auto kept = copy.find(name);
            ASSERT_EQ(kept != copy.end(), expected >= 0);
            if (kept != copy.end()) {
                EXPECT_EQ(kept->second.withValue, expected);
            }
        }
        if (c.original != nullptr)
            ExpectEverySampleInOriginal(copy, undamaged, renamed);
        // The report counts what the copy holds against what was found.
        EXPECT_EQ(repairer.GetRecoveredSignalCount(), copy.size());
        EXPECT_EQ(repairer.GetFoundSignalCount(), c.signals);
        EXPECT_EQ(total, alone ? c.total.second : c.total.first);
        EXPECT_EQ(repairer.GetRecoveredSampleCount(), static_cast<uint64_t>(total));
        const uint64_t shortfall = alone ? c.shortfall.second : c.shortfall.first;
        EXPECT_EQ(repairer.GetFoundSampleCount() - repairer.GetRecoveredSampleCount(), shortfall);
        // The dialog's words on what the copy lacks: only then, and of
        // signals only when one is missing.
        const std::wstring told = DM::RepairShortfallText(
            {repairer.GetRecoveredSignalCount(), repairer.GetFoundSignalCount(), repairer.GetRecoveredSampleCount(),
             repairer.GetFoundSampleCount()});
        EXPECT_EQ(told.empty(), shortfall == 0 && copy.size() == c.signals) << WideToUtf8(told);
        EXPECT_EQ(told.find(L"signals") == std::wstring::npos, copy.size() == c.signals);
    }
}

const char* const TwoMinutes = "repair-record-damage-original.kvtrace";
const char* const FiveSignals = "repair-five-signal-original.kvtrace";
const char* const Repeated = "repair-record-signals-repeated-original.kvtrace";

const CrashFile CrashFiles[] = {
    {"repair-trace-record-damaged.kvtrace", 1, nullptr, 14, {{L"Diagnostics/Frame", {240, 240}}}, {Whole, Whole}, {0, 0}},
    {"repair-source-record-damaged.kvtrace", 40, nullptr, 14, {{L"Diagnostics/Frame", {240, 240}}}, {Whole, Whole},
     {0, 0}},
    // The earlier copy holds all stamps; without it the samples up to the
    // first stamp out of order and the 18,876 after it that stand in order.
    // Stamps that the damage flagged as without value are no samples.
    {"repair-stamps-out-of-order.kvtrace", 4, nullptr, 14, {{L"Engine/EngineSpeed", {115'000, 109'588}}},
     {Whole, Whole - 5'412}, {0, 2'885}},
    // Video's record names another signal's block; its data block names its own.
    {"repair-index-names-another-block.kvtrace", 48, nullptr, 14, {{L"Camera/Video", {230, 230}}}, {Whole, Whole},
     {0, 0}},
    // The damaged copy holds 4 stamps and a first-sample number of 512; no
    // sample is invented before them, and the 116 values without stamps are
    // no samples.
    {"repair-first-sample-number-shifted.kvtrace", 36, nullptr, 14, {{L"Bench/Mode", {120, 4}}},
     {Whole, Whole - 116}, {0, 0}},
    // A vertical tab where a line break was opens a signal's record.
    {"repair-signal-record-control-char.kvtrace", 5, nullptr, 14, {{L"Engine/Torque", {12'000, 12'000}}},
     {Whole, Whole}, {0, 0}},
    // Seven bytes inserted into StationCode's only data block shift its
    // values: they are no whole samples. Its earlier copy holds them; without
    // it none of them comes back.
    {"repair-data-block-grown.kvtrace", 22, nullptr, 14, {{L"Bench/StationCode", {120, 0}}}, {Whole, Whole - 120},
     {0, 120}},
    // A record naming another signal's data block, or one bit of it, keeps
    // its own index: nothing changes hands.
    {"repair-record-names-another-data-block.kvtrace", 5, TwoMinutes, 14,
     {{L"Engine/EngineSpeed", {115'000, 115'000}}, {L"Engine/Odometer", {120, 120}}}, {Whole, Whole}, {0, 0}},
    {"repair-record-data-block-one-bit.kvtrace", 50, TwoMinutes, 14,
     {{L"Diagnostics/Frame", {240, 240}}, {L"Camera/Video", {230, 230}}}, {Whole, Whole}, {0, 0}},
    // A lost sample size is taken where the type and the blocks agree.
    {"repair-sample-size-tag-lost.kvtrace", 5, TwoMinutes, 14, {{L"Engine/OilTemperature", {1'200, 1'200}}},
     {Whole, Whole}, {0, 0}},
    // A lost name comes from the record's earlier copy; without it the
    // samples stay under a name that says it was lost.
    {"repair-name-tag-lost.kvtrace", 5, TwoMinutes, 14, {{L"Engine/EngineSpeed", {115'000, -1}}}, {Whole, Whole},
     {0, 0}, {{L"Engine/EngineSpeed", L"Engine/Recovered signal 0 (name lost)"}}},
    // No single type has 8-byte samples: the signal whose type was lost
    // is left out and counted, not shown as integers.
    {"repair-signal-type-lost.kvtrace", 0, FiveSignals, 5, {{L"Bus/Wide", {-1, -1}}}, {FiveWhole - 400, 0},
     {400, 0}},
    // A list naming one data block two million times, named by two shared
    // time blocks: neither is the list's, and the block keeps its own.
    {"repair-shared-time-list-2m.kvtrace", 0, FiveSignals, 5, {}, {FiveWhole, 0}, {0, 0}},
    // A time base's record naming a data block of another signal of the same
    // shape and times: its own index, whose blocks name it, outweighs that
    // one reference, and neither signal takes the other's samples.
    {"repair-time-base-names-another-data-block.kvtrace", 42, FiveSignals, 5,
     {{L"Bench/Base", {400, 400}}, {L"Bus/Wide", {400, 400}}}, {FiveWhole, FiveWhole}, {0, 0}},
    // An index entry dropped for naming a block the file does not hold
    // takes nothing of its neighbour's: the block it named keeps its samples.
    {"repair-index-entry-names-absent-block.kvtrace", 0, FiveSignals, 5, {{L"Bus/Wide", {400, 400}}},
     {FiveWhole, FiveWhole}, {0, 0}},
    // A stamp cut from the first pair of a file its writer never closed: the
    // pair is no killed writer's, whose last pairs alone are left unequal,
    // and its 99 samples are left out and counted.
    {"repair-stamp-cut-in-unclosed-file.kvtrace", 0, FiveSignals, 5, {{L"Bus/Wide", {300, 300}}},
     {FiveWhole - 100, FiveWhole - 100}, {99, 99}},
    // Signals whose entries a record repeats 35 times over are one signal
    // each, and keep their samples.
    {"repair-record-signals-repeated.kvtrace", 3, Repeated, 14,
     {{L"Engine/Torque", {12'000, 12'000}}, {L"Engine/Gear", {1'200, 1'200}}, {L"Engine/Ignition", {120, 120}},
      {L"Engine/Odometer", {120, 120}}},
     {Whole, Whole}, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Files, RepairCrashFiles, ::testing::ValuesIn(CrashFiles),
                         [](const ::testing::TestParamInfo<CrashFile>& info) {
                             std::string name = std::filesystem::path(info.param.file).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
