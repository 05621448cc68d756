// Imports fixture files whose every channel kind is known and compares what
// the trace holds, signal by signal.

#include "Mdf4Fixture.h"
#include "Mdf4ImportHarness.h"
#include "Mdf4TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;

constexpr std::int64_t kBase = 315529200000000000LL;
constexpr std::int64_t kSecond = 1000000000LL;

std::int64_t At(double seconds)
{
    return kBase + std::llround(seconds * 1e9);
}

using Expected = std::vector<StoredSample>;
const std::nullopt_t none = std::nullopt;

struct ExpectedSignal {
    const wchar_t* name;
    Expected samples;
};

// A file with one data group per feature; the table below says what each
// signal must hold.
Bytes WriteMixedFile()
{
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;

    // 1. Sorted: double master, LE and BE integers, a bit field, conversions
    // 1, 2 and 0, an invalidation bit, a ".$MASK" companion; a text-table
    // conversion and a string channel are not offered.
    {
        const std::uint64_t linear = w.Add("CC", {0, 0, 0, 0}, CcData(1, {1, 2}));
        const std::uint64_t rational = w.Add("CC", {0, 0, 0, 0}, CcData(2, {0, 2, 0, 0, 0, 1}));
        const std::uint64_t identity = w.Add("CC", {0, 0, 0, 0}, CcData(0, {}));
        const std::uint64_t table = w.Add("CC", {0, 0, 0, 0}, CcData(7, {1, 2}));
        const std::uint64_t cn = AddCnChain(w, {
            Master(),
            {"A", 0, 0, 0, 0, 8, 16, identity, 0, 0, 0, 2},
            {"A2", 0, 0, 0, 0, 8, 16}, // same bit position, but no invalidation bit
            {"B", 0, 0, 3, 0, 10, 16},
            {"Bits", 0, 0, 0, 2, 12, 3},
            {"Lin", 0, 0, 0, 0, 13, 8, linear},
            {"Rat", 0, 0, 0, 0, 13, 8, rational},
            {"Speed", 0, 0, 0, 0, 14, 8},
            {"Speed.$MASK", 0, 0, 0, 0, 15, 8},
            {"Table", 0, 0, 0, 0, 13, 8, table},
            {"Text", 0, 0, 7, 0, 8, 16},
        });
        std::vector<Bytes> records;
        const std::int16_t b[] = {-1, -2, 300, -400};
        for (int k = 0; k < 4; ++k) {
            records.push_back(Record()
                                  .F64(k * 0.5)
                                  .U16(static_cast<std::uint16_t>(10 * (k + 1)))
                                  .U16BE(static_cast<std::uint16_t>(b[k]))
                                  .U8(static_cast<std::uint8_t>(k << 2 | 0x83))
                                  .U8(static_cast<std::uint8_t>(k))
                                  .U8(static_cast<std::uint8_t>(100 + k))
                                  .U8(k == 1 ? 1 : 0)
                                  .U8(k == 1 ? 0x01 : 0x00) // invalidation byte: A in record 1
                                  .bytes);
        }
        const std::uint64_t cg = AddCg(w, {0, 4, 16, 1}, cn);
        groups.push_back(AddDg(w, cg, w.AddDT(Concat(records))));
    }

    // 2. Unsorted with 1-byte ids: integer ticks with a linear conversion and a
    // virtual data channel; a double master with a float; a VLSD group.
    {
        const std::uint64_t ms = w.Add("CC", {0, 0, 0, 0}, CcData(1, {0, 0.001}));
        const std::uint64_t cg3 = AddCg(w, {3, 1, 0, 0, 1}, 0);
        const std::uint64_t cg2 = AddCg(w, {2, 2, 12}, AddCnChain(w, {Master(), {"C", 0, 0, 4, 0, 8, 32}}), cg3);
        const std::uint64_t cg1 = AddCg(w, {1, 3, 4}, AddCnChain(w, {Master(0, 32, ms), {"Idx", 6, 0, 0, 0, 0, 64}}), cg2);
        const Bytes data = Concat({
            Record().U8(1).U32(100).bytes,
            Record().U8(2).F64(0.05).F32(1.5f).bytes,
            Record().U8(3).U32(3).U8('a').U8('b').U8('c').bytes,
            Record().U8(1).U32(200).bytes,
            Record().U8(2).F64(0.15).F32(-2.25f).bytes,
            Record().U8(1).U32(300).bytes,
        });
        groups.push_back(AddDg(w, cg1, w.AddDT(data), 1));
    }

    // 3. HL > DL > two DZ blocks, transposed, each cut inside a record so that
    // a remainder stays untransposed and records span the blocks.
    {
        const std::uint64_t cn = AddCnChain(w, {Master(), {"D", 0, 0, 0, 0, 8, 16}});
        Bytes all;
        for (int k = 0; k < 5; ++k) {
            const Bytes r = Record().F64(k * 0.1).U16(static_cast<std::uint16_t>(1000 + k)).bytes;
            all.insert(all.end(), r.begin(), r.end());
        }
        const Bytes first(all.begin(), all.begin() + 25), second(all.begin() + 25, all.end());
        const std::uint64_t dz1 = w.AddDZ("DT", first, 1, 10);
        const std::uint64_t dz2 = w.AddDZ("DT", second, 1, 10);
        const std::uint64_t dl = w.Add("DL", {0, dz1, dz2}, [] {
            Bytes d{0, 0, 0, 0};
            PutU32(d, 2);
            PutU64(d, 0);
            PutU64(d, 25);
            return d;
        }());
        const std::uint64_t cg = AddCg(w, {0, 5, 10}, cn);
        groups.push_back(AddDg(w, cg, w.AddHL(dl, 0, 1)));
    }

    // 4 and 5. A master group, then a group taking its time from it (remote
    // master), its values in a DV block and its invalidation bits in a DI.
    {
        const std::uint64_t cg4 = AddCg(w, {0, 3, 9}, AddCnChain(w, {Master(), {"E", 0, 0, 0, 0, 8, 8}}));
        const Bytes data4 = Concat({Record().F64(1).U8(1).bytes, Record().F64(2).U8(2).bytes,
                                    Record().F64(3).U8(3).bytes});
        groups.push_back(AddDg(w, cg4, w.AddDT(data4)));
        Cg remote{0, 3, 2, 1, 8};
        remote.master = cg4;
        const std::uint64_t cg5 = AddCg(w, remote, AddCnChain(w, {{"F", 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 2}}));
        const std::uint64_t dv = w.AddDT(Concat({Record().U16(7).bytes, Record().U16(8).bytes, Record().U16(9).bytes}), "DV");
        const std::uint64_t di = w.AddDT(Bytes{0, 0, 1}, "DI");
        groups.push_back(AddDg(w, cg5, w.AddLD(0, {dv}, {di})));
    }

    // 6. A virtual master (the record index in seconds), a 2 x 3 array and a
    // structure S holding x.
    {
        const std::uint64_t ca = AddCa(w, {2, 3}, 1);
        const std::uint64_t member = AddCn(w, {"x", 0, 0, 0, 0, 6, 8});
        Cn array{"Arr", 0, 0, 0, 0, 0, 8};
        array.composition = ca;
        Cn structure{"S", 0, 0, 0, 0, 6, 8};
        structure.composition = member;
        const std::uint64_t cn = AddCnChain(w, {{"t", 3, 1, 0, 0, 0, 0}, array, structure});
        Bytes data;
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 7; ++b)
                data.push_back(static_cast<std::uint8_t>(10 * k + b));
        groups.push_back(AddDg(w, AddCg(w, {0, 2, 7}, cn), w.AddDT(data)));
    }

    // 7. A 64-bit integer master whose second value is beyond what a trace
    // can hold: that record is left out.
    {
        const std::uint64_t cn = AddCnChain(w, {Master(0, 64), {"G", 0, 0, 0, 0, 8, 8}});
        const Bytes data = Concat({Record().U64(1).U8(1).bytes, Record().U64(1ull << 63).U8(2).bytes,
                                   Record().U64(3).U8(3).bytes});
        groups.push_back(AddDg(w, AddCg(w, {0, 3, 9}, cn), w.AddDT(data)));
    }

    // 8. An angle master (sync type 2): the group offers nothing.
    {
        Cn angle = Master();
        angle.sync = 2;
        const std::uint64_t cn = AddCnChain(w, {angle, {"H", 0, 0, 0, 0, 8, 8}});
        groups.push_back(AddDg(w, AddCg(w, {0, 1, 9}, cn), w.AddDT(Record().F64(0).U8(1).bytes)));
    }

    ChainDataGroups(w, groups);
    return w.GetBytes();
}

