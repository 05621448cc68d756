/*
 * Checks the MDF4 reader's result codes and the block helpers' answers against files built in
 * memory by Mdf4Writer. Each row of the result-code table builds its bytes, writes them to a
 * scratch file and opens them with unfinished files refused. When the open succeeds, the row then
 * reads a block, or opens a data stream, at the offset its builder stored in g_target. That makes
 * g_target state shared between each builder and the loop, which resets it to 0 before every row.
 * The remaining tests cover the reader's open and close states, how CMdf4Block's capacity grows,
 * the header, link and data accessors on raw block bytes, and GetBlockText's texts and bounded hex
 * dumps.
 */
#include "Mdf4TestSupport.h"

#include "exchange/mdfimport/Mdf4BlockText.h"
#include "exchange/mdfimport/Mdf4File.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mdf4_test;
using MDF4::CMdf4Block;
using MDF4::Mdf4File;

// What one row of the result-code table reads, after opening its file with
// unfinished files refused.
struct CodeCase {
    // Given to SCOPED_TRACE, so a failing expectation names its row.
    const char* name;
    // Runs before the scratch file exists. A row that never sets g_target reads at offset 0,
    // because the loop resets it first.
    std::function<Bytes()> file;
    // Result of Open, then (when open) of reading the block or stream at the
    // offset the file builder left in g_target.
    MDF4::Result open;
    // Only looked at when open is Ok; the rows refused at Open fill it with 0.
    MDF4::Result read;
    // When true, the offset goes to Mdf4DataStream::Open together with mode, instead of to
    // ReadBlock.
    bool stream = false;
    // The second argument of the stream's Open. The rows giving 1 expect NoInvalidation for both a
    // single DT and a DL.
    int mode = 0;
    // Whether the block buffer may grow to what the length asks.
    bool allocates = false;
};

// 64 in the valid rows: the identification takes the first 64 bytes, since a 63-byte file is
// NotMdf and a file cut to 64 bytes has no header block.
std::uint64_t g_target = 0;

// A file of only what the writer starts with. Versions 400, 410 and 420 open Ok, while 330 and 500
// give UnsupportedVersion.
Bytes Valid(std::uint16_t version = 410) { return Mdf4Writer(version).GetBytes(); }

// A file whose one extra block is given raw.
Bytes WithRawBlock(const Bytes& block)
{
    Mdf4Writer w;
    // Whatever AddRaw answers becomes the offset that the row reads.
    g_target = w.AddRaw(block);
    return w.GetBytes();
}

// Builds a block header of 24 bytes: the four marker characters, four zero bytes, a 64-bit length
// and a 64-bit link count, followed by rest zero bytes. The length and the count need not agree
// with the bytes that follow. For example, RawHeader("##DL", 40, 3, 16) is 40 bytes long, but its
// three links would need 24 + 3 x 8 = 48.
Bytes RawHeader(const char* marker, std::uint64_t length, std::uint64_t links, std::size_t rest)
{
    Bytes b{static_cast<std::uint8_t>(marker[0]), static_cast<std::uint8_t>(marker[1]),
            static_cast<std::uint8_t>(marker[2]), static_cast<std::uint8_t>(marker[3]), 0, 0, 0, 0};
    PutU64(b, length);
    PutU64(b, links);
    // Zero padding, so that the header can claim more links or data than the bytes hold.
    b.resize(b.size() + rest, 0);
    return b;
}

