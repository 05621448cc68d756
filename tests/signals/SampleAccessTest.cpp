#include "SignalTestFixture.h"

#include "dm/Block.h"
#include "dm/ByteOrder.h"
#include "dm/StampView.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "signals/SignalDataType.h"
#include "signals/TickCount.h"

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

namespace {

constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kNoValue = CSignal::NoValueBit;

class SampleAccess : public SignalTest {
protected:
    DWORD Later() const { return GetTickCount() + 10000; }

    // Doubles at 10, 20, ... with values 1, 2, ...; four samples per block.
    DM::Signal* Doubles(int count)
    {
        DM::DataBlockTarget = 4 + 8 * 4;
        DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
        for (int i = 0; i < count; ++i)
            Append(stored, {{10 * (i + 1), i + 1.0}});
        return stored;
    }
};

// Locks and unlocks the block at 10 on a thread of its own; the count it got.
std::future<int> LockFromAnotherThread(CSignal& signal)
{
    return std::async(std::launch::async, [&signal] {
        std::int64_t t = 10, e = 0, f = 0;
        const void* d = nullptr;
        const std::int64_t* ts = nullptr;
        const int count = signal.LockBlock(&t, &e, &d, &ts, &f);
        signal.Unlock();
        return count;
    });
}

} // namespace

TEST_F(SampleAccess, AChunkIsDrawnWithTheSizeOfTheLockedBlock)
{
    DM::Signal* stored = AddStored(L"Text", SDT_STR8, -1);
    AppendBytes(stored, 10, {'a', 'b'});
    AppendBytes(stored, 20, {'c'});
    auto signal = Make(stored);
    std::int64_t time = 10;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = -1;
    ASSERT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 2);
    plat::Bitmap bitmap(8, 8);
    plat::DC dc(bitmap);
    signal->DrawChunk(dc, nullptr, 0, data, times, 2);
    // Two length prefixes and three bytes.
    EXPECT_EQ(GetTestPluginChunkSize(*signal->GetPlugin()), 5u);
    signal->Unlock();
}

TEST_F(SampleAccess, LockedBlocksCarryTheOffsetAndKeepBit62)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{100, 1.0}, {200, std::nullopt}, {300, 3.0}});
    auto signal = Make(stored);
    signal->SetTimeOffset(2 * kSecond);

    std::int64_t time = 2 * kSecond + 250;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = -1;
    ASSERT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 3);
    EXPECT_EQ(time, 2 * kSecond + 100);
    EXPECT_EQ(end, 2 * kSecond + 301);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(times[0], 2 * kSecond + 100);
    EXPECT_EQ(times[1], (2 * kSecond + 200) | kNoValue);
    EXPECT_EQ(times[3], 2 * kSecond + 301);
    std::wstring text;
    EXPECT_EQ(signal->GetValueText(text, 2, false), L"3");
    signal->Unlock();
    EXPECT_TRUE(signal->GetValueText(text, 2, false).empty()); // nothing cached after the last unlock

    // Before the offset moves the signal there is nothing.
    time = 50;
    EXPECT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 3); // the first block
    signal->Unlock();
    time = 2 * kSecond + 301;
    EXPECT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 0);
}