TEST(Mdf4Import, EveryChannelKindOfTheFixtureIsStoredAsWritten)
{
    ScratchFile file(WriteMixedFile());
    ImportTarget target;
    const ImportOutcome outcome = target.Import(file.Path());
    ASSERT_TRUE(outcome.started);
    ASSERT_TRUE(outcome.finishedInTime);

    const ExpectedSignal expected[] = {
        {L"A", {{At(0), 10}, {At(0.5), none}, {At(1), 30}, {At(1.5), 40}}},
        {L"A2", {{At(0), 10}, {At(0.5), 20}, {At(1), 30}, {At(1.5), 40}}},
        {L"B", {{At(0), -1}, {At(0.5), -2}, {At(1), 300}, {At(1.5), -400}}},
        {L"Bits", {{At(0), 0}, {At(0.5), 1}, {At(1), 2}, {At(1.5), 3}}},
        {L"Lin", {{At(0), 1}, {At(0.5), 3}, {At(1), 5}, {At(1.5), 7}}},
        {L"Rat", {{At(0), 0}, {At(0.5), 2}, {At(1), 4}, {At(1.5), 6}}},
        {L"Speed", {{At(0), 100}, {At(0.5), none}, {At(1), 102}, {At(1.5), 103}}},
        {L"Idx", {{At(0.1), 0}, {At(0.2), 1}, {At(0.3), 2}}},
        {L"C", {{At(0.05), 1.5}, {At(0.15), -2.25}}},
        {L"D", {{At(0), 1000}, {At(0.1), 1001}, {At(0.2), 1002}, {At(0.3), 1003}, {At(0.4), 1004}}},
        {L"E", {{At(1), 1}, {At(2), 2}, {At(3), 3}}},
        {L"F", {{At(1), 7}, {At(2), 8}, {At(3), none}}},
        {L"Arr[0][0]", {{At(0), 0}, {At(1), 10}}},
        {L"Arr[0][2]", {{At(0), 2}, {At(1), 12}}},
        {L"Arr[1][2]", {{At(0), 5}, {At(1), 15}}},
        {L"S.x", {{At(0), 6}, {At(1), 16}}},
        {L"G", {{At(1), 1}, {At(3), 3}}},
    };
    for (const ExpectedSignal& e : expected) {
        SCOPED_TRACE(testing::Message() << std::string(e.name, e.name + std::wcslen(e.name)));
        const auto found = outcome.signals.find(e.name);
        ASSERT_NE(found, outcome.signals.end());
        EXPECT_EQ(found->second.samples, e.samples);
    }
    // Six array elements, no companion, no text-table, string or angle-master channel.
    EXPECT_EQ(outcome.signals.size(), std::size(expected) + 3);
    for (const wchar_t* absent : {L"Speed.$MASK", L"Table", L"Text", L"H", L"t"})
        EXPECT_EQ(outcome.signals.count(absent), 0u);
    EXPECT_EQ(outcome.signals.at(L"Arr[1][0]").symbol, L"Arr[1][0]");
    EXPECT_EQ(outcome.signals.at(L"S.x").symbol, L"x");

    // Only the refused time of group 7 is reported.
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_TRUE(outcome.HasMessage(1, L"text 23014"));
    EXPECT_EQ(outcome.sourceNames, std::vector<std::wstring>{file.Path().filename().wstring()});
}

