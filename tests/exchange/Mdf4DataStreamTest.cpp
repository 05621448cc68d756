/*
 * Tests that Mdf4DataStream reads the data behind a start block (a data block, a DZ, a DL chain,
 * an HL or an LD) as one byte stream. Each test builds a file in memory with Mdf4Writer and saves
 * it to a scratch file that the reader opens through StreamTest::OpenFile. Each read then opens a
 * new stream at a start block in a mode: 0 reads the data and 1 reads the invalidation bytes. Read
 * answers a pointer and a length for each piece. Damaged compressed blocks, rings and bad links
 * must fail with the expected result code.
 */
#include "Mdf4TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace mdf4_test;
using MDF4::Mdf4DataStream;
using MDF4::Mdf4File;

// Bytes that count up from first, so any gap or repeat in the output shows; for example,
// Sequence(5, 1) is 1, 2, 3, 4, 5.
Bytes Sequence(std::size_t count, std::uint8_t first)
{
    Bytes b(count);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// A file opened for one test, with a stream on it.
class StreamTest : public ::testing::Test {
protected:
    // The scratch file is kept in m_file for the whole test because the reader opens the file by
    // its path.
    void OpenFile(const Mdf4Writer& writer)
    {
        m_file = std::make_unique<ScratchFile>(const_cast<Mdf4Writer&>(writer).GetBytes());
        ASSERT_EQ(m_reader.Open(m_file->Path(), false), MDF4::Ok);
    }
    // A new stream on each call, so every read starts at the beginning of the chain; a failed Open
    // is answered without reading.
    MDF4::Result ReadAll(std::uint64_t start, int mode, std::uint64_t piece, Bytes& out)
    {
        Mdf4DataStream stream(m_reader);
        const MDF4::Result open = stream.Open(start, mode);
        return open != MDF4::Ok ? open : ReadToEnd(stream, piece, out);
    }

    std::unique_ptr<ScratchFile> m_file;
    Mdf4File m_reader;
};

TEST_F(StreamTest, ReadsInsideABlockAnswerPointersAndAcrossBlocksGather)
{
    Mdf4Writer w;
    const auto first = w.AddDT(Sequence(6, 0));
    const auto second = w.AddDT(Sequence(20, 100));
    const auto list = w.AddDL(0, {first, second});
    OpenFile(w);

    Mdf4DataStream stream(m_reader);
    ASSERT_EQ(stream.Open(list, 0), MDF4::Ok);
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    // The first block holds only 6 bytes, so a read of 10 gathers 0..5 from it and 100..103 from
    // the second block.
    ASSERT_EQ(stream.Read(10, data, length), MDF4::Ok);
    ASSERT_EQ(length, 10u);
    EXPECT_EQ(Bytes(data, data + 10), (Bytes{0, 1, 2, 3, 4, 5, 100, 101, 102, 103}));
    ASSERT_EQ(stream.Read(4, data, length), MDF4::Ok);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{104, 105, 106, 107}));
    const std::uint8_t* again = nullptr;
    // After 14 bytes, this read falls wholly inside the second block, so it answers a pointer 4
    // bytes past the previous one.
    ASSERT_EQ(stream.Read(2, again, length), MDF4::Ok);
    // Inside one block the stream answers the block's own bytes.
    EXPECT_EQ(again, data + 4);
    // 26 bytes in all minus the 16 read leaves 10; a larger request answers just those, and the
    // last is 100 + 19 = 119.
    ASSERT_EQ(stream.Read(100, data, length), MDF4::Ok);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(data[9], 119);
    // At the end, a read answers Ok with a length of 0 rather than an error.
    ASSERT_EQ(stream.Read(1, data, length), MDF4::Ok);
    EXPECT_EQ(length, 0u);
}

TEST_F(StreamTest, ListsChainEmptyBlocksAreSkippedAndHeadersAreFollowed)
{
    Mdf4Writer w;
    const auto empty = w.AddDT({});
    const auto a = w.AddDT(Sequence(5, 1));
    const auto b = w.AddDT(Sequence(7, 50), "DV");
    // The head list's first argument links to tail as its next list, and hl points at head, so
    // both starts must give a's bytes and then b's; the empty blocks add nothing, and a DV counts
    // as data.
    const auto tail = w.AddDL(0, {empty, b, empty});
    const auto head = w.AddDL(tail, {a, empty});
    const auto hl = w.AddHL(head, 1, 0);
    const auto allEmpty = w.AddDL(0, {empty, empty});
    OpenFile(w);

    Bytes expected = Sequence(5, 1);
    const Bytes more = Sequence(7, 50);
    expected.insert(expected.end(), more.begin(), more.end());
    // Pieces of 1, 3 and 5 bytes end inside or at the 5-byte boundary between a and b; 64 reads
    // everything at once.
    for (std::uint64_t piece : {1u, 3u, 5u, 64u}) {
        for (std::uint64_t start : {head, hl}) {
            Bytes out;
            EXPECT_EQ(ReadAll(start, 0, piece, out), MDF4::Ok);
            EXPECT_EQ(out, expected) << piece;
        }
    }
    Bytes out;
    EXPECT_EQ(ReadAll(allEmpty, 0, 4, out), MDF4::Ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ReadAll(empty, 0, 4, out), MDF4::Ok);
    EXPECT_TRUE(out.empty());
}