TEST(Mdf4File, ResultCodesOneFilePerRow)
{
    // The length rows bracket a limit: 0x6400001 gives BlockTooLong with nothing allocated, while
    // 0x6400000 is accepted and may allocate, then fails as past the end. For the link count 2^61,
    // 8 x 2^61 = 2^64, which is 0 in 64 bits, so the 32-byte length must still be caught as too
    // short for the links. Lengths 0 and 23 are both under the 24-byte header.
    const std::vector<CodeCase> cases = {
        {"valid 4.10", [] { g_target = 64; return Valid(); }, MDF4::Ok, MDF4::Ok},
        {"valid 4.20", [] { g_target = 64; return Valid(420); }, MDF4::Ok, MDF4::Ok},
        {"valid 4.00", [] { g_target = 64; return Valid(400); }, MDF4::Ok, MDF4::Ok},
        {"63 bytes", [] { Bytes b = Valid(); b.resize(63); return b; }, MDF4::NotMdf, 0},
        {"unknown identification", [] { Bytes b = Valid(); b[0] = 'X'; return b; }, MDF4::NotMdf, 0},
        {"identification without its blanks", [] { Bytes b = Valid(); b[7] = 0; return b; }, MDF4::NotMdf, 0},
        {"version 330", [] { return Valid(330); }, MDF4::UnsupportedVersion, 0},
        {"version 500", [] { return Valid(500); }, MDF4::UnsupportedVersion, 0},
        {"unfinished", [] { return Mdf4Writer(410, "UnFinMF ").GetBytes(); }, MDF4::FormatError, 0},
        {"no header block", [] { Bytes b = Valid(); b.resize(64); return b; }, MDF4::FormatError, 0},
        {"header without ##", [] { Bytes b = Valid(); b[64] = '$'; return b; }, MDF4::FormatError, 0},
        {"offset 0", [] { g_target = 0; return Valid(); }, MDF4::Ok, MDF4::NothingToDo},
        {"offset past the end", [] { g_target = 1 << 20; return Valid(); }, MDF4::Ok, MDF4::FormatError},
        {"block cut short", [] { Bytes b = WithRawBlock(MakeBlock("TX", {}, Bytes(40, 'a'))); b.resize(b.size() - 1); return b; },
         MDF4::Ok, MDF4::FormatError},
        {"length 0x6400001 refused before allocation",
         [] { return WithRawBlock(RawHeader("##DT", 0x6400001, 0, 0)); }, MDF4::Ok, MDF4::BlockTooLong},
        {"length of 2^64 - 1", [] { return WithRawBlock(RawHeader("##DT", ~0ull, 0, 0)); }, MDF4::Ok, MDF4::BlockTooLong},
        {"length 0x6400000 past the end", [] { return WithRawBlock(RawHeader("##DT", 0x6400000, 0, 0)); }, MDF4::Ok,
         MDF4::FormatError, false, 0, true},
        // Mended: a length under the header's own size wrapped into a 4 GiB read.
        {"length 23", [] { return WithRawBlock(RawHeader("##DT", 23, 0, 8)); }, MDF4::Ok, MDF4::FormatError},
        {"length 0", [] { return WithRawBlock(RawHeader("##DT", 0, 0, 8)); }, MDF4::Ok, MDF4::FormatError},
        // Mended: 8 x link count wrapped for a crafted count.
        {"link count 2^61", [] { return WithRawBlock(RawHeader("##DL", 32, 1ull << 61, 8)); }, MDF4::Ok, MDF4::FormatError},
        {"links past the length", [] { return WithRawBlock(RawHeader("##DL", 40, 3, 16)); }, MDF4::Ok, MDF4::FormatError},
        {"missing ##", [] { return WithRawBlock(RawHeader("#-DT", 24, 0, 0)); }, MDF4::Ok, MDF4::FormatError},
        {"HL flags 2", [] { Mdf4Writer w; const auto dl = w.AddDL(0, {w.AddDT(Bytes(4, 1))}); g_target = w.AddHL(dl, 2, 0); return w.GetBytes(); },
         MDF4::Ok, MDF4::UnsupportedBlock, true},
        {"list of another kind", [] { Mdf4Writer w; g_target = w.Add("CG", {0}, Bytes(32, 0)); return w.GetBytes(); },
         MDF4::Ok, MDF4::UnsupportedBlock, true},
        {"zip type 2", [] { Mdf4Writer w; g_target = w.AddDZ("DT", Bytes(64, 3), 2, 8); return w.GetBytes(); },
         MDF4::Ok, MDF4::UnsupportedZip, true},
        {"invalidation of a single DT", [] { Mdf4Writer w; g_target = w.AddDT(Bytes(8, 1)); return w.GetBytes(); },
         MDF4::Ok, MDF4::NoInvalidation, true, 1},
        {"invalidation of a DL", [] { Mdf4Writer w; g_target = w.AddDL(0, {w.AddDT(Bytes(8, 1))}); return w.GetBytes(); },
         MDF4::Ok, MDF4::NoInvalidation, true, 1},
        {"stream at offset 0", [] { g_target = 0; return Valid(); }, MDF4::Ok, MDF4::NothingToDo, true},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two offset-0 rows rely on this reset, and both expect NothingToDo.
        g_target = 0;
        const Bytes bytes = c.file();
        ScratchFile file(bytes);
        Mdf4File reader;
        // ASSERT rather than EXPECT, because every later check depends on whether the file is
        // open.
        ASSERT_EQ(reader.Open(file.Path(), false), c.open);
        // A refused file leaves the reader closed and without a header block.
        if (c.open != MDF4::Ok) {
            EXPECT_FALSE(reader.IsOpen());
            EXPECT_EQ(reader.GetHeaderBlock(), nullptr);
            continue;
        }
        ASSERT_NE(reader.GetHeaderBlock(), nullptr);
        // Every file that opens has an HD block as its header.
        EXPECT_EQ(MDF4::GetBlockType(*reader.GetHeaderBlock()), MDF4::BlockType('H', 'D'));
        if (c.stream) {
            MDF4::Mdf4DataStream stream(reader);
            EXPECT_EQ(stream.Open(g_target, c.mode), c.read);
        } else {
            // A fresh block for each row, so the capacity check sees only this row's read.
            CMdf4Block block;
            EXPECT_EQ(reader.ReadBlock(g_target, block), c.read);
            // Nothing was allocated for a refused length.
            if (!c.allocates) {
                // Capacity grows in steps of 1024, so anything under 4096 means no buffer was
                // sized from a huge length.
                EXPECT_LT(block.GetCapacity(), 4096u);
            }
        }
        // Each row that opened must close Ok, leaving nothing open for the next row.
        EXPECT_EQ(reader.Close(), MDF4::Ok);
    }
}