TEST_F(SampleAccess, LockingBlocksInTurnAnswersEachBlocksOwnStamps)
{
    DM::Signal* stored = Doubles(10); // blocks 10..40, 50..80, 90..100
    auto signal = Make(stored);
    const auto lock = [&signal](std::int64_t at) {
        std::int64_t time = at, end = 0, first = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        const int count = signal->LockBlock(&time, &end, &data, &times, &first);
        std::vector<std::int64_t> stamps(times, times + count + 1);
        signal->Unlock();
        return stamps;
    };
    EXPECT_EQ(lock(10), (std::vector<std::int64_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(lock(50), (std::vector<std::int64_t>{50, 60, 70, 80, 90}));
    EXPECT_EQ(lock(10), (std::vector<std::int64_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(lock(90), (std::vector<std::int64_t>{90, 100, 101}));
    // The last block grows in place; the same block answers its new samples.
    Append(stored, {{110, 11.0}});
    EXPECT_EQ(lock(90), (std::vector<std::int64_t>{90, 100, 110, 111}));
    // A new offset shifts the same block's stamps.
    signal->SetTimeOffset(kSecond);
    EXPECT_EQ(lock(kSecond + 90),
              (std::vector<std::int64_t>{kSecond + 90, kSecond + 100, kSecond + 110, kSecond + 111}));
}

TEST_F(SampleAccess, NestedLocksNeedAsManyUnlocks)
{
    auto signal = Make(Doubles(3));
    std::int64_t time = 10, end = 0, first = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    ASSERT_GT(signal->LockBlock(&time, &end, &data, &times, &first), 0);
    time = 10;
    ASSERT_GT(signal->LockBlock(&time, &end, &data, &times, &first), 0);

    auto other = LockFromAnotherThread(*signal);
    signal->Unlock();
    // The block stays cached and readable until the last unlock.
    std::wstring text;
    EXPECT_EQ(signal->GetValueText(text, 0, false), L"1");
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    signal->Unlock();
    EXPECT_EQ(other.get(), 3);
    signal->Unlock(); // not held: ignored

    // A nested lock that finds nothing leaves no block of the outer one cached:
    // the storage let go of it.
    time = 10;
    ASSERT_GT(signal->LockBlock(&time, &end, &data, &times, &first), 0);
    EXPECT_EQ(signal->GetValueText(text, 0, false), L"1");
    time = 1000;
    EXPECT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 0);
    EXPECT_TRUE(signal->GetValueText(text, 0, false).empty());
    EXPECT_FALSE(signal->GetSampleAt(99, nullptr, nullptr, nullptr));
    EXPECT_TRUE(signal->GetValueText(text, 0, false).empty());
    signal->Unlock();
}

TEST_F(SampleAccess, FindSampleOfSampledSignalsAndEventStreams)
{
    DM::Signal* sampled = AddStored(L"Sampled", SDT_DOUBLE, 8);
    DM::Signal* events = AddStored(L"Events", SDT_DOUBLE, 8, true);
    for (DM::Signal* s : {sampled, events})
        Append(s, {{100, 1.0}, {200, std::nullopt}, {300, 3.0}});
    auto a = Make(sampled);
    auto e = Make(events);
    a->SetTimeOffset(kSecond);
    e->SetTimeOffset(kSecond);

    std::int64_t index = 0, time = 0;
    std::wstring text;
    double value = 0.0;
    ASSERT_TRUE(a->FindSample(kSecond + 150, &index, &time, &text, &value));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(time, kSecond + 100);
    EXPECT_EQ(text, L"1");
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(e->FindSample(kSecond + 150, &index, &time, &text, &value));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(e->FindSample(kSecond + 300, &index, &time, &text, &value));
    EXPECT_EQ(value, 3.0);

    // The end time answers the last sample of sampled signals only.
    ASSERT_TRUE(a->FindSample(a->GetEndTime(), &index, &time, &text, &value));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(time, kSecond + 300);
    EXPECT_FALSE(e->FindSample(e->GetEndTime(), &index, nullptr, nullptr, nullptr));
    EXPECT_FALSE(a->FindSample(kSecond + 99, &index, nullptr, nullptr, nullptr));

    // A sample without value is found, with bit 62, no text and NaN.
    text = L"stale";
    ASSERT_TRUE(a->FindSample(kSecond + 250, &index, &time, &text, &value));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(time, (kSecond + 200) | kNoValue);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(std::isnan(value));

    ASSERT_TRUE(a->GetSampleAt(2, &time, &text, &value));
    EXPECT_EQ(time, kSecond + 300);
    EXPECT_FALSE(a->GetSampleAt(3, &time, &text, &value));
    EXPECT_EQ(time, 0);
    EXPECT_FALSE(a->GetSampleAt(-1, nullptr, nullptr, nullptr));
}

TEST_F(SampleAccess, SampleSearchesFindTheRightSampleInEveryBlock)
{
    auto signal = Make(Doubles(10));
    for (int i = 0; i < 10; ++i) {
        std::int64_t index = -1;
        double value = 0.0;
        // The last sample's span ends one nanosecond after it.
        ASSERT_TRUE(signal->FindSample(10 * (i + 1) + (i < 9 ? 5 : 0), &index, nullptr, nullptr, &value)) << i;
        EXPECT_EQ(index, i);
        EXPECT_EQ(value, i + 1.0);
        ASSERT_TRUE(signal->FindSample(10 * (i + 1), &index, nullptr, nullptr, nullptr)) << i;
        EXPECT_EQ(index, i);
    }
}

// Texts of varying-size samples come from the split of the block just read,
// also when the block before had the same number of samples.
TEST_F(SampleAccess, VaryingSizeTextsFollowTheCachedBlock)
{
    DM::DataBlockTarget = 12;
    DM::Signal* stored = AddStored(L"Text", SDT_STR8, -1);
    // Blocks of two samples whose lengths differ from block to block.
    const std::vector<std::string> words = {"a", "bbbbb", "ccc", "ddd", "eeeee", "f"};
    for (std::size_t i = 0; i < words.size(); ++i)
        AppendBytes(stored, 10 * static_cast<std::int64_t>(i + 1), std::vector<std::uint8_t>(words[i].begin(), words[i].end()));
    std::vector<std::int64_t> blockCounts;
    for (std::int64_t index = 0; index < 6;) {
        std::int64_t first = index, count = 0;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        ASSERT_EQ(stored->FindBlockBySample(first, data, length, stamps, count), 0u);
        ASSERT_GT(count, 0);
        blockCounts.push_back(count);
        index = first + count;
    }
    (void)stored->ReleaseReadBlocks(); // the last read found nothing and holds nothing
    ASSERT_EQ(blockCounts, (std::vector<std::int64_t>{2, 2, 2}));
    auto signal = Make(stored);
    // Under an outer lock of the first block, as the table view reads while
    // a search looks elsewhere.
    std::int64_t time = 10, end = 0, first = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    ASSERT_EQ(signal->LockBlock(&time, &end, &data, &times, &first), 2);
    std::wstring text;
    EXPECT_EQ(signal->GetValueText(text, 1, false), L"bbbbb");
    for (std::size_t i = 0; i < words.size(); ++i) {
        ASSERT_TRUE(signal->GetSampleAt(static_cast<std::int64_t>(i), nullptr, &text, nullptr)) << i;
        EXPECT_EQ(text, std::wstring(words[i].begin(), words[i].end())) << i;
    }
    signal->Unlock();
}

TEST_F(SampleAccess, NearestEdgeOfABooleanSignal)
{
    DM::Signal* stored = AddStored(L"Switch", SDT_BOOL, 1);
    Append(stored, {{10, 0}, {20, 0}, {30, 1}, {40, 1}});
    auto signal = Make(stored);
    for (const std::int64_t from : {25, 35}) {
        std::int64_t time = from;
        EXPECT_TRUE(signal->FindNearestEdge(&time, CSignal::UnlimitedWindow, 3, Later())) << from;
        EXPECT_EQ(time, 30) << from;
        time = from;
        EXPECT_TRUE(signal->FindNearestValueChange(&time, CSignal::UnlimitedWindow, Later())) << from;
        EXPECT_EQ(time, 30) << from;
    }
    std::int64_t time = 15;
    EXPECT_FALSE(signal->FindNearestEdge(&time, 5, 3, Later())); // 30 lies outside the window
    EXPECT_TRUE(signal->FindNearestEdge(&time, 15, 3, Later()));
    time = 35;
    EXPECT_FALSE(signal->FindNearestEdge(&time, CSignal::UnlimitedWindow, CSignal::SearchForward, Later()));
}

TEST_F(SampleAccess, NearestEdgeCrossesBlocksAndStopsAtGaps)
{
    DM::DataBlockTarget = 4 + 2;
    DM::Signal* stored = AddStored(L"Switch", SDT_BOOL, 1);
    Append(stored, {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 1}, {60, 1}, {70, 1}, {80, std::nullopt}, {90, 0}});
    auto signal = Make(stored);
    std::int64_t time = 15;
    EXPECT_TRUE(signal->FindNearestEdge(&time, CSignal::UnlimitedWindow, 3, Later()));
    EXPECT_EQ(time, 50);
    time = 75;
    EXPECT_TRUE(signal->FindNearestEdge(&time, CSignal::UnlimitedWindow, 3, Later()));
    EXPECT_EQ(time, 50); // forward meets the gap at 80
    // A passed deadline ends the search at the first block boundary.
    time = 15;
    EXPECT_FALSE(signal->FindNearestEdge(&time, CSignal::UnlimitedWindow, 3, 0));
    EXPECT_EQ(time, 15);
    // Every block is released again: another thread can lock.
    auto other = LockFromAnotherThread(*signal);
    EXPECT_GT(other.get(), 0);
}

TEST_F(SampleAccess, NearestValueChangeAsksThePlugin)
{
    DM::Signal* stored = AddStored(L"Level", SDT_DOUBLE, 8);
    Append(stored, {{10, 1.0}, {20, 1.0}, {30, 2.0}, {40, 2.0}, {50, 2.0}, {60, 3.0}, {70, 3.0}});
    auto signal = Make(stored);
    std::int64_t time = 45;
    EXPECT_TRUE(signal->FindNearestValueChange(&time, CSignal::UnlimitedWindow, Later()));
    EXPECT_EQ(time, 60); // 60 and 30 lie 15 away: the forward result stays
    time = 35;
    EXPECT_TRUE(signal->FindNearestValueChange(&time, CSignal::UnlimitedWindow, Later()));
    EXPECT_EQ(time, 30);
    time = 45;
    EXPECT_FALSE(signal->FindNearestValueChange(&time, 10, Later()));
}

TEST_F(SampleAccess, ObservedRangeOfBooleansIsZeroToOne)
{
    DM::Signal* stored = AddStored(L"Switch", SDT_BOOL, 1);
    Append(stored, {{10, 1}, {20, 1}});
    auto signal = Make(stored);
    EXPECT_FALSE(signal->UpdateValueRange());
    EXPECT_EQ(signal->GetMin(), 0.0);
    EXPECT_EQ(signal->GetMax(), 1.0);
}

TEST_F(SampleAccess, ObservedRangeScansValuedSamples)
{
    DM::DataBlockTarget = 4 + 8 * 4;
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{10, 5.0}, {20, std::nullopt}, {30, -2.0}, {40, 7.5}, {50, 1.0}, {60, 3.0}});
    auto signal = Make(stored);
    while (signal->GetMinMaxProgress() < 6)
        signal->UpdateValueRange();
    EXPECT_EQ(signal->GetMin(), -2.0);
    EXPECT_EQ(signal->GetMax(), 7.5);
    EXPECT_FALSE(signal->UpdateValueRange());
    Append(stored, {{70, 9.0}});
    EXPECT_TRUE(signal->UpdateValueRange());
    EXPECT_EQ(signal->GetMax(), 9.0);
}

