/*
 * Tests signals that share a time base. Calling ShareTimeWith(0) on the signal in slot 0 makes it
 * a base, and calling it on other signals ties them to that base, after which they read their
 * stamps from the base. A dependent's block pairs use the base's time block, whose payload names a
 * list block holding the data block ids of each signal in the share. A block closing in one signal
 * closes it in the others, keeping their index entries aligned. Reads of a lagging dependent, or
 * of one whose base is being appended to concurrently, must stay within the dependent's own
 * samples.
 */
#include "SignalStoreFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"

namespace {

class SignalTimeBaseTest : public SignalStoreFixture {
protected:
    // Kind and raw payload of a block.
    std::pair<uint8_t, std::vector<uint8_t>> Payload(uint32_t id)
    {
        DM::Block* b = nullptr;
        EXPECT_EQ(blocks->AccessBlock(id, b, DM::AccessMode::Read), 0u);
        // A failed access returns an empty kind and payload, which the callers' expectations then
        // reject.
        if (b == nullptr)
            return {};
        std::pair<uint8_t, std::vector<uint8_t>> out{b->GetKind(),
                                                     std::vector<uint8_t>(b->GetData(), b->GetData() + b->GetLength())};
        blocks->ReleaseBlock(b, DM::AccessMode::Read, false);
        return out;
    }
};

TEST_F(SignalTimeBaseTest, ShareTimeWithNeedsABaseAndNoSamples)
{
    DM::Signal* base = Add(L"Base", 8);
    DM::Signal* dep = Add(L"Dep", 8);
    DM::Signal* other = Add(L"Other", 8);
    EXPECT_EQ(dep->ShareTimeWith(0), 15u);  // slot 0 is not a time base yet
    EXPECT_EQ(dep->ShareTimeWith(40), 15u); // no signal in that slot
    // Slot 0 becomes a time base once its own signal calls ShareTimeWith(0), and a dependent may
    // then join it once.
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dep->ShareTimeWith(0), 0u);
    EXPECT_EQ(dep->ShareTimeWith(0), 15u); // already has a time base
    const double v = 1;
    ASSERT_EQ(other->AddSample(&v, 8, 1), 0u);
    EXPECT_EQ(other->ShareTimeWith(0), 15u); // has samples
}

TEST_F(SignalTimeBaseTest, DependentsTakeTheBaseStampsAcrossBlocks)
{
    // A target of 4 + 8 * 3 = 28 bytes closes each base block after three samples, so seven
    // samples form blocks of 3, 3 and 1.
    DM::DataBlockTarget = 4 + 8 * 3;
    DM::Signal* base = Add(L"Base", 8);
    DM::Signal* dep = Add(L"Dep", 4);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dep->ShareTimeWith(0), 0u);

    const int32_t d = 5;
    EXPECT_EQ(dep->AddSample(&d, 4, 10), 15u); // before the base's sample
    EXPECT_EQ(dep->GetSampleCount(), 0);
    for (int64_t i = 0; i < 7; ++i) {
        const int32_t value = static_cast<int32_t>(i * 10);
        ASSERT_EQ(base->AddSample(&i, 8, 10 + i), 0u);
        // The dependent's sample 2 has no value but still takes a place and a stamp, and it reads
        // back as zero.
        ASSERT_EQ(dep->AddSample(i == 2 ? nullptr : &value, 4, 10 + i), 0u);
    }
    const auto be = Entries(base), de = Entries(dep);
    ASSERT_EQ(be.size(), 3u);
    ASSERT_EQ(de.size(), 3u);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < be.size(); ++i) {
        EXPECT_EQ(de[i].timeBlockId, be[i].timeBlockId);
        EXPECT_EQ(de[i].firstSample, be[i].firstSample);
        EXPECT_EQ(de[i].startTime, be[i].startTime);
        const auto [kind, time] = Payload(be[i].timeBlockId);
        EXPECT_EQ(kind, DM::BlockKind::SharedTime);
        // The shared time block's first four bytes, little endian, name a list block of data block
        // ids: the base's first, then the dependent's, 8 bytes for two signals.
        const auto [listKind, list] = Payload(DM::LoadLE32(time.data()));
        EXPECT_EQ(listKind, DM::BlockKind::SharedTimeList);
        ASSERT_EQ(list.size(), 8u);
        EXPECT_EQ(DM::LoadLE32(list.data()), be[i].dataBlockId);
        EXPECT_EQ(DM::LoadLE32(list.data() + 4), de[i].dataBlockId);
    }
    const auto all = ReadAll(dep);
    ASSERT_EQ(all.size(), 7u);
    for (int64_t i = 0; i < 7; ++i) {
        EXPECT_EQ(all[i].stamp, 10 + i); // the base's stamps: a dependent's own value gaps are not flagged
        int32_t v = 0;
        std::memcpy(&v, all[i].bytes.data(), 4);
        EXPECT_EQ(v, i == 2 ? 0 : i * 10);
    }
    // The last sample has a value, so LastValueSample is 6, and MaxTime is the last stamp 16 plus
    // 1.
    EXPECT_EQ(dep->GetLastValueSample(), 6);
    EXPECT_EQ(dep->GetMaxTime(), 17);
}