TEST(Mdf4File, OpenCloseStatesAndFileErrors)
{
    ScratchFile file(Valid());
    Mdf4File reader;
    CMdf4Block block;
    // Before any Open, reading and closing both answer NothingToDo, and the modification time is
    // 0.
    EXPECT_EQ(reader.ReadBlock(64, block), MDF4::NothingToDo);
    EXPECT_EQ(reader.Close(), MDF4::NothingToDo);
    EXPECT_EQ(reader.GetModificationTime(), 0);
    // A missing path gives FileError and leaves a text describing it.
    EXPECT_EQ(reader.Open(file.Path().string() + ".missing", false), MDF4::FileError);
    EXPECT_FALSE(reader.GetErrorText().empty());

    ASSERT_EQ(reader.Open(file.Path(), false), MDF4::Ok);
    // A second Open while the file is open answers NothingToDo.
    EXPECT_EQ(reader.Open(file.Path(), false), MDF4::NothingToDo);
    EXPECT_EQ(reader.GetVersion(), 410);
    // The expected time is the file's last write time as whole seconds since the Unix epoch,
    // converted through file_clock::to_sys.
    const auto written = std::filesystem::last_write_time(file.Path());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch()).count();
    EXPECT_EQ(reader.GetModificationTime(), seconds);
    EXPECT_EQ(reader.Close(), MDF4::Ok);
    // Close drops the header block.
    EXPECT_EQ(reader.GetHeaderBlock(), nullptr);
}

TEST(CMdf4Block, CapacityGrowsInStepsAndNeverShrinks)
{
    CMdf4Block block;
    EXPECT_EQ(block.GetCapacity(), 0u);
    // Resize(1) rounds the capacity up to 1024.
    block.Resize(1);
    EXPECT_EQ(block.GetCapacity(), 1024u);
    block.Resize(1024);
    EXPECT_EQ(block.GetCapacity(), 1024u);
    // Append(1) on 1024 bytes returns the address of the new byte at the old end, and the capacity
    // grows to 2048.
    std::uint8_t* added = block.Append(1);
    EXPECT_EQ(added, block.GetData() + 1024);
    EXPECT_EQ(block.GetSize(), 1025u);
    EXPECT_EQ(block.GetCapacity(), 2048u);
    // Shrinking the size keeps the capacity of 2048.
    block.Resize(0);
    EXPECT_EQ(block.GetCapacity(), 2048u);
}

