#include "Mdf4ImportHarness.h"
#include "Mdf4Walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using namespace mdf4_test;

// A small file with every kind the reader handles: two data groups, one
// with channels, conversions, texts and a header list over a plain and a
// transposed compressed block, one over an LD list with invalidation blocks.
struct Fixture {
    Bytes bytes;
    // The blocks an import reads as the file's structure (the data groups,
    // their channel groups, the channels and conversions it imports and the
    // first group's data); the second group has no channel, so its data is
    // never read.
    std::vector<std::uint64_t> structure;
};

Fixture SmallFixture()
{
    Mdf4Writer w;
    Bytes records; // 4 records of a u16 time and a big-endian i16
    for (std::uint16_t i = 0; i < 4; ++i) {
        PutU16(records, static_cast<std::uint16_t>(i * 10));
        records.push_back(0x80);
        records.push_back(static_cast<std::uint8_t>(i));
    }
    const Bytes firstHalf(records.begin(), records.begin() + 8);
    const Bytes secondHalf(records.begin() + 8, records.end());
    const auto dt = w.AddDT(firstHalf);
    const auto dz = w.AddDZ("DT", secondHalf, 1, 4);
    const auto dl = w.AddDL(0, {dt, dz});
    const auto hl = w.AddHL(dl, 1, 1);

    const auto name = w.AddText("TX", "value", 3);
    const auto unit = w.AddText("MD", "<CNunit><TX>V</TX></CNunit>", 1);
    const auto rational = w.Add("CC", {0, 0, 0, 0}, CcData(2, {0, 1, 0, 0, 0, 1}));
    const auto linear = w.Add("CC", {0, 0, 0, 0}, CcData(1, {5, 0.001}));
    const auto value = w.Add("CN", {0, 0, name, 0, rational, 0, unit, 0}, CnData(0, 3, 0, 2, 16));
    const auto time = w.Add("CN", {value, 0, 0, 0, linear, 0, 0, 0}, CnData(2, 0, 0, 0, 16, 1));
    Bytes cgData;
    PutU64(cgData, 0);
    PutU64(cgData, 4);
    PutU16(cgData, 0);
    PutU16(cgData, '.');
    PutU32(cgData, 0);
    PutU32(cgData, 4);
    PutU32(cgData, 0);
    const auto cg = w.Add("CG", {0, time, 0, 0, 0, 0}, cgData);

    const auto d1 = w.AddDT(Bytes{1, 2, 3, 4});
    const auto di = w.AddDZ("DI", Bytes{0x01, 0x02}, 0);
    const auto ld = w.AddLD(0, {d1}, {di});
    Bytes cg2Data = cgData;
    SetU64(cg2Data, 8, 2);
    cg2Data[24] = 2;
    const auto cg2 = w.Add("CG", {0, 0, 0, 0, 0, 0}, cg2Data);
    const auto dg2 = w.Add("DG", {0, cg2, ld, 0}, Bytes(8, 0));
    const auto dg = w.Add("DG", {dg2, cg, hl, 0}, Bytes(8, 0));
    const auto comment = w.AddText("MD", "<HDcomment><TX>fixture</TX></HDcomment>", 0);
    w.SetLink(Mdf4Writer::kHeader, 0, dg);
    w.SetLink(Mdf4Writer::kHeader, 5, comment);
    return {w.GetBytes(), {dt, dz, dl, hl, rational, linear, value, time, cg, cg2, dg2, dg}};
}

// What Open must answer for the file changed at one byte: the file
// identifier must stay "MDF     ", the version 4.xx, and the header block
// needs its "##" and a length and link count that add up within the file.
// A change anywhere else leaves the file open.
MDF4::Result ExpectedOpen(const Bytes& whole, const Bytes& changed, std::size_t at)
{
    if (at < 8)
        return MDF4::NotMdf;
    if (at == 28 || at == 29)
        return MDF4::ReadU16(changed.data() + 28) / 100 == 4 ? MDF4::Ok : MDF4::UnsupportedVersion;
    const std::uint64_t header = Mdf4Writer::kHeader;
    if (at < header || at >= header + MDF4::ReadU64(whole.data() + header + 8))
        return MDF4::Ok;
    const std::uint64_t length = MDF4::ReadU64(changed.data() + header + 8);
    const std::uint64_t links = MDF4::ReadU64(changed.data() + header + 16);
    const bool marker = changed[header] == '#' && changed[header + 1] == '#';
    const bool fits = length >= MDF4::kBlockHeaderSize && length <= changed.size() - header
                      && links <= (length - MDF4::kBlockHeaderSize) / 8;
    return marker && fits ? MDF4::Ok : MDF4::FormatError;
}

