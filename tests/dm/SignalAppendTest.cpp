/*
 * Exercises Signal::AddSample on a fixture store: where data blocks close, samples without a
 * value, refusals (13 for time, 14 for size, 7 for too large, 11 for a detached signal), and the
 * byte layout of varying-size samples. Further tests cover reopening, pinning the appender's
 * blocks against the global PinnedSignalCount and PinnedSignalLimit, freeing a detached signal's
 * blocks step by step, and a loaded record whose open time block is really a metadata block.
 */
#include "SignalStoreFixture.h"

#include <cstring>

#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/StorageSettings.h"

namespace {

using SignalAppendTest = SignalStoreFixture;

// The double's native bytes, which is what AddSample stores when given &v and length 8.
std::vector<uint8_t> DoubleBytes(double v)
{
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

TEST_F(SignalAppendTest, FixedSizeSamplesCloseBlocksAtTheTarget)
{
    DM::Signal* s = Add(L"Speed", 8);
    const int64_t total = 131072 + 10;
    for (int64_t i = 0; i < total; ++i) {
        const double v = static_cast<double>(i) * 0.5;
        ASSERT_EQ(s->AddSample(&v, 8, i * 1000000), 0u) << i;
    }
    const auto entries = Entries(s);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].firstSample, 0);
    // The first data block closes after 131072 samples, so the second index entry starts at that
    // sample and at its stamp.
    EXPECT_EQ(entries[1].firstSample, 131072);
    EXPECT_EQ(entries[1].startTime, 131072 * 1000000LL);
    EXPECT_EQ(s->GetSampleCount(), total);
    EXPECT_EQ(s->GetMinTime(), 0);
    // GetMaxTime reports one past the last stamp; for example, 200 gives 201 in the next test.
    EXPECT_EQ(s->GetMaxTime(), (total - 1) * 1000000 + 1);
    EXPECT_EQ(s->GetLastValueSample(), total - 1);

    const auto all = ReadAll(s);
    ASSERT_EQ(all.size(), static_cast<size_t>(total));
    for (int64_t i : {int64_t{0}, int64_t{131071}, int64_t{131072}, total - 1}) {
        EXPECT_EQ(all[i].stamp, i * 1000000);
        EXPECT_EQ(all[i].bytes, DoubleBytes(static_cast<double>(i) * 0.5));
    }
}

TEST_F(SignalAppendTest, SamplesWithoutValueKeepZeroBytesAndFlagTheStamp)
{
    DM::Signal* s = Add(L"Gear", 2);
    const uint8_t v[2] = {7, 9};
    ASSERT_EQ(s->AddSample(v, 2, 100), 0u);
    // A null value stores zero bytes and ORs NoValueFlag into the stamp; the last sample with a
    // value stays at 0.
    ASSERT_EQ(s->AddSample(nullptr, 2, 200), 0u);
    EXPECT_EQ(s->GetLastValueSample(), 0);
    EXPECT_EQ(s->GetMaxTime(), 201);
    const auto all = ReadAll(s);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (SignalStoreFixture::Sample{100, {7, 9}}));
    EXPECT_EQ(all[1], (SignalStoreFixture::Sample{200 | DM::NoValueFlag, {0, 0}}));
}