TEST_F(StreamTest, CompressedBlocksPlainAndTransposedWithRemainder)
{
    // 7 columns of 10 rows and 3 bytes that fill no whole row.
    const Bytes records = Sequence(73, 0);
    Mdf4Writer w;
    const auto plain = w.AddDZ("DT", records, 0);
    const auto transposed = w.AddDZ("DT", records, 1, 7);
    const auto list = w.AddDL(0, {plain, transposed});
    // A transposition with no columns (mended: divided by zero).
    const auto noColumns = w.AddDZ("DT", records, 1, 0);
    OpenFile(w);

    for (const auto start : {plain, transposed}) {
        Bytes out;
        EXPECT_EQ(ReadAll(start, 0, 8, out), MDF4::Ok);
        EXPECT_EQ(out, records);
    }
    Bytes out;
    EXPECT_EQ(ReadAll(list, 0, 5, out), MDF4::Ok);
    Bytes twice = records;
    twice.insert(twice.end(), records.begin(), records.end());
    EXPECT_EQ(out, twice);
    // A transposition with zero columns is refused with FormatError.
    EXPECT_EQ(ReadAll(noColumns, 0, 8, out), MDF4::FormatError);
}

// A DZ whose sizes are patched after writing.
std::uint64_t AddPatchedDz(Mdf4Writer& w, const Bytes& records, std::uint64_t inflated, std::uint64_t compressedDelta)
{
    // The two lengths are patched in the block's data, which starts 24 bytes in: the inflated
    // length 8 bytes into the data and the compressed length 16 bytes in.
    const auto dz = w.AddDZ("DT", records, 0);
    Bytes& bytes = w.GetBytes();
    SetU64(bytes, dz + 24 + 8, inflated);
    if (compressedDelta) {
        const std::uint64_t at = dz + 24 + 16;
        std::uint64_t value = 0;
        // This loop reads the stored compressed length as little-endian, starting from its highest
        // byte, so that the delta can be added to the stored value.
        for (int i = 7; i >= 0; --i)
            value = value << 8 | bytes[at + i];
        SetU64(bytes, at, value + compressedDelta);
    }
    return dz;
}

TEST_F(StreamTest, DamagedCompressedBlocks)
{
    const Bytes records = Sequence(64, 0);
    Mdf4Writer w;
    const auto tooLong = AddPatchedDz(w, records, 0x6400001, 0);
    const auto huge = AddPatchedDz(w, records, ~0ull, 0);
    const auto wrongLength = AddPatchedDz(w, records, 65, 0);
    const auto shortLength = AddPatchedDz(w, records, 63, 0);
    const auto badCompressed = AddPatchedDz(w, records, 64, 1);
    const auto corrupt = w.AddDZ("DT", records, 0);
    // Flips one byte inside the compressed bytes, which follow the 24 bytes of lengths at the
    // start of the data.
    w.GetBytes()[corrupt + 24 + 24 + 4] ^= 0xFF;
    OpenFile(w);

    struct Case {
        const char* name;
        std::uint64_t start;
        MDF4::Result result;
    };
    // A declared inflated length of 65 or 63 for 64 real bytes gives FormatError, while a
    // compressed length 1 too high gives UnsupportedBlock.
    for (const Case& c : {Case{"inflated length above the block limit", tooLong, MDF4::BlockTooLong},
                          Case{"inflated length of 2^64 - 1", huge, MDF4::BlockTooLong},
                          Case{"inflated length too long", wrongLength, MDF4::FormatError},
                          Case{"inflated length too short", shortLength, MDF4::FormatError},
                          Case{"compressed length does not match", badCompressed, MDF4::UnsupportedBlock},
                          Case{"corrupt deflate data", corrupt, MDF4::FormatError}}) {
        Bytes out;
        EXPECT_EQ(ReadAll(c.start, 0, 8, out), c.result) << c.name;
    }
}

