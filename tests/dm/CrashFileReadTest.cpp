// Damaged traces of crash-files/README.md opened as the viewer opens them,
// without a repair: each serves every sample its index can place, only a
// block that cannot be right answers 3, and a writable open leaves only such
// a file to be repaired at the next open.

#include "TraceTestSupport.h"

#include "TestPaths.h"
#include "dm/BlockManager.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceStatus.h"

#include <map>
#include <ostream>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

const std::filesystem::path KeptFolder = std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files";

struct KeptFile {
    const char* name;
    const char* file;
    // The signal whose block cannot be right, if any: its reads answer 3.
    // Every other signal reads each sample it claims.
    const wchar_t* damaged;
    int64_t samplesRead;
    // Applied to the file's bytes first, if given.
    void (*change)(Bytes&) = nullptr;
};

void PrintTo(const KeptFile& file, std::ostream* out)
{
    *out << file.name;
}

// Puts back the two stamps of StationCode's time block that the damage
// garbled; its far-out first-sample number stays.
void MendStationCodeStamps(Bytes& file)
{
    const BlockInfo* stored = nullptr;
    const auto blocks = ScanLiveBlocks(file);
    for (const BlockInfo& b : blocks)
        if (b.id == 23)
            stored = &b;  // the last copy stored is the one in use
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->compressorId, DM::CompressorId::None);
    uint8_t* stamps = file.data() + stored->position + DM::BlockHeaderSize + DM::TimeBlockHeader::Length;
    for (const int64_t k : {29, 34})
        DM::StoreLE64(stamps + 8 * k, static_cast<uint64_t>(DM::LoadLE64(stamps) + k * 1'000'000'000));
}

const KeptFile KeptFiles[] = {
    // A time block's own first-sample number is far out and not read; the
    // same block's stamps 29 and 34 go back, which makes it damaged.
    {"FarOutFirstSample", "repair-time-block-first-sample.kvtrace", L"Bench/StationCode", 63'911 - 60},
    {"FarOutFirstSampleWithItsStampsMended", "repair-time-block-first-sample.kvtrace", nullptr, 63'911,
     MendStationCodeStamps},
    // A shared time block's own first-sample number is far out.
    {"EarlierRepairsCopy", "earlier-repair-copy-shared-time.kvtrace", nullptr, 2'000},
    // EngineSpeed's only time block holds stamps that go back.
    {"StampsOutOfOrder", "repair-stamps-out-of-order.kvtrace", L"Engine/EngineSpeed", 132'825 - 115'000},
};

class CrashFileRead : public blockfile_test::ScratchFolder, public ::testing::WithParamInterface<KeptFile> {};

TEST_P(CrashFileRead, ServesWhatTheIndexPlacesAndLeavesOnlyDamageForTheRepair)
{
    const KeptFile& c = GetParam();
    Bytes original = ReadAll(KeptFolder / c.file);
    ASSERT_FALSE(original.empty());
    if (c.change != nullptr) {
        ASSERT_NO_FATAL_FAILURE(c.change(original));
    }
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        const auto path = Path("trace.kvtrace");
        WriteAll(path, original);
        {
            DM::Trace trace;
            ASSERT_EQ(trace.Open(path, false, readOnly), 0u);
            int64_t read = 0;
            ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
                const std::wstring name = source.GetName() + L"/" + signal.GetName();
                SCOPED_TRACE(name);
                const auto samples = ReadSamples(&signal);
                read += static_cast<int64_t>(samples.size());
                if (c.damaged != nullptr && name == c.damaged) {
                    EXPECT_TRUE(samples.empty());
                    EXPECT_NE(trace.GetBlockManager().GetErrorText().find(L"DM::Signal::FindBlockBySample"),
                              std::wstring::npos);
                    // As the document goes on once it has told the user.
                    trace.IgnoreStoredError();
                    return;
                }
                ASSERT_EQ(static_cast<int64_t>(samples.size()), signal.GetSampleCount());
                for (size_t k = 1; k < samples.size(); ++k)
                    ASSERT_LE(samples[k - 1].stamp & DM::StampTimeMask, samples[k].stamp & DM::StampTimeMask) << k;
            });
            EXPECT_EQ(read, c.samplesRead);
            DM::TraceStatus status;
            trace.GetStatus(status);
            EXPECT_EQ(status.errorState, c.damaged != nullptr ? 3 : 0);
            EXPECT_EQ(trace.Close(), c.damaged != nullptr && !readOnly ? 3u : 0u);
        }
        if (readOnly) {
            EXPECT_EQ(ReadAll(path), original) << "a look never writes";
        }
        // Closed as it was, or kept unclosed for the repair.
        DM::Trace again;
        EXPECT_EQ(again.Open(path, false, true), c.damaged != nullptr && !readOnly ? 3u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CrashFileRead, ::testing::ValuesIn(KeptFiles),
                         [](const ::testing::TestParamInfo<KeptFile>& info) { return std::string(info.param.name); });

// The earlier repair renumbered the index entries of Bench's shared time
// blocks and left one block's own number far out: every sample still reads
// with the stamp and value its trace was written with.
TEST(EarlierRepairsCopy, ReadsEverySampleAsItsTraceWasWritten)
{
    struct Written {
        uint32_t signal;  // what ValueOf tells apart
        uint32_t size;
        int64_t offset;   // of the stamps from RegularStamp
    };
    const std::map<std::wstring, Written> written = {
        {L"Bus/Wide", {0, 8, 0}},    {L"Bus/Narrow", {1, 1, 0}},        {L"Bus/Twin", {2, 8, 500'000}},
        {L"Bench/Base", {3, 8, 0}}, {L"Bench/Dependent", {4, 2, 0}},
    };
    DM::Trace trace;
    ASSERT_EQ(trace.Open(KeptFolder / "earlier-repair-copy-shared-time.kvtrace", false, true), 0u);
    size_t signals = 0;
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        const std::wstring name = source.GetName() + L"/" + signal.GetName();
        SCOPED_TRACE(name);
        const auto w = written.find(name);
        ASSERT_NE(w, written.end());
        ++signals;
        const auto samples = ReadSamples(&signal);
        ASSERT_EQ(samples.size(), 400u);
        for (int64_t k = 0; k < 400; ++k) {
            ASSERT_EQ(samples[k].stamp, RegularStamp(k) + w->second.offset) << k;
            ASSERT_EQ(samples[k].bytes, ValueOf(w->second.signal, k, w->second.size)) << k;
        }
    });
    EXPECT_EQ(signals, written.size());
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_EQ(status.errorState, 0);
    EXPECT_EQ(trace.Close(), 0u);
}

} // namespace