TEST_F(SignalAppendTest, RefusesStampsOutOfOrderAndWrongSizes)
{
    DM::Signal* s = Add(L"X", 4);
    const uint32_t v = 1;
    struct Case {
        int64_t time;
        uint32_t length;
        unsigned code;
    };
    // Stamps must rise strictly within 0 to MaxSampleTime, and the length must equal the signal's
    // size of 4. Only the two cases marked 0 are stored, which the count of 2 below confirms.
    const Case cases[] = {
        {-1, 4, 13},
        {0, 4, 0}, // the first stamp may be 0
        {0, 4, 13}, // equal to the previous one
        {5, 3, 14},
        {5, 5, 14},
        {DM::MaxSampleTime + 1, 4, 13},
        {DM::MaxSampleTime, 4, 0},
        {DM::MaxSampleTime, 4, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->AddSample(&v, c.length, c.time), c.code) << c.time << " " << c.length;
    EXPECT_EQ(s->GetSampleCount(), 2);
    EXPECT_EQ(s->GetMaxTime(), DM::MaxSampleTime + 1);
}

TEST_F(SignalAppendTest, VaryingSizeSamplesCarryTheirLength)
{
    DM::Signal* s = Add(L"Frame", -1);
    EXPECT_TRUE(s->IsVaryingSize());
    std::vector<uint8_t> big(128, 0xA5);
    ASSERT_EQ(s->AddSample("", 0, 1), 0u);
    ASSERT_EQ(s->AddSample(big.data(), 128, 2), 0u);
    ASSERT_EQ(s->AddSample(nullptr, 3, 3), 0u);

    // Raw data block: owner word, 0x00, 0x80 0x01 + 128 bytes, 0x03 + 3 zeros.
    const auto entries = Entries(s);
    ASSERT_EQ(entries.size(), 1u);
    DM::Block* data = nullptr;
    ASSERT_EQ(blocks->AccessBlock(entries[0].dataBlockId, data, DM::AccessMode::Read), 0u);
    // The sizes are 4 (owner word) + 1 (length 0) + 2 (128 encoded as 0x80 0x01) + 128 + 1 (length
    // 3) + 3 zero bytes = 139.
    ASSERT_EQ(data->GetLength(), 4u + 1 + 2 + 128 + 1 + 3);
    // The first four bytes hold, little-endian, the index block id of the owning signal.
    EXPECT_EQ(DM::LoadLE32(data->GetData()), s->GetIndexBlockId());
    EXPECT_EQ(data->GetData()[4], 0x00);
    EXPECT_EQ(data->GetData()[5], 0x80);
    EXPECT_EQ(data->GetData()[6], 0x01);
    blocks->ReleaseBlock(data, DM::AccessMode::Read, false);

    const auto all = ReadAll(s);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].bytes.empty());
    EXPECT_EQ(all[1].bytes, big);
    EXPECT_EQ(all[2].bytes, std::vector<uint8_t>(3, 0));
}

TEST_F(SignalAppendTest, SamplesSurviveReopenAndAppendingContinues)
{
    // A small target makes the 20 samples span several blocks before the reopen.
    DM::DataBlockTarget = 64;
    DM::Signal* s = Add(L"A", 8);
    for (int64_t i = 0; i < 20; ++i) {
        const double v = static_cast<double>(i);
        ASSERT_EQ(s->AddSample(&v, 8, 1000 + i), 0u);
    }
    Reopen();
    s = source->GetSignal(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSampleCount(), 20);
    EXPECT_EQ(s->GetMaxTime(), 1020);
    const double v = 1.0;
    // 1019 equals the last stored stamp, so it is refused with 13; 1020 is accepted.
    EXPECT_EQ(s->AddSample(&v, 8, 1019), 13u);
    ASSERT_EQ(s->AddSample(&v, 8, 1020), 0u);
    const auto all = ReadAll(s);
    ASSERT_EQ(all.size(), 21u);
    for (int64_t i = 0; i < 21; ++i)
        EXPECT_EQ(all[i].stamp, 1000 + i);
    EXPECT_EQ(all[19].bytes, DoubleBytes(19.0));
}

TEST_F(SignalAppendTest, OversizedSampleIsRefusedWithLimit)
{
    DM::Signal* s = Add(L"Blob", -1);
    // A sample of MaxBlockPayload bytes cannot fit, so it is refused with 7 and nothing is
    // counted. A small sample still goes in afterwards.
    EXPECT_EQ(s->AddSample(nullptr, DM::MaxBlockPayload, 1), 7u);
    EXPECT_EQ(s->GetSampleCount(), 0);
    EXPECT_EQ(s->AddSample(nullptr, 10, 1), 0u);
}

TEST_F(SignalAppendTest, DetachedSignalAnswersWrongState)
{
    DM::Signal* s = Add(L"A", 1);
    s->Detach();
    const uint8_t v = 1;
    EXPECT_EQ(s->AddSample(&v, 1, 1), 11u);
}

