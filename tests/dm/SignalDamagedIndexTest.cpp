#include "SignalStoreFixture.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <limits>

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/TimeBlockHeader.h"

namespace {

// What a lookup answered; held tells whether it kept the read blocks.
struct Read {
    unsigned code = 99;
    int64_t first = -7;
    int64_t count = -7;
    bool held = false;
};

Read BySample(DM::Signal* s, int64_t index)
{
    Read r;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    r.first = index;
    r.code = s->FindBlockBySample(r.first, data, length, stamps, r.count);
    r.held = s->ReleaseReadBlocks() == 0;
    return r;
}

Read ByTime(DM::Signal* s, int64_t time)
{
    Read r;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    r.code = s->FindBlockByTime(time, data, length, stamps, r.first, r.count);
    r.held = s->ReleaseReadBlocks() == 0;
    return r;
}

class DamagedIndex;

// One kind of damage, done to the middle entry (samples 4 to 7, times 500 to
// 899) of a signal or to its blocks, and a sample and a time whose reads meet
// it (no time: a read by time finds only what the blocks hold).
struct Damage {
    const char* name;
    std::function<void(DamagedIndex&, DM::Signal*)> apply;
    int64_t sample = 5;
    int64_t time = 600;
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

class DamagedIndex : public SignalStoreFixture {
public:
    // Ten 8-byte samples at 100, 200, ... 1000, four to a block: index
    // entries at samples 0, 4 and 8.
    DM::Signal* TenSamples(const wchar_t* name)
    {
        DM::DataBlockTarget = 4 + 8 * 4;
        DM::Signal* s = Add(name, 8);
        for (int64_t i = 0; i < 10; ++i)
            EXPECT_EQ(s->AddSample(&i, 8, 100 * (i + 1)), 0u);
        s->UnpinBlocks();
        return s;
    }

