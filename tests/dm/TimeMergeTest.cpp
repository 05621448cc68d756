#include "SignalStoreFixture.h"

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/TimeMergeTurns.h"

namespace {

class TimeMergeTest : public SignalStoreFixture {
protected:
    // Three finished blocks of four samples and an open one, at the given stamps.
    DM::Signal* Filled(const wchar_t* name, int64_t flaggedSample = -1)
    {
        DM::DataBlockTarget = 4 + 4 * 4;
        DM::Signal* s = Add(name, 4);
        for (int32_t i = 0; i < 14; ++i)
            EXPECT_EQ(s->AddSample(i == flaggedSample ? nullptr : &i, 4, 1000 + 10 * i), 0u);
        return s;
    }

    DM::IndexEntry Entry(DM::Signal* s, uint32_t k)
    {
        DM::Block* index = nullptr;
        EXPECT_EQ(blocks->AccessBlock(s->GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        const DM::IndexEntry e = DM::IndexEntry::Read(index->GetData() + k * DM::IndexEntry::Size);
        blocks->ReleaseBlock(index, DM::AccessMode::Read, false);
        return e;
    }

    // Kind of a block and its payload as u32 words; kind 0 when the block is gone.
    std::pair<uint8_t, std::vector<uint32_t>> Words(uint32_t id)
    {
        DM::Block* b = nullptr;
        if (blocks->AccessBlock(id, b, DM::AccessMode::Read) != 0)
            return {0, {}};
        std::vector<uint32_t> words;
        for (uint32_t pos = 0; pos + 4 <= b->GetLength(); pos += 4)
            words.push_back(DM::LoadLE32(b->GetData() + pos));
        const uint8_t kind = b->GetKind();
        blocks->ReleaseBlock(b, DM::AccessMode::Read, false);
        return {kind, words};
    }
};

TEST_F(TimeMergeTest, IdenticalBlocksEndWithOneSharedBlock)
{
    DM::Signal* s = Filled(L"S");
    DM::Signal* p = Filled(L"P");
    const auto samplesBefore = ReadAll(s);
    const DM::IndexEntry s0 = Entry(s, 0), p0 = Entry(p, 0);

    s->MergeTimeBlocks(p);
    EXPECT_EQ(s->GetTimeMergeProgress(), 1u);
    EXPECT_EQ(Entry(s, 0).timeBlockId, p0.timeBlockId);
    EXPECT_EQ(Words(p0.timeBlockId).first, DM::BlockKind::SharedTime);
    EXPECT_EQ(Words(p0.timeBlockId).second[0], s0.timeBlockId); // its list is S's old time block
    const auto list = Words(s0.timeBlockId);
    EXPECT_EQ(list.first, DM::BlockKind::SharedTimeList);
    EXPECT_EQ(list.second, (std::vector<uint32_t>{p0.dataBlockId, s0.dataBlockId}));

    // Keep merging until only the open pair is left; it is never merged.
    for (int i = 0; i < 5; ++i)
        s->MergeTimeBlocks(p);
    EXPECT_EQ(s->GetTimeMergeProgress(), 3u);
    EXPECT_NE(Entry(s, 3).timeBlockId, Entry(p, 3).timeBlockId);
    EXPECT_EQ(ReadAll(s), samplesBefore);

    // Appending goes on, and everything survives saving and reopening.
    const int32_t v = 99;
    ASSERT_EQ(s->AddSample(&v, 4, 5000), 0u);
    Reopen();
    DM::Signal* back = source->GetSignal(0);
    EXPECT_EQ(back->GetTimeMergeProgress(), 3u);
    auto expected = samplesBefore;
    expected.push_back({5000, {99, 0, 0, 0}});
    EXPECT_EQ(ReadAll(back), expected);
    EXPECT_EQ(ReadAll(source->GetSignal(1)).size(), 14u);
}

TEST_F(TimeMergeTest, ThirdSignalJoinsTheSharedBlock)
{
    DM::Signal* s = Filled(L"S");
    DM::Signal* p = Filled(L"P");
    DM::Signal* r = Filled(L"R");
    const DM::IndexEntry s0 = Entry(s, 0), p0 = Entry(p, 0), r0 = Entry(r, 0);
    s->MergeTimeBlocks(p);
    r->MergeTimeBlocks(s);
    EXPECT_EQ(r->GetTimeMergeProgress(), 1u);
    EXPECT_EQ(Entry(r, 0).timeBlockId, p0.timeBlockId);
    EXPECT_EQ(Words(s0.timeBlockId).second, (std::vector<uint32_t>{p0.dataBlockId, s0.dataBlockId, r0.dataBlockId}));
    EXPECT_EQ(ReadAll(r), ReadAll(p));
    // Looking up a deleted block leaves an error in the store, so this goes last.
    EXPECT_EQ(Words(r0.timeBlockId).first, 0u);
}

TEST_F(TimeMergeTest, TwoSharedBlocksFoldIntoTheLowerList)
{
    DM::Signal* a = Filled(L"A");
    DM::Signal* b = Filled(L"B");
    DM::Signal* c = Filled(L"C");
    DM::Signal* d = Filled(L"D");
    a->MergeTimeBlocks(b); // B's block is shared; its list is A's old time block
    c->MergeTimeBlocks(d); // D's block is shared; its list is C's old time block, a higher id
    const uint32_t kept = Entry(b, 0).timeBlockId;
    const uint32_t dropped = Entry(d, 0).timeBlockId;
    const uint32_t keptList = Entry(a, 0).timeBlockId == kept ? Words(kept).second[0] : 0;
    const uint32_t droppedList = Words(dropped).second[0];
    ASSERT_LT(keptList, droppedList);

    // D's entry moves over; C still uses the dropped block, so B stays at entry 0.
    b->MergeTimeBlocks(d);
    EXPECT_EQ(Entry(d, 0).timeBlockId, kept);
    EXPECT_EQ(b->GetTimeMergeProgress(), 0u);
    // C's entry follows, the dropped list empties and B moves on.
    b->MergeTimeBlocks(c);
    EXPECT_EQ(Entry(c, 0).timeBlockId, kept);
    EXPECT_EQ(b->GetTimeMergeProgress(), 1u);
    EXPECT_EQ(Words(keptList).second, (std::vector<uint32_t>{Entry(b, 0).dataBlockId, Entry(a, 0).dataBlockId,
                                                              Entry(d, 0).dataBlockId, Entry(c, 0).dataBlockId}));
    const auto expected = ReadAll(a);
    for (DM::Signal* s : {b, c, d})
        EXPECT_EQ(ReadAll(s), expected);
    EXPECT_EQ(Words(dropped).first, 0u);
}

TEST_F(TimeMergeTest, DifferentStampsAreNotMerged)
{
    DM::Signal* s = Filled(L"S");
    DM::Signal* p = Filled(L"P", 1); // same times, but sample 1 without value sets bit 62
    DM::Signal* single = Add(L"One", 4);
    const int32_t v = 1;
    ASSERT_EQ(single->AddSample(&v, 4, 1000), 0u);
    s->MergeTimeBlocks(p);
    EXPECT_EQ(s->GetTimeMergeProgress(), 0u);
    EXPECT_NE(Entry(s, 0).timeBlockId, Entry(p, 0).timeBlockId);
    single->MergeTimeBlocks(s); // one entry: never merged
    EXPECT_EQ(single->GetTimeMergeProgress(), 0u);
}

TEST_F(TimeMergeTest, EntriesOutOfOrderAreNotMerged)
{
    DM::Signal* s = Filled(L"S");
    DM::Signal* p = Filled(L"P");
    // S's first entry damaged: the span to the next entry does not fit 64 bits.
    DM::Block* index = nullptr;
    ASSERT_EQ(blocks->AccessBlock(s->GetIndexBlockId(), index, DM::AccessMode::Exclusive), 0u);
    DM::StoreLE64(index->GetData() + 8, 0x8000000000000000);
    blocks->ReleaseBlock(index, DM::AccessMode::Exclusive, true);
    s->MergeTimeBlocks(p);
    EXPECT_EQ(s->GetTimeMergeProgress(), 0u);
    EXPECT_NE(Entry(s, 0).timeBlockId, Entry(p, 0).timeBlockId);
}

TEST_F(TimeMergeTest, BudgetedTurns)
{
    std::vector<std::unique_ptr<DM::Source>> sources(3);
    sources[1] = std::move(source);
    DM::Signal* s = nullptr;
    DM::Signal* p = nullptr;
    {
        source = std::move(sources[1]);
        s = Filled(L"S");
        p = Filled(L"P");
        sources[1] = std::move(source);
    }
    int32_t hint = 0;
    EXPECT_EQ(DM::RunTimeMergeTurns(context, sources, hint, 0), 0u);
    EXPECT_EQ(hint, 0);
    // A budget a busy machine still fits three steps into.
    EXPECT_GT(DM::RunTimeMergeTurns(context, sources, hint, 1000), 0u);
    EXPECT_EQ(hint, 2);
    // Every finished entry of one of them now names the other's time block.
    const uint32_t merged = s->GetTimeMergeProgress() + p->GetTimeMergeProgress();
    EXPECT_GE(merged, 3u);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(Entry(s, k).timeBlockId, Entry(p, k).timeBlockId) << k;
    source = std::move(sources[1]);
}

} // namespace