TEST_F(StreamTest, InvalidationBytesFollowTheDataLinksOfAnLdList)
{
    Mdf4Writer w;
    const auto d1 = w.AddDT(Sequence(8, 0));
    const auto d2 = w.AddDZ("DV", Sequence(8, 8), 1, 2);
    const auto i1 = w.AddDT(Bytes{0xA0}, "DI");
    const auto i2 = w.AddDZ("DI", Bytes{0xB0, 0xB1}, 0);
    // Each data link of the LD is paired with an invalidation link; mode 1 reads i1 and then the
    // inflated i2, which gives A0, B0, B1.
    const auto ld = w.AddLD(0, {d1, d2}, {i1, i2});
    const auto plainLd = w.AddLD(0, {d1}, {});
    // An LD whose invalidation link holds a DZ of DT.
    const auto wrongKind = w.AddLD(0, {d1}, {w.AddDZ("DT", Bytes(4, 1), 0)});
    OpenFile(w);

    Bytes data, invalidation;
    EXPECT_EQ(ReadAll(ld, 0, 3, data), MDF4::Ok);
    EXPECT_EQ(data, Sequence(16, 0));
    EXPECT_EQ(ReadAll(ld, 1, 3, invalidation), MDF4::Ok);
    EXPECT_EQ(invalidation, (Bytes{0xA0, 0xB0, 0xB1}));

    Bytes out;
    // With no invalidation links, mode 1 answers NoInvalidation, while mode 0 still reads the
    // data.
    EXPECT_EQ(ReadAll(plainLd, 1, 3, out), MDF4::NoInvalidation);
    EXPECT_EQ(ReadAll(plainLd, 0, 3, out), MDF4::Ok);
    out.clear();
    EXPECT_EQ(ReadAll(wrongKind, 1, 3, out), MDF4::FormatError);
}

TEST_F(StreamTest, ListLoopsAndBrokenListsAreRefused)
{
    Mdf4Writer w;
    const auto block = w.AddDT(Sequence(4, 0));
    // Mended: a next-list link back to a list already read looped for ever.
    const auto first = w.AddDL(0, {block});
    const auto second = w.AddDL(first, {block});
    // The link is set after second is written, because second needs first's position; this closes
    // the ring.
    w.SetLink(first, 0, second);
    const auto self = w.AddDL(0, {block});
    w.SetLink(self, 0, self);
    const auto hlLoop = w.AddHL(0, 1, 0);
    const auto hlList = w.AddDL(0, {block});
    w.SetLink(hlList, 0, hlLoop);
    w.SetLink(hlLoop, 0, hlList);
    // A list that claims more blocks than it links.
    Bytes claims{0, 0, 0, 0};
    PutU32(claims, 5);
    const auto overCount = w.Add("DL", {0, block}, claims);
    const auto toHeader = w.AddDL(0, {Mdf4Writer::kHeader});
    // A position far past the end of this small file.
    const auto toMissing = w.AddDL(0, {1u << 20});
    OpenFile(w);

    struct Case {
        const char* name;
        std::uint64_t start;
        MDF4::Result result;
    };
    for (const Case& c : {Case{"two lists in a ring", first, MDF4::FormatError},
                          Case{"a list that is its own next", self, MDF4::FormatError},
                          Case{"a ring through the HL", hlLoop, MDF4::FormatError},
                          Case{"more blocks than links", overCount, MDF4::FormatError},
                          Case{"a link to a block of another kind", toHeader, MDF4::FormatError},
                          Case{"a link past the end", toMissing, MDF4::FormatError}}) {
        Bytes out;
        const MDF4::Result result = ReadAll(c.start, 0, 2, out);
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(StreamTest, AttachReadsABlockTheCallerHolds)
{
    Mdf4Writer w;
    const auto dt = w.AddDT(Sequence(9, 3));
    const auto dl = w.AddDL(0, {dt, dt});
    OpenFile(w);

    MDF4::CMdf4Block block;
    ASSERT_EQ(m_reader.ReadBlock(dl, block), MDF4::Ok);
    Mdf4DataStream stream(m_reader);
    // Attaching null answers NothingToDo, and a stream that was never attached answers the same on
    // Read.
    EXPECT_EQ(stream.Attach(nullptr, 0), MDF4::NothingToDo);
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    EXPECT_EQ(stream.Read(1, data, length), MDF4::NothingToDo);
    ASSERT_EQ(stream.Attach(&block, 0), MDF4::Ok);
    Bytes out;
    EXPECT_EQ(ReadToEnd(stream, 4, out), MDF4::Ok);
    // The held DL links dt twice, so 2 × 9 = 18 bytes.
    EXPECT_EQ(out.size(), 18u);
}

} // namespace