TEST(CMdf4Block, AccessorsOnHeaderLinksAndData)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint16_t type;
        std::uint64_t links;
        bool hasLinks;
        std::uint64_t dataSize;
    };
    // 24 + 2 x 8 = 40 bytes: links 5 and 6 and no data.
    Bytes noData = MakeBlock("DL", {5, 6}, {});
    const std::vector<Case> cases = {
        {"23 bytes", Bytes(noData.begin(), noData.begin() + 23), 0, 0, false, 0},
        {"header only", MakeBlock("TX", {}, {}), MDF4::BlockType('T', 'X'), 0, false, 0},
        {"length exactly 24 + 8 x links", noData, MDF4::BlockType('D', 'L'), 2, true, 0},
        {"links and data", MakeBlock("DL", {5}, Bytes(3, 9)), MDF4::BlockType('D', 'L'), 1, true, 3},
        {"links beyond the buffer", RawHeader("##DL", 32, 3, 8), MDF4::BlockType('D', 'L'), 3, false, 0},
    };
    // 23 bytes are too short for a header, so the type is 0. In the last row the count reads 3,
    // but the 3 links need 48 bytes against the 32 present, so GetBlockLinks answers null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMdf4Block block;
        block.Resize(c.bytes.size());
        // The raw bytes are copied in without any check of the length they claim.
        std::memcpy(block.GetData(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(MDF4::GetBlockType(block), c.type);
        EXPECT_EQ(MDF4::GetLinkCount(block), c.links);
        EXPECT_EQ(MDF4::GetBlockLinks(block) != nullptr, c.hasLinks);
        EXPECT_EQ(MDF4::GetBlockDataSize(block), c.dataSize);
        // The data pointer is null exactly when the data size is 0.
        EXPECT_EQ(MDF4::GetBlockData(block) != nullptr, c.dataSize != 0);
        // A link beyond the count, or one that does not fit, reads as absent.
        EXPECT_EQ(MDF4::GetBlockLink(block, c.links), 0u);
    }
    CMdf4Block block;
    block.Resize(noData.size());
    std::memcpy(block.GetData(), noData.data(), noData.size());
    // Links come back in the order they were written.
    EXPECT_EQ(MDF4::GetBlockLink(block, 0), 5u);
    EXPECT_EQ(MDF4::GetBlockLink(block, 1), 6u);
}

// A block holding a copy of the given bytes, returned by value.
CMdf4Block BlockOf(const Bytes& bytes)
{
    CMdf4Block block;
    block.Resize(bytes.size());
    std::memcpy(block.GetData(), bytes.data(), bytes.size());
    return block;
}

TEST(GetBlockText, TextsAndHexDumps)
{
    // The text ends at its first NUL, so the padding zeros do not show.
    Bytes abc{'a', 'b', 'c', 0, 0, 0, 0, 0};
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("TX", {}, abc))), L"abc");
    // The UTF-8 bytes C3 A4 decode to U+00E4.
    Bytes xml{'<', 'x', '>', 0xC3, 0xA4, '<', '/', 'x', '>', 0};
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("MD", {7}, xml))), L"<x>\u00e4</x>");
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("TX", {}, {}))), L"");
    // 23 bytes cannot hold a header, so the text is empty.
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(Bytes(23, '#'))), L"");
    // Data blocks are dumped as two lowercase hex digits and a blank for each byte.
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("DT", {}, {1, 2}))), L"01 02 ");

    // The bytes are i x 7 modulo 256, so byte 36 is 252 (fc) and byte 37 is 259 - 256 = 3 (03).
    Bytes forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back(static_cast<std::uint8_t>(i * 7));
    // Each line holds 32 bytes in groups of 8, with two more blanks between groups, and a new line
    // after the 32nd byte. The remaining 8 bytes follow on a line of their own with no new line.
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("DT", {}, forty))),
              L"00 07 0e 15 1c 23 2a 31   38 3f 46 4d 54 5b 62 69   70 77 7e 85 8c 93 9a a1   a8 af b6 bd c4 cb d2 d9\n"
              L"e0 e7 ee f5 fc 03 0a 11   ");
}

TEST(GetBlockText, DumpsAreBoundedButTextsStayWhole)
{
    // A TX block three times kMaxDumpBytes long comes back whole.
    const std::string longText(3 * MDF4::kMaxDumpBytes, 'q');
    EXPECT_EQ(MDF4::GetBlockText(BlockOf(MakeBlock("TX", {}, Bytes(longText.begin(), longText.end())))).size(),
              longText.size());
    // A DT block three times kMaxDumpBytes long is dumped only up to kMaxDumpBytes.
    const std::wstring dump = MDF4::GetBlockText(BlockOf(MakeBlock("DT", {}, Bytes(3 * MDF4::kMaxDumpBytes, 0xAB))));
    // 32 bytes take 64 digits, 28 blanks, three triple blanks and a new line.
    EXPECT_EQ(dump.size(), MDF4::kMaxDumpBytes / 32 * 102 + 3);
    // The +3 above counts these three dots, which follow the new line of the last full line.
    EXPECT_EQ(dump.substr(dump.size() - 4), L"\n...");
}

} // namespace