    DM::IndexEntry Middle(DM::Signal* s)
    {
        DM::Block* index = nullptr;
        EXPECT_EQ(blocks->AccessBlock(s->GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        const DM::IndexEntry entry = DM::IndexEntry::Read(index->GetData() + DM::IndexEntry::Size);
        blocks->ReleaseBlock(index, DM::AccessMode::Read, false);
        return entry;
    }

    void ChangeMiddle(DM::Signal* s, const std::function<void(DM::IndexEntry&)>& change)
    {
        DM::IndexEntry entry = Middle(s);
        change(entry);
        DM::Block* index = nullptr;
        ASSERT_EQ(blocks->AccessBlock(s->GetIndexBlockId(), index, DM::AccessMode::Exclusive), 0u);
        entry.Write(index->GetData() + DM::IndexEntry::Size);
        blocks->ReleaseBlock(index, DM::AccessMode::Exclusive, true);
    }

    // Gives the time block a first sample that its index entry does not.
    void RenumberTimeBlock(uint32_t id, int64_t first)
    {
        DM::Block* block = nullptr;
        ASSERT_EQ(blocks->AccessBlock(id, block, DM::AccessMode::Exclusive), 0u);
        DM::StoreLE64(block->GetData() + DM::TimeBlockHeader::OwnerIdOffset(block->GetData()) + 4,
                      static_cast<uint64_t>(first));
        block->MarkModified();
        blocks->ReleaseBlock(block, DM::AccessMode::Exclusive, true);
    }

    // Stores stamp i of a time block anew.
    void SetStamp(uint32_t id, int64_t i, int64_t stamp)
    {
        DM::Block* block = nullptr;
        ASSERT_EQ(blocks->AccessBlock(id, block, DM::AccessMode::Exclusive), 0u);
        DM::TimeBlockHeader header;
        ASSERT_EQ(DM::TimeBlockHeader::Parse(block->GetData(), block->GetLength(), header), 0u);
        DM::StoreLE64(block->GetData() + header.headerLength + 8 * i, static_cast<uint64_t>(stamp));
        blocks->ReleaseBlock(block, DM::AccessMode::Exclusive, true);
    }

    // Gives a time block one stamp more than its entry's span.
    void AddStamp(uint32_t id, int64_t stamp)
    {
        DM::Block* block = nullptr;
        ASSERT_EQ(blocks->AccessBlock(id, block, DM::AccessMode::Exclusive), 0u);
        uint8_t* trailing = block->Append(8) - 8;
        DM::StoreLE64(trailing, static_cast<uint64_t>(stamp));
        DM::StoreLE64(trailing + 8, 0);
        blocks->ReleaseBlock(block, DM::AccessMode::Exclusive, true);
    }

    // Stamps whose order readers have checked so far.
    uint64_t StampsChecked()
    {
        DM::TraceStatus status;
        blocks->GetStatus(status);
        return status.stampsChecked;
    }

    void CutBlock(uint32_t id, uint32_t bytes)
    {
        DM::Block* block = nullptr;
        ASSERT_EQ(blocks->AccessBlock(id, block, DM::AccessMode::Exclusive), 0u);
        block->Resize(block->GetLength() - bytes);
        blocks->ReleaseBlock(block, DM::AccessMode::Exclusive, true);
    }
};

auto FirstSample(int64_t value)
{
    return [value](DamagedIndex& t, DM::Signal* s) { t.ChangeMiddle(s, [value](DM::IndexEntry& e) { e.firstSample = value; }); };
}

const Damage Damages[] = {
    {"FirstSampleBeyondSamples", FirstSample(11)},
    {"FirstSampleAfterTheNextEntrys", FirstSample(9)},
    {"FirstSampleEqualToThePreviousEntrys", FirstSample(0)},
    {"FirstSampleMinimum", FirstSample(std::numeric_limits<int64_t>::min())},
    {"FirstSampleMaximum", FirstSample(std::numeric_limits<int64_t>::max())},
    {"StartTimeBeforeThePreviousEntrys",
     [](DamagedIndex& t, DM::Signal* s) { t.ChangeMiddle(s, [](DM::IndexEntry& e) { e.startTime = 50; }); }},
    {"TimeBlockIdNamingTheDataBlock",
     [](DamagedIndex& t, DM::Signal* s) { t.ChangeMiddle(s, [](DM::IndexEntry& e) { e.timeBlockId = e.dataBlockId; }); }},
    // Sample 5 stamped before sample 4; bit 62 does not make it later.
    {"StampGoingBack",
     [](DamagedIndex& t, DM::Signal* s) { t.SetStamp(t.Middle(s).timeBlockId, 1, 450 | DM::NoValueFlag); }},
    // Sample 5 stamped at sample 4's time, which the writer never stores;
    // bit 62 does not make it another time.
    {"StampRepeatingThePreviousOne",
     [](DamagedIndex& t, DM::Signal* s) { t.SetStamp(t.Middle(s).timeBlockId, 1, 500 | DM::NoValueFlag); }},
    // The data block still holds all four samples; sample 7 has no stamp.
    {"FewerStampsThanTheEntrysSamples", [](DamagedIndex& t, DM::Signal* s) { t.CutBlock(t.Middle(s).timeBlockId, 8); },
     7, -1},
    // Of its 52 bytes (header, four stamps, trailing word) 8 stay.
    {"TimeBlockShorterThanItsHeader", [](DamagedIndex& t, DM::Signal* s) { t.CutBlock(t.Middle(s).timeBlockId, 44); }},
    // The time block still holds all four stamps.
    {"DataBlockShorterThanTheEntrysSamples", [](DamagedIndex& t, DM::Signal* s) { t.CutBlock(t.Middle(s).dataBlockId, 1); }},
};

class DamagedEntry : public DamagedIndex, public ::testing::WithParamInterface<Damage> {
};

TEST_P(DamagedEntry, ReadsOfTheDamagedEntryAnswer3AndTheRestStaysReadable)
{
    DM::Signal* sound = TenSamples(L"Sound");
    DM::Signal* s = TenSamples(L"Damaged");
    GetParam().apply(*this, s);

    const Read bySample = BySample(s, GetParam().sample);
    EXPECT_EQ(bySample.code, 3u);
    EXPECT_EQ(bySample.count, 0);
    EXPECT_FALSE(bySample.held);
    // Stored like a damaged block, for the storage error report.
    EXPECT_EQ(blocks->GetErrorState(), 3u);
    EXPECT_NE(blocks->GetErrorText().find(L"DM::Signal::FindBlockBySample"), std::wstring::npos);

    // What the document does once it has reported the error.
    blocks->IgnoreStoredError();
    if (GetParam().time >= 0) {
        const Read byTime = ByTime(s, GetParam().time);
        EXPECT_EQ(byTime.code, 3u);
        EXPECT_EQ(byTime.count, 0);
        EXPECT_EQ(byTime.first, -1);
        EXPECT_FALSE(byTime.held);
    }

    const auto samples = ReadAll(sound);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples[9].stamp, 1000);
}

// Changes that leave every sample handed out where the index puts it: the
// signal reads as written, and no error is stored.
struct Harmless {
    const char* name;
    std::function<void(DamagedIndex&, DM::Signal*)> apply;
};

void PrintTo(const Harmless& change, std::ostream* out)
{
    *out << change.name;
}

// The index entries agree with each other; the time block's own number,
// which an earlier repair left as it was when it renumbered the entries,
// is not what the reader goes by.
const Harmless HarmlessChanges[] = {
    {"TimeBlockNamingAFarOutFirstSample",
     [](DamagedIndex& t, DM::Signal* s) { t.RenumberTimeBlock(t.Middle(s).timeBlockId, 0x000000FFFF000000); }},
    {"TimeBlockNamingThePreviousEntrysFirstSample",
     [](DamagedIndex& t, DM::Signal* s) { t.RenumberTimeBlock(t.Middle(s).timeBlockId, 0); }},
    // Never handed out, as a repaired copy may keep such stamps.
    {"StampGoingBackPastTheEntrysSpan", [](DamagedIndex& t, DM::Signal* s) { t.AddStamp(t.Middle(s).timeBlockId, 50); }},
};

class HarmlessChange : public DamagedIndex, public ::testing::WithParamInterface<Harmless> {
};

TEST_P(HarmlessChange, EverySampleReadsAsWritten)
{
    DM::Signal* s = TenSamples(L"Changed");
    GetParam().apply(*this, s);
    const auto samples = ReadAll(s);
    ASSERT_EQ(samples.size(), 10u);
    for (int64_t i = 0; i < 10; ++i) {
        EXPECT_EQ(samples[i].stamp, 100 * (i + 1)) << i;
        int64_t value = 0;
        ASSERT_EQ(samples[i].bytes.size(), 8u);
        std::memcpy(&value, samples[i].bytes.data(), 8);
        EXPECT_EQ(value, i);
    }
    const Read byTime = ByTime(s, 700);
    EXPECT_EQ(byTime.code, 0u);
    EXPECT_EQ(byTime.first, 4);
    EXPECT_EQ(byTime.count, 4);
    EXPECT_EQ(blocks->GetErrorState(), 0u);
}

// The order of a cached block's stamps is checked once; a change of its
// bytes has it checked again.
TEST_F(DamagedIndex, StampsThatGoBackAfterAReadAreFoundAtTheNextLookup)
{
    DM::Signal* s = TenSamples(L"Changed");
    ASSERT_EQ(BySample(s, 5).code, 0u);
    ASSERT_EQ(BySample(s, 6).code, 0u);
    SetStamp(Middle(s).timeBlockId, 3, 450);
    EXPECT_EQ(BySample(s, 5).code, 3u);
    EXPECT_EQ(blocks->GetErrorState(), 3u);
}

// A live view reads the newest sample after every append, on every redraw:
// each stamp is checked once however often its block is read, the open
// block's stamps too, and not again when the block fills and closes.
TEST_F(DamagedIndex, ReadsWhileAppendingCheckEachStampOnce)
{
    DM::DataBlockTarget = 4 + 500;
    DM::Signal* s = Add(L"Live", 1);
    constexpr int64_t appends = 2000;
    for (int64_t i = 0; i < appends; ++i) {
        const auto value = static_cast<uint8_t>(i);
        ASSERT_EQ(s->AddSample(&value, 1, 100 * (i + 1)), 0u);
        for (int redraw = 0; redraw < 2; ++redraw) {
            const Read newest = BySample(s, i);
            ASSERT_EQ(newest.code, 0u) << i;
            ASSERT_EQ(newest.first, i / 500 * 500) << i;
            ASSERT_EQ(newest.count, i % 500 + 1) << i;
        }
    }
    EXPECT_EQ(StampsChecked(), static_cast<uint64_t>(appends));
    EXPECT_EQ(ReadAll(s).size(), static_cast<size_t>(appends));
    EXPECT_EQ(StampsChecked(), static_cast<uint64_t>(appends));
    EXPECT_EQ(blocks->GetErrorState(), 0u);
}

// Bytes changed in place among stamps already checked have the whole block
// checked again at the next lookup, while it is still written: stamps that
// stay in order read as changed, and stamps made to go back are damage.
TEST_F(DamagedIndex, StampsChangedInPlaceWhileAppendingAreCheckedAgain)
{
    DM::Signal* s = Add(L"Live", 8);
    int64_t appended = 0;
    const auto appendAndRead = [&] {
        EXPECT_EQ(s->AddSample(&appended, 8, 100 * (appended + 1)), 0u);
        ++appended;
        return BySample(s, appended - 1);
    };
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(appendAndRead().code, 0u);
    ASSERT_EQ(StampsChecked(), 10u);
    // The writer keeps its pair pinned; the change takes the time block once it lets go.
    s->UnpinBlocks();
    const uint32_t timeBlockId = Entries(s).at(0).timeBlockId;
    SetStamp(timeBlockId, 3, 350);
    EXPECT_EQ(appendAndRead().code, 0u);
    EXPECT_EQ(StampsChecked(), 10u + 11u);
    EXPECT_EQ(ReadAll(s).at(3).stamp, 350);

    s->UnpinBlocks();
    SetStamp(timeBlockId, 3, 250);
    EXPECT_EQ(appendAndRead().code, 3u);
    EXPECT_EQ(blocks->GetErrorState(), 3u);
}

// A time block with fewer stamps than its entry's span while the data block
// holds them all: only the stamped samples are handed out.
TEST_F(DamagedIndex, FewerStampsThanTheEntrysSpanBoundTheCount)
{
    DM::Signal* s = TenSamples(L"Short");
    CutBlock(Middle(s).timeBlockId, 8);
    const Read bySample = BySample(s, 5);
    EXPECT_EQ(bySample.code, 0u);
    EXPECT_EQ(bySample.first, 4);
    EXPECT_EQ(bySample.count, 3);
    const Read byTime = ByTime(s, 850);
    EXPECT_EQ(byTime.code, 0u);
    EXPECT_EQ(byTime.first, 4);
    EXPECT_EQ(byTime.count, 3);
    EXPECT_EQ(blocks->GetErrorState(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntry, ::testing::ValuesIn(Damages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Changes, HarmlessChange, ::testing::ValuesIn(HarmlessChanges),
                         [](const ::testing::TestParamInfo<Harmless>& info) { return std::string(info.param.name); });

} // namespace
