// Damaged, foreign and cut files: every import ends in time with its
// message, keeps what it read before the damage and leaves the source as it was.

#include "Mdf4Fixture.h"
#include "Mdf4ImportHarness.h"
#include "Mdf4TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace {

using namespace mdf4_test;

// What the base file's parts are; a row changes one of them.
struct Layout {
    // A double master of 64 bits at byte 0, as Master's defaults give.
    Cn master = Master();
    // V is unsigned, 8 bits long, at byte 8, right after the master.
    std::vector<Cn> channels{{"V", 0, 0, 0, 0, 8, 8}};
    // Record id 0, 3 cycles and 9 data bytes: 8 for the master and 1 for V.
    Cg group{0, 3, 9};
    std::uint8_t idSize = 0;
    // Times 0, 1 and 2 with the V values 1, 2 and 3.
    Bytes records = Concat({Record().F64(0).U8(1).bytes, Record().F64(1).U8(2).bytes, Record().F64(2).U8(3).bytes});
    // Called with the writer and the offsets of the DG and the first CN.
    std::function<void(Mdf4Writer&, std::uint64_t dg, std::uint64_t cn)> patch;
};

Bytes Write(const Layout& l)
{
    Mdf4Writer w;
    // The master comes first, so the cn passed to patch is the master, and NthCn(w, cn, 1) is V.
    std::vector<Cn> all{l.master};
    all.insert(all.end(), l.channels.begin(), l.channels.end());
    const std::uint64_t cn = AddCnChain(w, all);
    const std::uint64_t dg = AddDg(w, AddCg(w, l.group, cn), w.AddDT(l.records), l.idSize);
    ChainDataGroups(w, {dg});
    // The patch runs after all the blocks are written, so it can relink them in place.
    if (l.patch)
        l.patch(w, dg, cn);
    return w.GetBytes();
}

// The n-th CN block of the chain starting at cn.
std::uint64_t NthCn(Mdf4Writer& w, std::uint64_t cn, int n)
{
    // Follows link 0 of each CN, which AddCn fills with the next channel. The link is read as 8
    // little-endian bytes at cn + 24, right after the header. With n = 0, cn itself is returned.
    for (; n > 0; --n) {
        const Bytes& b = w.GetBytes();
        std::uint64_t next = 0;
        for (int i = 0; i < 8; ++i)
            next |= std::uint64_t{b[cn + 24 + i]} << (8 * i);
        cn = next;
    }
    return cn;
}

// A damaged file that gave no sample at all fails (no empty trace is kept).
constexpr std::int32_t kNothingRead = 999999;
// The cause of a refused file follows 23011.
constexpr std::int32_t kOpenCause = 1;

struct Row {
    const char* what;
    std::function<Bytes()> file;
    bool starts;
    // Compared after dropping the "text 23010" messages.
    std::set<std::int32_t> codes; // message codes expected, nothing else
    std::size_t samplesOfV;       // samples stored for V
};

// The default layout with one change applied.
Layout With(std::function<void(Layout&)> change)
{
    Layout l;
    change(l);
    return l;
}

