// A read-only look at a closed trace with one damaged block: the signal that
// owns the block loses what the block held, and nothing else is lost.

#include "TraceTestSupport.h"

#include "dm/Compressors.h"
#include "dm/IndexEntry.h"
#include "dm/TraceStatus.h"

using namespace trace_test;

namespace {

class DamagedRead : public blockfile_test::ScratchFolder {
protected:
    // Three signals of 8-byte samples in blocks of 100; the data block of
    // signal 0's second entry is stored again holding two bytes.
    void SetUp() override
    {
        ScratchFolder::SetUp();
        path = Path("damaged.kvtrace");
        WriteTrace(path, {8, 8, 8}, 500, 804);
        const uint32_t indexId = IndexIdOfFirstSignal();
        DM::BlockManager blocks;
        ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
        DM::Block index(0, 0, 0);
        ASSERT_EQ(blocks.ReadBlock(indexId, index), 0u);
        const DM::IndexEntry second = DM::IndexEntry::Read(index.GetData() + DM::IndexEntry::Size);
        DM::Block cut(second.dataBlockId, DM::BlockKind::SignalData, DM::CompressorId::Zlib);
        cut.Resize(2);
        ASSERT_EQ(blocks.WriteBlock(cut), 0u);
        ASSERT_EQ(blocks.CloseFile(false), 0u);
    }

    uint32_t IndexIdOfFirstSignal()
    {
        DM::Trace trace;
        EXPECT_EQ(trace.Open(path, false, true), 0u);
        const uint32_t id = trace.GetSource(0)->GetSignal(0)->GetIndexBlockId();
        EXPECT_EQ(trace.Close(), 0u);
        return id;
    }

    // The samples of every block that reads, going on past one that does not.
    static std::vector<int64_t> ReadableSamples(DM::Signal* signal)
    {
        std::vector<int64_t> read;
        for (int64_t next = 0; next < signal->GetSampleCount();) {
            int64_t first = next, count = 0;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            DM::StampView stamps;
            if (signal->FindBlockBySample(first, data, length, stamps, count) == 0 && count > 0) {
                for (int64_t k = 0; k < count; ++k)
                    read.push_back(first + k);
                next = first + count;
            } else {
                next += 100;
            }
        }
        (void)signal->ReleaseReadBlocks();
        return read;
    }

    std::filesystem::path path;
};

TEST_F(DamagedRead, ReadOnlyLookReadsEveryBlockButTheDamagedOne)
{
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, true), 0u);
    // A small cache: blocks must keep leaving it after the failure.
    trace.SetMemoryLimit(16 * 1024);
    DM::Source* source = trace.GetSource(0);
    const auto damaged = ReadableSamples(source->GetSignal(0));
    EXPECT_EQ(damaged.size(), 400u) << "all but the damaged block's 100";
    EXPECT_EQ(std::count_if(damaged.begin(), damaged.end(), [](int64_t k) { return k >= 100 && k < 200; }), 0);
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_EQ(status.errorState, 3) << "the damage is kept to be reported";
    for (uint32_t s = 1; s < 3; ++s) {
        SCOPED_TRACE(s);
        const auto samples = ReadSamples(source->GetSignal(s));
        ASSERT_EQ(samples.size(), 500u);
        for (int64_t k = 0; k < 500; ++k)
            ASSERT_EQ(samples[k].bytes, ValueOf(s, k, 8)) << k;
    }
    // The blocks of the last read are released after its eviction ran; the
    // 33 blocks read take twice that.
    trace.GetStatus(status);
    EXPECT_LE(status.unlockedBytes, 20u * 1024) << "the cache stays near its limit";
    EXPECT_EQ(trace.Close(), 0u);
}

TEST_F(DamagedRead, WritableTraceRefusesReadsAfterTheFailureUntilItIsReported)
{
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, false), 0u);
    trace.SetMemoryLimit(16 * 1024);
    DM::Source* source = trace.GetSource(0);
    (void)ReadableSamples(source->GetSignal(0));
    EXPECT_TRUE(ReadSamples(source->GetSignal(1)).empty()) << "nothing more is read from a file that may be written";
    trace.IgnoreStoredError();
    for (uint32_t s = 1; s < 3; ++s)
        EXPECT_EQ(ReadSamples(source->GetSignal(s)).size(), 500u) << s;
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_LE(status.unlockedBytes, 20u * 1024) << "blocks keep leaving the cache while the error waits";
    (void)trace.Close();
}

} // namespace