// Groups long enough for many runs of rows and many storage blocks (small
// blocks here), so that runs end inside and across blocks: a group sharing
// one time block list over values of three sizes, and one with own times and
// an invalidation bit. Two repeated stamps are refused, one on a run's edge.
TEST(Mdf4Import, LongGroupsKeepEveryValueAcrossRunsAndBlocks)
{
    struct RestoreTarget {
        std::uint32_t saved = DM::DataBlockTarget;
        ~RestoreTarget() { DM::DataBlockTarget = saved; }
    } restore;
    DM::DataBlockTarget = 4 + 2 * 1000;
    constexpr int kRecords = 3 * 4096 + 77;
    const auto seconds = [](int k) { return (k == 4096 || k == 9000 ? k - 1 : k) * 0.001; };
    const auto refused = [](int k) { return k == 4096 || k == 9000; };

    Mdf4Writer w;
    Bytes shared, own;
    for (int k = 0; k < kRecords; ++k) {
        const Bytes a = Record().F64(seconds(k)).U16(static_cast<std::uint16_t>(k)).F64(k * 0.25)
                            .U8(static_cast<std::uint8_t>(k % 251)).bytes;
        const Bytes b = Record().F64(k * 0.002).U32(static_cast<std::uint32_t>(7 * k)).U8(k % 7 == 3 ? 1 : 0).bytes;
        shared.insert(shared.end(), a.begin(), a.end());
        own.insert(own.end(), b.begin(), b.end());
    }
    const std::uint64_t sharedCn = AddCnChain(w, {Master(), {"W", 0, 0, 0, 0, 8, 16}, {"X", 0, 0, 4, 0, 10, 64},
                                                  {"Y", 0, 0, 0, 0, 18, 8}});
    const std::uint64_t ownCn = AddCnChain(w, {Master(), {"Z", 0, 0, 0, 0, 8, 32, 0, 0, 0, 0, 2}});
    ChainDataGroups(w, {AddDg(w, AddCg(w, {0, kRecords, 19}, sharedCn), w.AddDT(shared)),
                        AddDg(w, AddCg(w, {0, kRecords, 12, 1}, ownCn), w.AddDT(own))});
    ScratchFile file(w.GetBytes());
    ImportTarget target;
    const ImportOutcome outcome = target.Import(file.Path());
    ASSERT_TRUE(outcome.finishedInTime);

    Expected expectW, expectX, expectY, expectZ;
    for (int k = 0; k < kRecords; ++k) {
        if (!refused(k)) {
            expectW.push_back({At(seconds(k)), k});
            expectX.push_back({At(seconds(k)), k * 0.25});
            expectY.push_back({At(seconds(k)), k % 251});
        }
        expectZ.push_back({At(k * 0.002), k % 7 == 3 ? std::optional<double>() : 7.0 * k});
    }
    EXPECT_EQ(outcome.signals.at(L"W").samples, expectW);
    EXPECT_EQ(outcome.signals.at(L"X").samples, expectX);
    EXPECT_EQ(outcome.signals.at(L"Y").samples, expectY);
    EXPECT_EQ(outcome.signals.at(L"Z").samples, expectZ);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_TRUE(outcome.HasMessage(1, L"text 23014"));
}

} // namespace

