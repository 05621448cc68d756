/*
 * Tests how a Signal hands out one stored block at a time for reading. FindBlockBySample and
 * FindBlockByTime return a block's data and stamp view along with its first sample and count, and
 * stamps[count] is the time just past the block's last sample. A lookup holds its block pair until
 * ReleaseReadBlocks, and while one thread holds a pair, another thread's lookup waits. Further
 * cases cover reads while another thread appends, a record whose sample count is behind the stored
 * blocks, and how SplitSamples cuts a block's bytes into samples.
 */
#include "SignalStoreFixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/CXmlArchive.h"

namespace {

class SignalReadTest : public SignalStoreFixture {
protected:
    // Ten 8-byte samples at 100, 200, ... 1000, four to a block.
    DM::Signal* TenSamples()
    {
        // A target of 4 + 8 * 4 = 36 bytes closes each block after four samples, so the ten
        // samples land in blocks starting at samples 0, 4 and 8, and the last block holds two.
        DM::DataBlockTarget = 4 + 8 * 4;
        DM::Signal* s = Add(L"S", 8);
        for (int64_t i = 0; i < 10; ++i)
            EXPECT_EQ(s->AddSample(&i, 8, 100 * (i + 1)), 0u);
        return s;
    }
};

struct Lookup {
    // Every field starts at a sentinel, so a test can tell an output the lookup never wrote from
    // one it did.
    unsigned code = 99;
    int64_t first = -7;
    int64_t count = -7;
    int64_t start = -7; // stamp of the block's first sample
    int64_t end = -7;   // stamps[count]
    int64_t timeOut = -7;
};

Lookup BySample(DM::Signal* s, int64_t index)
{
    Lookup r;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    // first goes in as the wanted sample and comes back as the first sample of the block holding
    // it; for example 3 becomes 0.
    r.first = index;
    r.code = s->FindBlockBySample(r.first, data, length, stamps, r.count);
    if (r.count > 0) {
        r.start = stamps[0];
        r.end = stamps[r.count];
    }
    return r;
}

Lookup ByTime(DM::Signal* s, int64_t time)
{
    Lookup r;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    // timeOut goes in as the wanted time and comes back as the stamp of the chosen block's first
    // sample; for example 499 gives 100.
    r.timeOut = time;
    r.code = s->FindBlockByTime(r.timeOut, data, length, stamps, r.first, r.count);
    if (r.count > 0) {
        r.start = stamps[0];
        r.end = stamps[r.count];
    }
    return r;
}


TEST_F(SignalReadTest, LookupBySampleAtBlockEdges)
{
    DM::Signal* s = TenSamples();
    struct Case {
        int64_t index;
        unsigned code;
        int64_t first, count, start, end;
    };
    // Index 3 is the last sample of block 0 and 4 the first of block 1, and block 0 ends at 500,
    // the next block's first stamp. Index 10, one past the last sample, succeeds with no samples.
    // Index -1 fails with code 11 and leaves first as given.
    const Case cases[] = {
        {0, 0, 0, 4, 100, 500},   {3, 0, 0, 4, 100, 500}, {4, 0, 4, 4, 500, 900},
        {9, 0, 8, 2, 900, 1001}, {10, 0, 10, 0, -7, -7}, {-1, 11, -1, 0, -7, -7},
    };
    for (const auto& c : cases) {
        const Lookup r = BySample(s, c.index);
        EXPECT_EQ(r.code, c.code) << c.index;
        EXPECT_EQ(r.first, c.first) << c.index;
        EXPECT_EQ(r.count, c.count) << c.index;
        EXPECT_EQ(r.start, c.start) << c.index;
        EXPECT_EQ(r.end, c.end) << c.index;
    }
    (void)s->ReleaseReadBlocks(); // nothing held is no failure here
}

TEST_F(SignalReadTest, LookupByTimeAtBlockEdges)
{
    DM::Signal* s = TenSamples();
    struct Case {
        int64_t time;
        int64_t timeOut, first, count, end;
    };
    // A time of 499 still selects block 0, and 500, the first stamp of block 1, selects block 1.
    // Every case returns code 0.
    const Case cases[] = {
        {0, 100, 0, 4, 500},     // before the first stamp: the first block
        {499, 100, 0, 4, 500},   {500, 500, 4, 4, 900},
        {1000, 900, 8, 2, 1001}, // maxTime − 1: the last block, ending at maxTime
        {1001, 1001, -1, 0, -7}, // maxTime: nothing
    };
    for (const auto& c : cases) {
        const Lookup r = ByTime(s, c.time);
        EXPECT_EQ(r.code, 0u) << c.time;
        EXPECT_EQ(r.timeOut, c.timeOut) << c.time;
        EXPECT_EQ(r.first, c.first) << c.time;
        EXPECT_EQ(r.count, c.count) << c.time;
        EXPECT_EQ(r.end, c.end) << c.time;
    }
    (void)s->ReleaseReadBlocks(); // nothing held is no failure here
}

TEST_F(SignalReadTest, OneThreadHoldsOnePairAndOthersWait)
{
    DM::Signal* s = TenSamples();
    ASSERT_EQ(BySample(s, 0).count, 4);
    ASSERT_EQ(BySample(s, 5).count, 4);

    std::atomic<bool> done{false};
    // This lookup must wait while the main thread still holds its pair, so done stays false until
    // the main thread releases.
    std::thread other([&] {
        const Lookup r = BySample(s, 9);
        EXPECT_EQ(r.first, 8);
        EXPECT_EQ(s->ReleaseReadBlocks(), 0u);
        done = true;
    });
    // The pause gives the other thread time to reach its lookup before done is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(s->ReleaseReadBlocks(), 0u);
    EXPECT_EQ(s->ReleaseReadBlocks(), 11u); // the two lookups held one pair
    other.join();
    EXPECT_TRUE(done.load());
}

TEST_F(SignalReadTest, ReaderSeesConsistentSamplesWhileAppending)
{
    DM::DataBlockTarget = 4096;
    DM::Signal* s = Add(L"Live", 8);
    constexpr int64_t total = 60000;
    std::atomic<bool> finished{false};
    std::thread appender([&] {
        for (int64_t i = 0; i < total; ++i)
            ASSERT_EQ(s->AddSample(&i, 8, i * 1000), 0u);
        finished = true;
    });
    int64_t checked = 0;
    // Each round re-reads the newest 500 samples while the appender keeps adding, and the loop
    // ends only once appending is finished and at least one sample has been checked.
    while (!finished || checked == 0) {
        const int64_t n = s->GetSampleCount();
        for (int64_t index = n > 500 ? n - 500 : 0; index < n;) {
            int64_t first = index, count = 0;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            DM::StampView stamps;
            ASSERT_EQ(s->FindBlockBySample(first, data, length, stamps, count), 0u);
            ASSERT_GT(count, 0);
            ASSERT_GE(length, count * 8);
            for (int64_t i = 0; i < count; ++i) {
                int64_t v = 0;
                std::memcpy(&v, data + 8 * i, 8);
                ASSERT_EQ(v, first + i);
                ASSERT_EQ(stamps[i], (first + i) * 1000);
            }
            ASSERT_GT(stamps[count], stamps[count - 1]);
            checked += count;
            // first + count is the next block's first sample, so the walk moves block by block up
            // to the count taken at the start of the round.
            index = first + count;
        }
    }
    (void)s->ReleaseReadBlocks(); // nothing held is no failure here
    appender.join();
    EXPECT_EQ(ReadAll(s).size(), static_cast<size_t>(total));
}

TEST_F(SignalReadTest, CountEndsAtTheRecordsSamplesWhenTheBlocksHoldMore)
{
    DM::Signal* s = TenSamples();
    s->UnpinBlocks();
    // A record saved before the last sample reached it: Samples 9, while the
    // last block's stamps and data hold two samples.
    const std::string text = "<Signal index=\"4\"><Name>N</Name><Type>13</Type><SampleSize>8</SampleSize>"
                             "<MinTime>100</MinTime><MaxTime>901</MaxTime><Samples>9</Samples><DirBlockId>" +
                             std::to_string(s->GetIndexBlockId()) +
                             "</DirBlockId><DataBlockId>0</DataBlockId><TimeBlockId>0</TimeBlockId></Signal>";
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), true);
    ASSERT_TRUE(doc.FindElement("Signal", false, true));
    CXmlArchive element = doc.GetElementArchive(false);
    // This signal reads the same index block as s but takes its sample count (9) and MaxTime (901)
    // from the record.
    const auto behind = DM::Signal::Load(element, source.get(), &context, 4);
    ASSERT_NE(behind, nullptr);

    // Sample 8 is in the last block, which stores two samples, but the count stops at the record's
    // ninth sample. The count is therefore 1, and the block ends at 901 rather than at the stored
    // stamp 1000.
    const Lookup bySample = BySample(behind.get(), 8);
    EXPECT_EQ(bySample.code, 0u);
    EXPECT_EQ(bySample.first, 8);
    EXPECT_EQ(bySample.count, 1);
    EXPECT_EQ(bySample.start, 900);
    EXPECT_EQ(bySample.end, 901); // the record's MaxTime
    const Lookup byTime = ByTime(behind.get(), 900);
    EXPECT_EQ(byTime.code, 0u);
    EXPECT_EQ(byTime.count, 1);
    EXPECT_EQ(byTime.end, 901);
    EXPECT_EQ(BySample(behind.get(), 9).count, 0);
    (void)behind->ReleaseReadBlocks(); // nothing held is no failure here
}

TEST_F(SignalReadTest, SplitSamplesNeverPassesTheLength)
{
    DM::Signal* fixed = Add(L"F", 4);
    const uint8_t bytes[10] = {};
    std::vector<uint32_t> sizes, offsets;
    EXPECT_EQ(fixed->SplitSamples(bytes, 10, 2, sizes, offsets), 0u);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4}));
    // Three samples need 12 bytes, more than the 10 given, so the split fails with code 3 after
    // sizing the two that fit.
    EXPECT_EQ(fixed->SplitSamples(bytes, 10, 3, sizes, offsets), 3u);
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(fixed->SplitSamples(nullptr, 0, 1, sizes, offsets), 11u);
    // A count of zero succeeds and leaves sizes empty, clearing the previous call's results.
    EXPECT_EQ(fixed->SplitSamples(bytes, 10, 0, sizes, offsets), 0u);
    EXPECT_TRUE(sizes.empty());
}

} // namespace