TEST_F(SampleAccess, ObservedRangeWaitsWhileAnotherSignalsDamageIsUnreported)
{
    DM::Signal* damaged = AddStored(L"Damaged", SDT_DOUBLE, 8);
    DM::Signal* sound = AddStored(L"Sound", SDT_DOUBLE, 8);
    Append(damaged, {{10, 1.0}, {20, 2.0}});
    Append(sound, {{10, 5.0}, {20, 6.0}});
    auto first = Make(damaged);
    auto second = Make(sound);
    // The only index entry of the damaged signal starts beyond its samples.
    DM::Block* index = nullptr;
    ASSERT_EQ(blocks->AccessBlock(damaged->GetIndexBlockId(), index, DM::AccessMode::Exclusive), 0u);
    DM::StoreLE64(index->GetData() + 8, 7);
    blocks->ReleaseBlock(index, DM::AccessMode::Exclusive, true);

    EXPECT_FALSE(first->UpdateValueRange());
    EXPECT_EQ(first->GetMinMaxProgress(), std::numeric_limits<std::int64_t>::max()) << "its scan ends for good";
    EXPECT_FALSE(second->UpdateValueRange());
    EXPECT_EQ(second->GetMinMaxProgress(), 0) << "refused while the damage is unreported";
    // What the document does once it has reported the damage.
    blocks->IgnoreStoredError();
    EXPECT_TRUE(second->UpdateValueRange());
    EXPECT_EQ(second->GetMax(), 6.0);
}