namespace {

std::string SourceMetaData(CKelvoraDoc& document, std::size_t index)
{
    std::string text;
    EXPECT_EQ(document.GetDeviceManager().GetDevices().at(index)->GetSource()->ReadMetaData(0, text), 0u);
    return text;
}

TEST(Mdf4Import, MergingTheSameFileTwiceAddsNothingButATouchedFileGetsASecondSource)
{
    const std::filesystem::path folder = kvtest::ScratchDir() / "kv_mdf4_merge";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "a.mf4";
    {
        Mdf4Writer w;
        const std::uint64_t cn = AddCnChain(w, {Master(), {"V", 0, 0, 0, 0, 8, 8}});
        ChainDataGroups(w, {AddDg(w, AddCg(w, {0, 2, 9}, cn), w.AddDT(Concat({Record().F64(0).U8(1).bytes,
                                                                               Record().F64(1).U8(2).bytes})))});
        w.Save(path);
    }
    ImportTarget target;
    const ImportOutcome first = target.Import(path, 0);
    EXPECT_TRUE(first.messages.empty());
    ASSERT_EQ(first.sourceNames, std::vector<std::wstring>{L"a.mf4"});

    const ImportOutcome second = target.Import(path, 0);
    EXPECT_EQ(second.sourceNames.size(), 1u);
    EXPECT_EQ(second.signals.at(L"V").samples.size(), 2u);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_TRUE(second.HasMessage(0, L"text 23010"));
    EXPECT_FALSE(second.messages.at(0).isError);

    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
    const ImportOutcome touched = target.Import(path, 0);
    EXPECT_EQ(touched.sourceNames, (std::vector<std::wstring>{L"a.mf4", L"a.mf4 (2)"}));
    EXPECT_TRUE(touched.messages.empty());

    // Each source remembers the file and its time, as written.
    CKelvoraDoc& document = target.Document();
    const std::string meta = SourceMetaData(document, 1);
    EXPECT_NE(meta.find("<Mdf4Import>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<SourceFile>" + path.string() + "</SourceFile>"), std::string::npos) << meta;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path)).time_since_epoch()).count();
    EXPECT_NE(meta.find("<LastModified>" + std::to_string(seconds) + "</LastModified>"), std::string::npos) << meta;
    DM::Source* source = document.GetDeviceManager().GetDevices().at(1)->GetSource();
    EXPECT_EQ(source->GetTypeName(), L"text 23002");
    DM::Signal* signal = source->GetSignal(0);
    ASSERT_NE(signal, nullptr);
    std::string gui;
    ASSERT_EQ(signal->ReadMetaData(0, gui), 0u);
    EXPECT_NE(gui.find("<GuiSignal DirBlockId=\"" + std::to_string(signal->GetIndexBlockId()) + "\">"),
              std::string::npos) << gui;
    EXPECT_NE(gui.find("<Offset>0"), std::string::npos) << gui;

    // Not merging always makes a source of its own.
    const ImportOutcome separate = target.Import(path, 1);
    EXPECT_EQ(separate.sourceNames.size(), 3u);
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// A remote-master group that the time records cannot serve is refused as
// damaged; the master group itself imports.
TEST(Mdf4Import, RemoteMasterGroupsThatCannotBeReadAreReportedAsDamaged)
{
    enum Variant { Sound, MasterBeyondFirstGroup, RecordIdsInColumns };
    for (const Variant variant : {Sound, MasterBeyondFirstGroup, RecordIdsInColumns}) {
        SCOPED_TRACE(variant);
        Mdf4Writer w;
        const std::uint64_t second = AddCg(w, {2, 2, 9}, AddCnChain(w, {Master(), {"E", 0, 0, 0, 0, 8, 8}}));
        const Bytes records = Concat({Record().U8(2).F64(1).U8(1).bytes, Record().U8(2).F64(2).U8(2).bytes});
        std::uint64_t dg1 = 0;
        if (variant == MasterBeyondFirstGroup) {
            // The master's group follows a group of 1-byte records.
            const std::uint64_t first = AddCg(w, {1, 0, 1}, 0, second);
            dg1 = AddDg(w, first, w.AddDT(records), 1);
        } else {
            dg1 = AddDg(w, second, w.AddDT(Concat({Record().F64(1).U8(1).bytes, Record().F64(2).U8(2).bytes})));
        }
        Cg remote{0, 2, 1, 0, 8};
        remote.master = second;
        const std::uint64_t cg = AddCg(w, remote, AddCnChain(w, {{"F", 0, 0, 0, 0, 0, 8}}));
        const std::uint64_t dg2 =
            AddDg(w, cg, w.AddLD(0, {w.AddDT(Bytes{7, 8}, "DV")}, {}), variant == RecordIdsInColumns ? 1 : 0);
        ChainDataGroups(w, {dg1, dg2});
        ScratchFile file(w.GetBytes());
        ImportTarget target;
        const ImportOutcome outcome = target.Import(file.Path());
        EXPECT_TRUE(outcome.finishedInTime);
        EXPECT_EQ(outcome.signals.at(L"E").samples.size(), 2u);
        if (variant == Sound) {
            EXPECT_TRUE(outcome.messages.empty());
            EXPECT_EQ(outcome.signals.at(L"F").samples, (Expected{{At(1), 7}, {At(2), 8}}));
        } else {
            EXPECT_TRUE(outcome.HasMessage(0, L"text 23012"));
            EXPECT_TRUE(outcome.signals.at(L"F").samples.empty());
        }
    }
}

} // namespace