TEST_F(SignalTimeBaseTest, ReadingALaggingDependentLeavesTheBaseStampsAlone)
{
    DM::Signal* base = Add(L"Base", 8);
    DM::Signal* dep = Add(L"Dep", 8);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dep->ShareTimeWith(0), 0u);
    for (int64_t i = 0; i < 3; ++i) {
        ASSERT_EQ(base->AddSample(&i, 8, 100 + 10 * i), 0u);
        ASSERT_EQ(dep->AddSample(&i, 8, 100 + 10 * i), 0u);
    }
    const int64_t last = 3;
    ASSERT_EQ(base->AddSample(&last, 8, 130), 0u); // the dependent lags by one sample

    int64_t first = 0, count = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    ASSERT_EQ(dep->FindBlockBySample(first, data, length, stamps, count), 0u);
    EXPECT_EQ(count, 3); // its own samples, not the base's four stamps
    EXPECT_EQ(stamps[3], 121); // its maxTime
    (void)dep->ReleaseReadBlocks(); // nothing held is no failure here

    // The base's newest stamp was not overwritten by the lookup.
    Reopen();
    // After reopening, slot 0 holds the base, and its fourth stamp is still 130, not the 121 the
    // dependent's lookup gave as its end.
    const auto all = ReadAll(source->GetSignal(0));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].stamp, 130);
}

TEST_F(SignalTimeBaseTest, LargeDependentSamplesCloseTheBaseBlockToo)
{
    DM::DataBlockTarget = 4096;
    // A 1-byte base, 1000-byte varying frames and 2-byte values share one time base, so only the
    // frames can bring a block to the target.
    DM::Signal* base = Add(L"Base", 1);
    DM::Signal* dep = Add(L"Frame", -1);
    DM::Signal* small = Add(L"Small", 2);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dep->ShareTimeWith(0), 0u);
    ASSERT_EQ(small->ShareTimeWith(0), 0u);
    std::vector<uint8_t> frame(1000);
    for (int64_t i = 0; i < 40; ++i) {
        const uint8_t b = static_cast<uint8_t>(i);
        std::memset(frame.data(), b, frame.size());
        const uint16_t s = static_cast<uint16_t>(i);
        ASSERT_EQ(base->AddSample(&b, 1, i), 0u) << i;
        ASSERT_EQ(dep->AddSample(frame.data(), 1000, i), 0u) << i;
        ASSERT_EQ(small->AddSample(&s, 2, i), 0u) << i;
    }
    const auto be = Entries(base), de = Entries(dep), se = Entries(small);
    EXPECT_EQ(be.size(), 8u); // five frames of 1002 bytes reach the target
    ASSERT_EQ(de.size(), be.size());
    ASSERT_EQ(se.size(), be.size());
    for (size_t i = 0; i < be.size(); ++i) {
        EXPECT_EQ(de[i].timeBlockId, be[i].timeBlockId);
        // The small signal's blocks start at the same samples as the base's, though its own bytes
        // never come near the target.
        EXPECT_EQ(se[i].firstSample, be[i].firstSample);
        // A frame block may pass the 4096-byte target by less than one frame, so blocks close on
        // the frame that reaches the target.
        EXPECT_LT(Payload(de[i].dataBlockId).second.size(), 4096u + 1002u);
    }
    const auto frames = ReadAll(dep);
    ASSERT_EQ(frames.size(), 40u);
    for (int64_t i = 0; i < 40; ++i) {
        EXPECT_EQ(frames[i].stamp, i);
        EXPECT_EQ(frames[i].bytes, std::vector<uint8_t>(1000, static_cast<uint8_t>(i)));
    }
    EXPECT_EQ(ReadAll(small).size(), 40u);
}

TEST_F(SignalTimeBaseTest, DependentIsReadWhileTheBaseAppends)
{
    DM::DataBlockTarget = 2048;
    DM::Signal* base = Add(L"Base", 8);
    DM::Signal* dep = Add(L"Dep", 8);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dep->ShareTimeWith(0), 0u);
    constexpr int64_t total = 20000;
    std::atomic<bool> finished{false};
    std::thread appender([&] {
        for (int64_t i = 0; i < total; ++i) {
            ASSERT_EQ(base->AddSample(&i, 8, i * 10), 0u);
            const int64_t v = -i;
            ASSERT_EQ(dep->AddSample(&v, 8, i * 10), 0u);
        }
        finished = true;
    });
    int64_t checked = 0;
    // Each round re-reads up to the newest 300 dependent samples while the appender adds to the
    // base and then the dependent. Between those two adds the dependent lags the base by one
    // sample.
    while (!finished || checked == 0) {
        const int64_t n = dep->GetSampleCount();
        int64_t index = n > 300 ? n - 300 : 0;
        while (index < n) {
            int64_t first = index, count = 0;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            DM::StampView stamps;
            ASSERT_EQ(dep->FindBlockBySample(first, data, length, stamps, count), 0u);
            ASSERT_GT(count, 0);
            for (int64_t i = 0; i < count; ++i) {
                int64_t v = 0;
                std::memcpy(&v, data + 8 * i, 8);
                // The value is the negated index and the stamp is index * 10, so a value or stamp
                // taken from any other sample fails here.
                ASSERT_EQ(v, -(first + i));
                ASSERT_EQ(stamps[i], (first + i) * 10);
            }
            checked += count;
            index = first + count;
        }
    }
    (void)dep->ReleaseReadBlocks(); // nothing held is no failure here
    appender.join();
    EXPECT_EQ(ReadAll(dep).size(), static_cast<size_t>(total));
}

} // namespace