TEST_F(SampleAccess, ValueRangeInATimeWindowStopsAtTheWindowsEnd)
{
    auto signal = Make(Doubles(12)); // values 1 … 12 at 10 … 120, blocks of four
    while (signal->GetMinMaxProgress() < 12)
        signal->UpdateValueRange();

    // A window inside the first block is complete even with the deadline past.
    double min = 1e300, max = -1e300;
    EXPECT_TRUE(signal->GetValueRangeInTimeRange(15, 35, &min, &max, 0));
    EXPECT_EQ(min, 1.0); // the value at 10 holds at 15
    EXPECT_EQ(max, 3.0);

    // So is a window that ends exactly where a block ends: the next block
    // begins at its end and holds none of its samples.
    min = 1e300, max = -1e300;
    EXPECT_TRUE(signal->GetValueRangeInTimeRange(15, 50, &min, &max, 0));
    EXPECT_EQ(min, 1.0);
    EXPECT_EQ(max, 4.0);

    // With time enough, a window over several blocks takes only its samples.
    min = 1e300, max = -1e300;
    EXPECT_TRUE(signal->GetValueRangeInTimeRange(45, 95, &min, &max, Later()));
    EXPECT_EQ(min, 4.0);
    EXPECT_EQ(max, 9.0);

    // An unfinished window answers incomplete with the whole signal's range.
    min = 1e300, max = -1e300;
    EXPECT_FALSE(signal->GetValueRangeInTimeRange(20, 115, &min, &max, 0));
    EXPECT_EQ(min, 1.0);
    EXPECT_EQ(max, 12.0);
}