// Opens and walks one variant; answers whether it opened.
bool WalkVariant(const Bytes& bytes, const std::string& name)
{
    ScratchFile file(bytes, "_" + name);
    MDF4::Mdf4File reader;
    if (reader.Open(file.Path(), false) != MDF4::Ok)
        return false;
    WalkEverything(reader, 10000);
    return true;
}

// Hangs are the fault looked for here; a generous bound tells one apart.
constexpr auto kCaseLimit = std::chrono::seconds(10);

TEST(Mdf4DamagedFiles, TheFixtureItselfReadsWhole)
{
    ScratchFile file(SmallFixture().bytes);
    MDF4::Mdf4File reader;
    ASSERT_EQ(reader.Open(file.Path(), false), MDF4::Ok);
    MDF4::CMdf4Block dg;
    ASSERT_EQ(reader.ReadBlock(MDF4::GetBlockLink(*reader.GetHeaderBlock(), 0), dg), MDF4::Ok);
    for (std::uint64_t expected : {4u, 2u}) {
        const GroupRead read = ReadDataGroup(reader, dg);
        EXPECT_EQ(read.result, MDF4::Ok);
        ASSERT_EQ(read.groups.size(), 1u);
        EXPECT_EQ(read.groups[0].recordsRead, expected);
        if (MDF4::GetBlockLink(dg, 0)) {
            ASSERT_EQ(reader.ReadBlock(MDF4::GetBlockLink(dg, 0), dg), MDF4::Ok);
        }
    }
    EXPECT_EQ(WalkEverything(reader, 1000), 18u);
}

TEST(Mdf4DamagedFiles, EveryTruncation)
{
    const Bytes whole = SmallFixture().bytes;
    std::size_t opened = 0;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto start = std::chrono::steady_clock::now();
        opened += WalkVariant(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)), "cut") ? 1 : 0;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kCaseLimit) << "cut at " << length;
    }
    // Every cut past the header's end still opens.
    EXPECT_EQ(opened, whole.size() - 64 - 24 - 6 * 8 - 32);
}

// Every byte changed four ways (its lowest and highest bit flipped, cleared
// and filled): the file is refused with the code its identification or
// header block calls for, or it opens and every block and stream reads
// without harm, as the sanitizers judge. A broken marker or length of a
// block the import reads as structure is reported as damage by the import.
TEST(Mdf4DamagedFiles, SingleByteChanges)
{
    const Fixture fixture = SmallFixture();
    const Bytes& whole = fixture.bytes;
    // "##", and the length's fifth byte: any change puts it past 4 GiB.
    std::set<std::uint64_t> structural;
    for (std::uint64_t block : fixture.structure)
        for (std::uint64_t field : {0, 1, 12})
            structural.insert(block + field);
    for (std::size_t at = 0; at < whole.size(); ++at) {
        const std::uint8_t original = whole[at];
        for (std::uint8_t changed : {std::uint8_t(original ^ 0x01), std::uint8_t(original ^ 0x80), std::uint8_t(0x00),
                                     std::uint8_t(0xFF)}) {
            if (changed == original)
                continue;
            Bytes bytes = whole;
            bytes[at] = changed;
            const std::string variant = "byte " + std::to_string(at) + " set to " + std::to_string(changed);
            ScratchFile file(bytes, "_byte");
            MDF4::Mdf4File reader;
            const MDF4::Result opened = reader.Open(file.Path(), false);
            EXPECT_EQ(opened, ExpectedOpen(whole, bytes, at)) << variant;
            if (opened != MDF4::Ok)
                continue;
            WalkEverything(reader, 10000);
            reader.Close();
            if (!structural.count(at))
                continue;
            ImportTarget target;
            const ImportOutcome outcome = target.Import(file.Path());
            // The harness stops stepping a hung import after its deadline.
            EXPECT_TRUE(outcome.finishedInTime) << variant;
            EXPECT_TRUE(outcome.started) << variant;
            EXPECT_TRUE(outcome.HasMessage(0, L"text 23012")) << variant;
        }
    }
}

} // namespace
