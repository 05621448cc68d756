// What the repair takes from the entries of damaged index blocks: which
// entries it keeps, and which sample numbers a kept entry holds for its own
// data block, so that another block naming the index by its owner word
// alone does not take them.

#include "dm/Block.h"
#include "dm/RepairIndexEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DM::IndexEntry;
using DM::RepairIndexEntries;

constexpr int64_t Start = 1'700'000'000'000'000'000;
constexpr int64_t Period = 1'000'000;

// Index 2 of four pairs of 100 samples, as a writer leaves them: data blocks
// 7, 17, 25 and 33 naming the index, each named by its time block 8, 18, 26
// and 34. Index 3's data block 9 has a time block 10; block 40 is a list.
DM::RepairBlockShapes FourPairs()
{
    DM::RepairBlockShapes shapes;
    for (const auto& [data, time] : {std::pair{7u, 8u}, {17u, 18u}, {25u, 26u}, {33u, 34u}}) {
        shapes[data] = {DM::BlockKind::SignalData, 804, 2, 0};
        shapes[time] = {DM::BlockKind::SignalTime, 820, data, 100};
    }
    shapes[9] = {DM::BlockKind::SignalData, 404, 3, 0};
    shapes[10] = {DM::BlockKind::SignalTime, 3220, 9, 400};
    shapes[40] = {DM::BlockKind::SharedTimeList, 8, 0, 0};
    return shapes;
}

IndexEntry Entry(int64_t first, uint32_t time, uint32_t data)
{
    return {Start + first * Period, first, time, data};
}

std::vector<IndexEntry> FourEntries()
{
    return {Entry(0, 8, 7), Entry(100, 18, 17), Entry(200, 26, 25), Entry(300, 34, 33)};
}

std::vector<uint8_t> Bytes(const std::vector<IndexEntry>& entries)
{
    std::vector<uint8_t> bytes(entries.size() * IndexEntry::Size);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].Write(bytes.data() + i * IndexEntry::Size);
    return bytes;
}

// Index 2's third entry with one field changed.
std::vector<IndexEntry> ThirdChanged(void (*change)(IndexEntry&))
{
    std::vector<IndexEntry> entries = FourEntries();
    change(entries[2]);
    return entries;
}

struct Case {
    std::string what;
    std::vector<IndexEntry> entries;
    std::vector<uint32_t> keptData;
    // Whether the slot of data block 25, sample 200, is taken by another
    // block's entry; and of a block at sample 150.
    bool slot200Taken;
    bool slot150Taken;
};

const Case Cases[] = {
    {"intact", FourEntries(), {7, 17, 25, 33}, false, true},
    {"third entry naming the first's data block", ThirdChanged([](IndexEntry& e) { e.dataBlockId = 7; }),
     {7, 17, 33}, false, true},
    {"third entry naming a block the file does not hold", ThirdChanged([](IndexEntry& e) { e.dataBlockId = 57; }),
     {7, 17, 33}, false, true},
    {"third entry naming a block of another kind", ThirdChanged([](IndexEntry& e) { e.dataBlockId = 40; }),
     {7, 17, 33}, false, true},
    {"third entry going back", ThirdChanged([](IndexEntry& e) { e.firstSample = 72; }), {7, 17, 33}, false, true},
    {"third entry repeating the second's number", ThirdChanged([](IndexEntry& e) { e.firstSample = 100; }),
     {7, 17, 33}, false, true},
    // Kept, it holds its own block's samples: another block there is not
    // one of this index.
    {"third entry naming another index's block", ThirdChanged([](IndexEntry& e) { e.dataBlockId = 9; }),
     {7, 17, 9, 33}, false, true},
    {"third entry naming another time block", ThirdChanged([](IndexEntry& e) { e.timeBlockId = 18; }),
     {7, 17, 25, 33}, false, true},
    // A span ends at the next entry kept where that comes sooner.
    {"second entry starting late", [] {
         std::vector<IndexEntry> entries = FourEntries();
         entries[1].firstSample = 160;
         return entries;
     }(), {7, 17, 25, 33}, false, false},
};

class RepairIndexEntriesTable : public ::testing::TestWithParam<Case> {};

TEST_P(RepairIndexEntriesTable, KeepsTheEntriesThatCanBeRightAndSpansOnlyWhatEachHolds)
{
    const Case& c = GetParam();
    const DM::RepairBlockShapes shapes = FourPairs();
    RepairIndexEntries entries(shapes);
    const std::vector<uint8_t> bytes = Bytes(c.entries);
    entries.Enter(2, bytes.data(), static_cast<uint32_t>(bytes.size()));
    const RepairIndexEntries::Index* index = entries.Of(2);
    ASSERT_NE(index, nullptr);
    std::vector<uint32_t> kept;
    for (const IndexEntry& entry : index->kept)
        kept.push_back(entry.dataBlockId);
    EXPECT_EQ(kept, c.keptData);
    EXPECT_EQ(index->firstStart, Start);
    EXPECT_EQ(entries.SlotTaken(2, 25, 200), c.slot200Taken);
    EXPECT_EQ(entries.SlotTaken(2, 25, 150), c.slot150Taken);
    // Every kept entry is found again by its data block.
    for (const IndexEntry& entry : index->kept) {
        const IndexEntry* named = entries.EntryOf(entry.dataBlockId, 2);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->timeBlockId, entry.timeBlockId);
        EXPECT_TRUE(entries.Pairs(entry.dataBlockId, entry.timeBlockId));
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, RepairIndexEntriesTable, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char c : info.param.what)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(RepairIndexEntries, ADataBlockIsNamedByAtMostFourIndexes)
{
    const DM::RepairBlockShapes shapes = FourPairs();
    RepairIndexEntries entries(shapes);
    const std::vector<uint8_t> bytes = Bytes({Entry(0, 8, 7)});
    for (uint32_t index = 2; index < 8; ++index)
        entries.Enter(index, bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(entries.NamingOf(7), nullptr);
    EXPECT_EQ(entries.NamingOf(7)->size(), RepairIndexEntries::MaxIndexesPerData);
    EXPECT_NE(entries.EntryOf(7, 5), nullptr);
    EXPECT_EQ(entries.EntryOf(7, 6), nullptr);
    // The index whose entry was not kept still says where it starts.
    ASSERT_NE(entries.Of(6), nullptr);
    EXPECT_TRUE(entries.Of(6)->kept.empty());
    EXPECT_TRUE(entries.Of(6)->any);
    EXPECT_EQ(entries.Of(6)->lastData, 7u);
}

TEST(RepairIndexEntries, AnEntryWhoseOwnBlocksDisagreeHoldsNoSlot)
{
    DM::RepairBlockShapes shapes = FourPairs();
    // Data block 17 names another index; time block 26 another data block.
    shapes[17].owner = 3;
    shapes[26].owner = 9;
    RepairIndexEntries entries(shapes);
    const std::vector<uint8_t> bytes = Bytes(FourEntries());
    entries.Enter(2, bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(entries.SlotTaken(2, 99, 150));
    EXPECT_FALSE(entries.SlotTaken(2, 99, 250));
    EXPECT_TRUE(entries.SlotTaken(2, 99, 350));
    // The last entry holds its time block's stamps, no more.
    EXPECT_FALSE(entries.SlotTaken(2, 99, 400));
}

} // namespace