TEST_F(SignalAppendTest, AppendersPinTheirBlocksWithinTheLimit)
{
    // The counter is global to the process, so the test checks changes relative to its starting
    // value.
    const uint32_t before = DM::PinnedSignalCount;
    DM::Signal* a = Add(L"A", 1);
    const uint8_t v = 1;
    ASSERT_EQ(a->AddSample(&v, 1, 1), 0u);
    EXPECT_EQ(DM::PinnedSignalCount, before + 1);
    // The appender holds its data block exclusively between appends.
    DM::Block* data = nullptr;
    // While pinned, the data block cannot be taken exclusively, and the access answers 12.
    EXPECT_EQ(blocks->AccessBlock(Entries(a)[0].dataBlockId, data, DM::AccessMode::Exclusive), 12u);
    a->UnpinBlocks();
    EXPECT_EQ(DM::PinnedSignalCount, before);

    a->SetKeepPinned(false);
    ASSERT_EQ(a->AddSample(&v, 1, 2), 0u);
    EXPECT_EQ(DM::PinnedSignalCount, before);

    a->SetKeepPinned(true);
    const uint32_t limit = DM::PinnedSignalLimit;
    // With the limit equal to the current count, the append succeeds without pinning.
    DM::PinnedSignalLimit = before; // the process is at its limit
    ASSERT_EQ(a->AddSample(&v, 1, 3), 0u);
    EXPECT_EQ(DM::PinnedSignalCount, before);
    DM::PinnedSignalLimit = limit;

    // Going idle releases the blocks and stops pinning until the pin pass says otherwise.
    ASSERT_EQ(a->AddSample(&v, 1, 4), 0u);
    EXPECT_EQ(DM::PinnedSignalCount, before + 1);
    a->UnpinIdle();
    EXPECT_EQ(DM::PinnedSignalCount, before);
    // UnpinIdle also clears keep-pinned, so the next append leaves the count where it is.
    EXPECT_FALSE(a->GetKeepPinned());
    ASSERT_EQ(a->AddSample(&v, 1, 5), 0u);
    EXPECT_EQ(DM::PinnedSignalCount, before);
    EXPECT_EQ(ReadAll(a).size(), 5u);
}

TEST_F(SignalAppendTest, DisposingADetachedSignalFreesItsBlocksStepByStep)
{
    // Each data block targets the owner word plus two 4-byte samples, so five samples make three
    // index entries.
    DM::DataBlockTarget = 4 + 2 * 4;
    DM::Signal* a = Add(L"A", 4);
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_EQ(a->AddSample(&i, 4, i), 0u);
    CXmlArchive meta(true);
    meta.AddElementInt64("X", 1);
    // The metadata block is one more block that disposal must free.
    ASSERT_EQ(a->WriteMetaData(1, meta), 0u);
    int64_t remaining = -1;
    EXPECT_EQ(a->DisposeBlocksStep(remaining), 11u); // still attached
    a->UnpinBlocks();
    a->Detach();
    std::vector<int64_t> seen;
    do {
        ASSERT_EQ(a->DisposeBlocksStep(remaining), 0u);
        seen.push_back(remaining);
    } while (remaining > 0);
    // Each step reports how much is still left, ending at 0.
    EXPECT_EQ(seen, (std::vector<int64_t>{2, 1, 0}));
    // Looking up a deleted block leaves an error in the store, so this goes last.
    DM::Block* index = nullptr;
    EXPECT_EQ(blocks->AccessBlock(a->GetIndexBlockId(), index, DM::AccessMode::Read), 6u);
}

TEST_F(SignalAppendTest, LoadedOpenPairOfTheWrongShapeIsNotContinued)
{
    DM::Signal* s = Add(L"A", 4);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(s->AddSample(&i, 4, 10 + i), 0u);
    CXmlArchive meta(true);
    meta.AddElementUtf8("Keep", "this");
    ASSERT_EQ(s->WriteMetaData(1, meta), 0u);
    // Metadata slot 1 is stored in its own block; its id is used below as a bogus time block.
    const uint32_t metaBlock = s->GetMetaDataBlocks().at(1);
    std::string before;
    ASSERT_EQ(s->ReadMetaData(1, before), 0u);
    s->UnpinBlocks();

    // A record whose open time block is really an XML block.
    CXmlArchive record(true);
    source->WriteRecord(record);
    std::string text = record.GetOutput();
    const auto at = text.find("<TimeBlockId>");
    const auto end = text.find("</TimeBlockId>");
    // Replaces the stored time block id with the metadata block's id, keeping the opening tag.
    text.replace(at, end - at, "<TimeBlockId>" + std::to_string(metaBlock));
    auto crafted = DM::Source::LoadRecord(text, 0, &context, 0);
    ASSERT_NE(crafted, nullptr);
    DM::Signal* loaded = crafted->GetSignal(0);
    const int32_t v = 3;
    // The append must not write into the metadata block: it starts a new entry, which gives the
    // two entries below, and the metadata reads back unchanged.
    ASSERT_EQ(loaded->AddSample(&v, 4, 13), 0u);

    std::string after;
    ASSERT_EQ(loaded->ReadMetaData(1, after), 0u);
    EXPECT_EQ(after, before);
    const auto all = ReadAll(loaded);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].stamp, 13);
    EXPECT_EQ(Entries(loaded).size(), 2u);
}

} // namespace