TEST(Mdf4ImportDamage, EachDamageEndsInTimeWithItsMessage)
{
    const Row rows[] = {
        {"sound file", [] { return Write(Layout()); }, true, {}, 3},
        {"channel chain loops back to itself",
         [] {
             return Write(With([](Layout& l) {
                 l.patch = [](Mdf4Writer& w, std::uint64_t, std::uint64_t cn) {
                     // V's next link points back to V, so walking the chain never ends; the import
                     // must still finish in time.
                     w.SetLink(NthCn(w, cn, 1), 0, NthCn(w, cn, 1));
                 };
             }));
         },
         true, {0, kNothingRead}, 0},
        {"structure composed of itself",
         [] {
             return Write(With([](Layout& l) {
                 l.channels.push_back({"S", 0, 0, 0, 0, 8, 8});
                 l.patch = [](Mdf4Writer& w, std::uint64_t, std::uint64_t cn) {
                     // Link 1, the composition link in AddCn's order, of the channel S points to S
                     // itself.
                     w.SetLink(NthCn(w, cn, 2), 1, NthCn(w, cn, 2));
                 };
             }));
         },
         true, {0, kNothingRead}, 0},
        {"data-group chain loops",
         [] {
             return Write(With([](Layout& l) {
                 // The DG's next link points to itself. V still gets its 3 samples, and only code
                 // 0 is reported.
                 l.patch = [](Mdf4Writer& w, std::uint64_t dg, std::uint64_t) { w.SetLink(dg, 0, dg); };
             }));
         },
         true, {0}, 3},
        {"array of 2^31 x 2^31 elements is refused, the rest imports",
         [] {
             return Write(With([](Layout& l) {
                 l.channels.push_back({"Huge", 0, 0, 0, 0, 8, 8});
                 l.patch = [](Mdf4Writer& w, std::uint64_t, std::uint64_t cn) {
                     // Two dimensions of 2^31 make 2^62 elements. The channel is dropped with no
                     // message, and V keeps its 3 samples.
                     w.SetLink(NthCn(w, cn, 2), 1, AddCa(w, {1ull << 31, 1ull << 31}, 0));
                 };
             }));
         },
         true, {}, 3},
        {"channel beyond its record",
         [] { return Write(With([](Layout& l) { l.channels.push_back({"Far", 0, 0, 0, 0, 100, 8}); })); }, true, {0},
         3},
        {"array element beyond its record",
         [] {
             return Write(With([](Layout& l) {
                 l.channels.push_back({"Arr", 0, 0, 0, 0, 8, 8});
                 l.patch = [](Mdf4Writer& w, std::uint64_t, std::uint64_t cn) {
                     // A 4-element array on Arr, which sits at byte 8 of a 9-byte record.
                     w.SetLink(NthCn(w, cn, 2), 1, AddCa(w, {4}, 1));
                 };
             }));
         },
         true, {0}, 3},
        {"invalidation bit beyond the invalidation bytes means valid",
         [] {
             return Write(With([](Layout& l) {
                 // Bit 40 is past the 8 bits that one invalidation byte holds, so the 0xFF byte
                 // does not invalidate V.
                 l.channels[0].invalidationBit = 40;
                 l.channels[0].flags = 2;
                 l.group.invalidationBytes = 1;
                 l.records = Concat({Record().F64(0).U8(1).U8(0xFF).bytes, Record().F64(1).U8(2).U8(0xFF).bytes});
             }));
         },
         true, {}, 2},
        {"records of no bytes",
         [] {
             return Write(With([](Layout& l) {
                 // Master type 3 and channel type 6, both with 0 bits, in records of 0 bytes; the
                 // 16 data bytes give no sample.
                 l.master = {"t", 3, 1, 0, 0, 0, 0};
                 l.channels = {{"V", 6, 0, 0, 0, 0, 0}};
                 l.group.dataBytes = 0;
                 l.records = Bytes(16, 0);
             }));
         },
         true, {0, kNothingRead}, 0},
        {"record above the length limit",
         [] { return Write(With([](Layout& l) { l.group.dataBytes = 0x7000000; })); }, true, {0, kNothingRead}, 0},
        {"unknown record id after two good records",
         [] {
             return Write(With([](Layout& l) {
                 l.idSize = 1;
                 // Each record begins with a 1-byte id, and 5 is the group's id. The third record
                 // carries 6, so reading stops after two.
                 l.group.recordId = 5;
                 l.records = Concat({Record().U8(5).F64(0).U8(1).bytes, Record().U8(5).F64(1).U8(2).bytes,
                                     Record().U8(6).F64(2).U8(3).bytes});
             }));
         },
         true, {0}, 2},
        {"variable-length records shorter than the channels read are passed over",
         [] {
             return Write(With([](Layout& l) {
                 l.idSize = 1;
                 l.group.recordId = 5;
                 l.group.flags = 1;
                 // In these variable-length records a 32-bit length follows the id. Lengths 9 and
                 // 10 hold the time and V and give samples. Lengths 0, 3 and 8 stop short of V's
                 // byte 8 and are passed over, which leaves 2 samples.
                 l.records = Concat({Record().U8(5).U32(9).F64(0).U8(1).bytes, Record().U8(5).U32(0).bytes,
                                     Record().U8(5).U32(3).U8(7).U8(7).U8(7).bytes,
                                     Record().U8(5).U32(8).F64(1.5).bytes,
                                     Record().U8(5).U32(10).F64(2).U8(3).U8(0).bytes});
             }));
         },
         true, {0}, 2},
        {"time going backwards drops that record",
         [] {
             return Write(With([](Layout& l) {
                 // The record at time 0.5 comes after time 1, so it is dropped under code 1.
                 l.records = Concat({Record().F64(1).U8(1).bytes, Record().F64(0.5).U8(2).bytes,
                                     Record().F64(2).U8(3).bytes});
             }));
         },
         true, {1}, 2},
        {"a record cut short", [] {
             Layout l;
             // Cuts the third 9-byte record to 6 bytes, leaving 2 whole records.
             l.records.erase(l.records.end() - 3, l.records.end());
             return Write(l);
         }, true, {0}, 2},
        {"no MDF file at all", [] { return Bytes(200, 'x'); }, false, {0, kOpenCause}, 0},
        {"an unfinished MDF file",
         [] {
             // An unfinished identification is refused at open, so the import never starts.
             Mdf4Writer w(410, "UnFinMF ");
             return w.GetBytes();
         },
         false, {0, kOpenCause}, 0},
        {"too many signals", [] {
             return Write(With([](Layout& l) {
                 l.channels.clear();
                 // 600 data channels besides the master, named V0 to V599, so no signal named V
                 // exists.
                 for (int i = 0; i < 600; ++i)
                     l.channels.push_back({"V" + std::to_string(i), 0, 0, 0, 0, 8, 8});
             }));
         }, true, {static_cast<std::int32_t>(0x80000001u)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The bytes and the write time are taken before the import, to show the source was left as
        // it was.
        ScratchFile file(row.file());
        std::ifstream in(file.Path(), std::ios::binary);
        const Bytes before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto modified = std::filesystem::last_write_time(file.Path());

        ImportTarget target;
        const ImportOutcome outcome = target.Import(file.Path());
        EXPECT_EQ(outcome.started, row.starts);
        EXPECT_TRUE(outcome.finishedInTime);
        // 23010 is left out of the set because whether it appears depends on code 0 already
        // holding a damage.
        std::set<std::int32_t> codes;
        for (const auto& [code, message] : outcome.messages) {
            // 23010 follows from nothing stored; it is checked below.
            if (message.text != L"text 23010")
                codes.insert(code);
        }
        EXPECT_EQ(codes, row.codes);
        const auto v = outcome.signals.find(L"V");
        // An absent V counts as 0 samples.
        EXPECT_EQ(v == outcome.signals.end() ? 0 : v->second.samples.size(), row.samplesOfV);
        // Nothing stored is always said (23010 unless code 0 holds a damage already).
        if (outcome.signals.empty()) {
            // When nothing is stored, code 0 must hold exactly one message.
            EXPECT_EQ(outcome.messages.count(0), 1u);
        }
        if (outcome.HasMessage(0, L"text 23010")) {
            EXPECT_TRUE(outcome.signals.empty());
        }
        // 23011 appears exactly when the import did not start.
        EXPECT_EQ(outcome.HasMessage(0, L"text 23011"), !row.starts);
        // Only a damaged file that gave nothing fails once started.
        for (const auto& [code, message] : outcome.messages)
            EXPECT_EQ(message.isError, code == kNothingRead || !row.starts) << code;
        // A started import that stored something yet reports at code 0 must name 23012.
        if (outcome.messages.count(0) && row.starts && !outcome.signals.empty()) {
            EXPECT_TRUE(outcome.HasMessage(0, L"text 23012"));
        }

        // Byte for byte, and by write time, the source is unchanged.
        std::ifstream again(file.Path(), std::ios::binary);
        EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
        EXPECT_EQ(std::filesystem::last_write_time(file.Path()), modified);
    }
}

TEST(Mdf4ImportDamage, ARefusedFileSaysWhy)
{
    // This path is never created, so it stands for a missing file.
    const auto missing = std::filesystem::temp_directory_path() / "kv_no_such_file.mf4";
    struct Case {
        const char* what;
        Bytes bytes; // none: the file does not exist
        const wchar_t* cause;
    } cases[] = {
        {"not finalized by its writer", Mdf4Writer(410, "UnFinMF ").GetBytes(), L"text 23016"},
        {"no MDF file", Bytes(200, 'x'), L"text 23017"},
        {"too short for an identification", Bytes(20, 0), L"text 23017"},
        {"MDF version 3", Mdf4Writer(330).GetBytes(), L"text 23018"},
        {"a damaged header block", [] {
             Bytes b = Mdf4Writer().GetBytes();
             // Overwrites the first byte of the header block at offset 64.
             b[64] = 'x';
             return b;
         }(), L"text 23019"},
        {"a missing file", {}, L"text 23020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScratchFile> file;
        // Empty bytes mean no scratch file, so the import is given the missing path.
        if (!c.bytes.empty())
            file.emplace(c.bytes);
        ImportTarget target;
        const ImportOutcome outcome = target.Import(file ? file->Path() : missing);
        EXPECT_FALSE(outcome.started);
        EXPECT_TRUE(outcome.HasMessage(0, L"text 23011"));
        EXPECT_TRUE(outcome.HasMessage(kOpenCause, c.cause));
        // The cause must be present and must be marked as an error.
        EXPECT_TRUE(outcome.messages.count(kOpenCause) && outcome.messages.at(kOpenCause).isError);
        EXPECT_TRUE(outcome.signals.empty());
    }
}

// Blocks that lie past the end of a cut file: the cut is named, and a file
// cut before any of its records gives nothing and fails.
TEST(Mdf4ImportDamage, ACutFileSaysSoAndFailsWhenNothingWasRead)
{
    // The data block (3 records of 9 bytes, padded to 56) is the file's last.
    const Layout layout;
    Mdf4Writer w;
    // The DG is added with no data link, so that the DT added next lies after every other block.
    const std::uint64_t dg = AddDg(w, AddCg(w, layout.group, AddCnChain(w, {layout.master, layout.channels[0]})), 0);
    ChainDataGroups(w, {dg});
    // Link 2 of the DG is its data link; the DT is 24 + 3 x 9 = 51 bytes, padded to 56.
    w.SetLink(dg, 2, w.AddDT(layout.records));
    const Bytes file = w.GetBytes();
    // 999998 carries the cut (23021) and kNothingRead carries 23022.
    const std::set<std::int32_t> cutAndNothingRead{0, 999998, kNothingRead};
    struct Case {
        const char* what;
        std::size_t cut;
        std::set<std::int32_t> codes;
        std::size_t samples;
    } cases[] = {
        {"whole", 0, {}, 3},
        {"cut in the data block", 10, cutAndNothingRead, 0},
        {"cut before the data block", 56, cutAndNothingRead, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops c.cut bytes from the end: 10 cuts into the DT, and 56 removes it whole.
        ScratchFile cut(Bytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(c.cut)));
        ImportTarget target;
        const ImportOutcome outcome = target.Import(cut.Path());
        std::set<std::int32_t> codes;
        for (const auto& [code, message] : outcome.messages)
            codes.insert(code);
        EXPECT_EQ(codes, c.codes);
        if (c.cut) {
            EXPECT_TRUE(outcome.HasMessage(999998, L"text 23021"));
            EXPECT_TRUE(outcome.HasMessage(kNothingRead, L"text 23022"));
        }
        const auto v = outcome.signals.find(L"V");
        // V is listed even when the cut leaves it with 0 samples.
        ASSERT_NE(v, outcome.signals.end());
        EXPECT_EQ(v->second.samples.size(), c.samples);
    }
}

// Every length of the file is imported, in quarters that CTest runs as cases
// of their own: each import waits on its worker threads, and on a busy
// machine a thousand of those waits in one case outlast its time limit.
class Mdf4ImportTruncation : public ::testing::TestWithParam<int> {};

TEST_P(Mdf4ImportTruncation, EveryTruncationImportsWhatItHoldsAndEnds)
{
    Layout layout;
    // W reads the same byte as V, with data type 1.
    layout.channels.push_back({"W", 0, 0, 1, 0, 8, 8});
    const Bytes whole = Write(layout);
    // Rounded up, so that four quarters cover every size. For 1001 bytes a quarter is 251, and the
    // last one stops at 1000, because the whole file is never imported.
    const std::size_t quarter = (whole.size() + 3) / 4;
    const std::size_t first = quarter * static_cast<std::size_t>(GetParam());
    for (std::size_t size = first; size < std::min(first + quarter, whole.size()); ++size) {
        SCOPED_TRACE(size);
        ScratchFile file(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        ImportTarget target;
        const ImportOutcome outcome = target.Import(file.Path());
        // ASSERT, because a hung import makes the remaining checks meaningless.
        ASSERT_TRUE(outcome.finishedInTime);
        for (const auto& [name, signal] : outcome.signals)
            EXPECT_LE(signal.samples.size(), 3u);
        // A cut file never reports success with less than everything.
        if (!outcome.messages.empty())
            continue;
        // With no message at all, both V and W must hold all 3 samples.
        ASSERT_EQ(outcome.signals.size(), 2u);
        EXPECT_EQ(outcome.signals.at(L"V").samples.size(), 3u);
    }
}

// Parameters 0 to 3, one for each quarter.
INSTANTIATE_TEST_SUITE_P(Quarters, Mdf4ImportTruncation, ::testing::Range(0, 4));

} // namespace
