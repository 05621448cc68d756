#include "BlockFileTestSupport.h"

#include "dm/ByteOrder.h"
#include "dm/StorageSettings.h"

#include <zlib.h>

#include <map>

namespace {

using namespace blockfile_test;

class BlockFileTest : public ScratchFolder {
protected:
    // A closed file with a zlib XML block (id 1) and a raw block (id 2).
    std::filesystem::path MakeClosedFile()
    {
        const auto path = Path("good.kvtrace");
        DM::BlockManager manager;
        EXPECT_EQ(manager.OpenFile(path, true, false), 0u);
        WritePayload(manager, Bytes(300, 'x'), 2, 1);
        WritePayload(manager, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 4, 0);
        EXPECT_EQ(manager.CloseFile(false), 0u);
        return path;
    }

    DM::ResultCode OpenCode(const std::filesystem::path& path, bool readOnly = true)
    {
        DM::BlockManager manager;
        const DM::ResultCode code = manager.OpenFile(path, false, readOnly);
        if (code == 0) {
            EXPECT_EQ(manager.CloseFile(false), 0u);
        }
        return code;
    }
};

TEST_F(BlockFileTest, HeaderBlockAndDirectoryBytes)
{
    const auto path = Path("a.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    Bytes file = ReadAll(path);
    ASSERT_EQ(file.size(), 40u);
    Bytes expected(40, 0);
    std::memcpy(expected.data(), "kvtrc_03", 8);
    const std::uint32_t sum = Adler0(expected.data(), 36);
    std::memcpy(expected.data() + 36, &sum, 4);
    EXPECT_EQ(file, expected);

    EXPECT_EQ(WritePayload(manager, Bytes{'h', 'e', 'l', 'l', 'o'}, 2, 0), 1u);
    ASSERT_EQ(manager.CloseFile(false), 0u);
    file = ReadAll(path);

    // Block 1 at 40: magic BB CC, id, kind, compressor, stored and raw length,
    // checksum over bytes 2..15, then the payload.
    Bytes block = {0xBB, 0xCC, 1, 0, 0, 0, 2, 0, 5, 0, 0, 0, 5, 0, 0, 0};
    const std::uint32_t blockSum = Adler0(block.data() + 2, 14);
    block.insert(block.end(), {static_cast<std::uint8_t>(blockSum), static_cast<std::uint8_t>(blockSum >> 8),
                               static_cast<std::uint8_t>(blockSum >> 16), static_cast<std::uint8_t>(blockSum >> 24)});
    block.insert(block.end(), {'h', 'e', 'l', 'l', 'o'});
    ASSERT_GE(file.size(), 65u + 20u);
    EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 65), block);

    // The directory follows at 65: id 0, kind 1, zlib, raw length 8 + 12.
    EXPECT_EQ(DM::LoadLE64(file.data() + 8), 65u);
    EXPECT_EQ(DM::LoadLE32(file.data() + 16), 1u);
    EXPECT_EQ(DM::LoadLE32(file.data() + 36), Adler0(file.data(), 36));
    const std::uint8_t* dir = file.data() + 65;
    EXPECT_EQ(DM::LoadLE16(dir), 0xCCBB);
    EXPECT_EQ(DM::LoadLE32(dir + 2), 0u);
    EXPECT_EQ(dir[6], 1);
    EXPECT_EQ(dir[7], 1);
    EXPECT_EQ(DM::LoadLE32(dir + 12), 20u);
    ASSERT_EQ(file.size(), 65u + 20u + DM::LoadLE32(dir + 8));
    Bytes raw(20);
    uLongf rawLength = 20;
    ASSERT_EQ(uncompress(raw.data(), &rawLength, dir + 20, DM::LoadLE32(dir + 8)), Z_OK);
    EXPECT_EQ(DM::LoadLE32(raw.data()), 1u);       // n
    EXPECT_EQ(DM::LoadLE32(raw.data() + 4), 0u);   // m
    EXPECT_EQ(DM::LoadLE32(raw.data() + 8), 1u);   // id
    EXPECT_EQ(DM::LoadLE64(raw.data() + 12), 40u); // position

    // Reopened for writing, the directory is cut off and the header reads
    // as not closed again. A close after no change leaves the bytes as they
    // were.
    ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
    EXPECT_EQ(ReadAll(path).size(), 65u);
    EXPECT_EQ(DM::LoadLE64(ReadAll(path).data() + 8), 0u);
    EXPECT_EQ(ReadPayload(manager, 1), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    ASSERT_EQ(manager.CloseFile(false), 0u);
    EXPECT_EQ(ReadAll(path), file);
}

TEST_F(BlockFileTest, FileNeverClosedReadsAsDamaged)
{
    const auto path = Path("open.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    WritePayload(manager, Bytes(10, 1));
    ASSERT_EQ(manager.CloseFile(true), 0u);
    EXPECT_EQ(OpenCode(path), 3u);
}

TEST_F(BlockFileTest, AcceptedMagicsAndVersions)
{
    struct Case {
        const char* first8;
        DM::ResultCode code;
    } const cases[] = {
        {"kvtrc_03", 0}, {"kvtrc_02", 0}, {"kvtrc_04", 4}, {"kv3trc02", 0},
        {"kv3trc04", 4}, {"kv3trace", 0}, {"kvtrX_03", 2}, {"kv3traXe", 2},
    };
    const auto good = MakeClosedFile();
    const Bytes original = ReadAll(good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first8);
        Bytes file = original;
        std::memcpy(file.data(), c.first8, 8);
        FixHeaderChecksum(file);
        const auto path = Path("magic.kvtrace");
        WriteAll(path, file);
        EXPECT_EQ(OpenCode(path, true), c.code);
        EXPECT_EQ(ReadAll(path), file);  // read-only never touches the file
        if (c.code != 0)
            continue;
        DM::BlockManager manager;
        ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
        EXPECT_EQ(ReadPayload(manager, 2), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
        ASSERT_EQ(manager.CloseFile(false), 0u);
        EXPECT_EQ(0, std::memcmp(ReadAll(path).data(), "kvtrc_03", 8));
    }
}

TEST_F(BlockFileTest, HeaderChecksumStartsFromZero)
{
    const auto path = MakeClosedFile();
    Bytes file = ReadAll(path);
    const std::uint32_t standard = static_cast<std::uint32_t>(adler32(1, file.data(), 36));
    std::memcpy(file.data() + 36, &standard, 4);
    WriteAll(path, file);
    EXPECT_EQ(OpenCode(path), 2u);
}

TEST_F(BlockFileTest, FreedSpaceIsReusedJoinedAndTrimmed)
{
    const auto path = Path("free.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    const std::uint32_t a = WritePayload(manager, Bytes(100, 'a'));  // 40..160
    const std::uint32_t b = WritePayload(manager, Bytes(100, 'b'));  // 160..280
    const std::uint32_t c = WritePayload(manager, Bytes(100, 'c'));  // 280..400
    WritePayload(manager, Bytes(100, 'd'));                          // 400..520
    ASSERT_EQ(manager.GetFileLength(), 520u);

    // Freeing rewrites only the magic: the freed header keeps its checksum.
    ASSERT_EQ(manager.FreeBlockInFile(b), 0u);
    EXPECT_EQ(manager.FreeBlockInFile(b), 6u);
    Bytes file = ReadAll(path);
    EXPECT_EQ(DM::LoadLE16(file.data() + 160), 0xBBDD);
    EXPECT_EQ(DM::LoadLE32(file.data() + 176), Adler0(file.data() + 162, 14));
    EXPECT_EQ(manager.GetFreeBytes(), 120);

    // The same size lands in the freed space.
    const std::uint32_t e = WritePayload(manager, Bytes(100, 'e'));
    EXPECT_EQ(DM::LoadLE32(ReadAll(path).data() + 162), e);
    EXPECT_EQ(manager.GetFreeBytes(), 0);

    // a and e are neighbours: one range of 240 bytes, used by a block of 220.
    ASSERT_EQ(manager.FreeBlockInFile(a), 0u);
    ASSERT_EQ(manager.FreeBlockInFile(e), 0u);
    EXPECT_EQ(manager.GetFreeBytes(), 240);
    const std::uint32_t f = WritePayload(manager, Bytes(220, 'f'));
    EXPECT_EQ(DM::LoadLE32(ReadAll(path).data() + 42), f);
    EXPECT_EQ(manager.GetFreeBytes(), 0);
    EXPECT_EQ(manager.GetFileLength(), 520u);

    // Freeing the last block cuts the file, together with a free range
    // right before it.
    ASSERT_EQ(manager.FreeBlockInFile(c), 0u);
    ASSERT_EQ(manager.FreeBlockInFile(4), 0u);
    EXPECT_EQ(manager.GetFileLength(), 280u);
    EXPECT_EQ(manager.GetFreeBytes(), 0);
    EXPECT_EQ(ReadPayload(manager, f), Bytes(220, 'f'));
    ASSERT_EQ(manager.CloseFile(false), 0u);

    ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
    EXPECT_EQ(manager.GetDirectoryEntryCount(), 1u);
    EXPECT_EQ(ReadPayload(manager, f), Bytes(220, 'f'));
    ReadPayload(manager, a, 6);
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

// A copy asked to be kept stays in the file, marked freed and intact, when
// the block is rewritten or freed, until the file is closed; other old
// copies make room as before. Beyond the allowance and share of the file a
// copy is not kept.
TEST_F(BlockFileTest, KeptCopiesSurviveRewritesWithinTheirAllowance)
{
    const std::uint64_t savedAllowance = DM::KeptCopyAllowance;
    DM::KeptCopyAllowance = 250;
    const struct {
        const char* name;
        bool keep;
        std::uint32_t size;  // payload; the copy is 20 bytes more
        bool kept;
    } cases[] = {
        {"not asked", false, 100, false},
        {"asked, within the allowance", true, 100, true},
        {"asked, beyond the allowance", true, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Path("kept.kvtrace");
        DM::BlockManager manager;
        ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
        if (c.keep)
            manager.KeepNextCopy(1);
        ASSERT_EQ(WritePayload(manager, Bytes(c.size, 'a')), 1u);  // at 40
        ASSERT_EQ(WritePayload(manager, Bytes(c.size, 'b'), 2, 0, 1), 1u);
        // A block of the old copy's size takes its space unless it is kept.
        const std::uint32_t other = WritePayload(manager, Bytes(c.size, 'c'));
        const Bytes file = ReadAll(path);
        EXPECT_EQ(DM::LoadLE32(file.data() + 42), c.kept ? 1u : other);
        EXPECT_EQ(DM::LoadLE16(file.data() + 40), c.kept ? 0xBBDD : 0xCCBB);
        EXPECT_EQ(file[40 + 20], c.kept ? 'a' : 'c');
        EXPECT_EQ(manager.GetUntrackedBytes(), c.kept ? c.size + 20 : 0);
        // A kept copy of a freed block stays as well.
        if (c.keep)
            manager.KeepNextCopy(other);
        ASSERT_EQ(WritePayload(manager, Bytes(c.size, 'd'), 2, 0, other), other);
        ASSERT_EQ(manager.FreeBlockInFile(other), 0u);
        EXPECT_EQ(manager.GetUntrackedBytes(), c.kept ? 2 * (c.size + 20) : 0);
        EXPECT_EQ(ReadPayload(manager, 1), Bytes(c.size, 'b'));
        ASSERT_EQ(manager.CloseFile(false), 0u);
        // The close gives the kept space back as free space, the copy still
        // in it for a file cut short.
        ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
        EXPECT_EQ(manager.GetUntrackedBytes(), 0);
        const Bytes closed = ReadAll(path);
        EXPECT_EQ(closed[40 + 20], c.kept ? 'a' : 'c');
        ASSERT_EQ(manager.CloseFile(false), 0u);
        std::filesystem::remove(path);
    }
    DM::KeptCopyAllowance = savedAllowance;
}

TEST_F(BlockFileTest, RangesBeyondTheCapBecomeUntracked)
{
    const std::uint32_t savedCap = DM::MaxFreeRanges;
    DM::MaxFreeRanges = 2;
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(Path("cap.kvtrace"), true, false), 0u);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t size : {200u, 5u, 7u, 5u, 3u, 5u})
        ids.push_back(WritePayload(manager, Bytes(size, 's')));
    ASSERT_EQ(manager.FreeBlockInFile(ids[0]), 0u);
    ASSERT_EQ(manager.FreeBlockInFile(ids[2]), 0u);
    EXPECT_EQ(manager.GetUntrackedBytes(), 0);
    // A third separate range: the shortest drops out of the lists, but its
    // bytes still count as free.
    ASSERT_EQ(manager.FreeBlockInFile(ids[4]), 0u);
    EXPECT_EQ(manager.GetUntrackedBytes(), 23);
    EXPECT_EQ(manager.GetFreeBytes(), 220 + 27 + 23);
    // The untracked range (k at 337) is never handed out again; the best
    // tracked fit is i's range at 285.
    const std::uint32_t reuse = WritePayload(manager, Bytes(3, 'r'));
    const Bytes file = ReadAll(Path("cap.kvtrace"));
    EXPECT_EQ(DM::LoadLE32(file.data() + 285 + 2), reuse);
    EXPECT_EQ(DM::LoadLE16(file.data() + 337), 0xBBDD);
    ASSERT_EQ(manager.CloseFile(false), 0u);
    DM::MaxFreeRanges = savedCap;
}

TEST_F(BlockFileTest, ShortRestsStayTrackedAndJoinTheirNeighbours)
{
    const auto path = Path("rest.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    const std::uint32_t a = WritePayload(manager, Bytes(100, 'a'));  // 40..160
    WritePayload(manager, Bytes(10, 'b'));                           // 160..190
    ASSERT_EQ(manager.FreeBlockInFile(a), 0u);
    const std::uint32_t c = WritePayload(manager, Bytes(90, 'c'));  // 40..150, rest 150..160
    EXPECT_EQ(manager.GetFreeBytes(), 10);
    EXPECT_EQ(manager.GetUntrackedBytes(), 0);
    ASSERT_EQ(manager.CloseFile(false), 0u);

    // The directory lists the 10-byte rest; once c is freed (and the file
    // closed, which keeps c until then) the two join, and a block of the
    // old size fits there again.
    ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
    ASSERT_EQ(manager.FreeBlockInFile(c), 0u);
    ASSERT_EQ(manager.CloseFile(false), 0u);
    ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
    const std::uint32_t d = WritePayload(manager, Bytes(100, 'd'));
    EXPECT_EQ(DM::LoadLE32(ReadAll(path).data() + 40 + 2), d);
    ASSERT_EQ(manager.CloseFile(false), 0u);
    ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
    EXPECT_EQ(manager.GetFreeBytes(), 0);
    EXPECT_EQ(DM::LoadLE64(ReadAll(path).data() + 8), 190u) << "the directory follows b";
    EXPECT_EQ(ReadPayload(manager, d), Bytes(100, 'd'));
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

// Random writes, rewrites and frees against a model: every live block reads
// back, and the file is exactly the header, the live blocks and the free
// bytes the header counts.
TEST_F(BlockFileTest, RandomWorkloadKeepsBlocksAndAccounting)
{
    const std::uint32_t savedCap = DM::MaxFreeRanges;
    DM::MaxFreeRanges = 6;
    const auto path = Path("random.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    std::map<std::uint32_t, Bytes> model;
    unsigned seed = 99;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int op = 0; op < 600; ++op) {
        const unsigned kind = next(10);
        Bytes payload(1 + next(150), static_cast<std::uint8_t>(op));
        if (kind < 4 || model.empty()) {
            const std::uint32_t id = WritePayload(manager, payload);
            model[id] = payload;
        } else {
            auto victim = model.begin();
            std::advance(victim, next(static_cast<unsigned>(model.size())));
            if (kind < 7) {
                WritePayload(manager, payload, 2, 0, victim->first);
                victim->second = payload;
            } else {
                ASSERT_EQ(manager.FreeBlockInFile(victim->first), 0u);
                model.erase(victim);
            }
        }
        std::uint64_t live = 0;
        for (const auto& [id, bytes] : model)
            live += 20 + bytes.size();
        ASSERT_EQ(manager.GetFileLength(), 40 + live + static_cast<std::uint64_t>(manager.GetFreeBytes()))
            << "after operation " << op;
        if (op % 100 == 99) {
            ASSERT_EQ(manager.CloseFile(false), 0u);
            ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
            ASSERT_EQ(manager.GetDirectoryEntryCount(), model.size());
            for (const auto& [id, bytes] : model)
                ASSERT_EQ(ReadPayload(manager, id), bytes) << "block " << id;
        }
    }
    EXPECT_GT(manager.GetUntrackedBytes(), 0);  // the cap was reached on the way
    ASSERT_EQ(manager.CloseFile(false), 0u);
    DM::MaxFreeRanges = savedCap;
}

TEST_F(BlockFileTest, RewriteNeverOverlapsTheOldCopy)
{
    const auto path = Path("rewrite.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    const std::uint32_t a = WritePayload(manager, Bytes(100, 'a'));  // 40..160
    WritePayload(manager, Bytes(100, 'b'));                          // 160..280

    // The new copy goes to the end while the old one is still live.
    WritePayload(manager, Bytes(100, 'A'), 2, 0, a);
    Bytes file = ReadAll(path);
    ASSERT_EQ(file.size(), 400u);
    EXPECT_EQ(DM::LoadLE16(file.data() + 280), 0xCCBB);
    EXPECT_EQ(DM::LoadLE32(file.data() + 282), a);
    // The old copy is freed only afterwards, and stays intact for repair.
    EXPECT_EQ(DM::LoadLE16(file.data() + 40), 0xBBDD);
    EXPECT_EQ(file[60], 'a');
    EXPECT_EQ(ReadPayload(manager, a), Bytes(100, 'A'));

    // The next rewrite reuses the first copy's space, and freeing the copy
    // at the end shrinks the file.
    WritePayload(manager, Bytes(100, '2'), 2, 0, a);
    EXPECT_EQ(manager.GetFileLength(), 280u);
    EXPECT_EQ(ReadAll(path)[60], '2');
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

TEST_F(BlockFileTest, DamagedBlocksAreRefusedBeforeUse)
{
    const auto good = MakeClosedFile();
    const Bytes original = ReadAll(good);
    const std::size_t at = 40;  // block 1
    struct Case {
        const char* name;
        void (*damage)(Bytes&, std::size_t);
        DM::ResultCode code;
    } const cases[] = {
        {"stored length past the end", [](Bytes& f, std::size_t p) { DM::StoreLE32(f.data() + p + 8, 0x7FFFFFF0); FixBlockChecksum(f, p); }, 3},
        {"raw length beyond a block", [](Bytes& f, std::size_t p) { DM::StoreLE32(f.data() + p + 12, 0xFFFFFFF0); FixBlockChecksum(f, p); }, 3},
        {"raw length wrong", [](Bytes& f, std::size_t p) { DM::StoreLE32(f.data() + p + 12, 299); FixBlockChecksum(f, p); }, 3},
        {"payload byte", [](Bytes& f, std::size_t p) { f[p + 25] ^= 0x40; }, 3},
        {"header checksum", [](Bytes& f, std::size_t p) { f[p + 17] ^= 1; }, 3},
        {"freed magic", [](Bytes& f, std::size_t p) { DM::StoreLE16(f.data() + p, 0xBBDD); }, 3},
        {"unknown compressor", [](Bytes& f, std::size_t p) { f[p + 7] = 9; FixBlockChecksum(f, p); }, 5},
        {"empty compressor slot", [](Bytes& f, std::size_t p) { f[p + 7] = 2; FixBlockChecksum(f, p); }, 5},
        {"other id", [](Bytes& f, std::size_t p) { f[p + 2] = 2; FixBlockChecksum(f, p); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = original;
        c.damage(file, at);
        const auto path = Path("damaged.kvtrace");
        WriteAll(path, file);
        DM::BlockManager manager;
        ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
        ReadPayload(manager, 1, c.code);
        EXPECT_EQ(ReadPayload(manager, 2), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(manager.CloseFile(false), 0u);
    }
}

// Appends a raw directory block (compressor 0) and points the header at it.
struct Directory {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::uint32_t n = ~0u, m = ~0u;  // counts as written, when not the real ones
    std::int32_t rawLengthDelta = 0;
};

void AppendDirectory(Bytes& file, const Directory& d)
{
    Bytes raw(8);
    DM::StoreLE32(raw.data(), d.n != ~0u ? d.n : static_cast<std::uint32_t>(d.entries.size()));
    DM::StoreLE32(raw.data() + 4, d.m != ~0u ? d.m : static_cast<std::uint32_t>(d.ranges.size()));
    for (const auto& [id, position] : d.entries) {
        Bytes e(12);
        DM::StoreLE32(e.data(), id);
        DM::StoreLE64(e.data() + 4, position);
        raw.insert(raw.end(), e.begin(), e.end());
    }
    for (const auto& [position, length] : d.ranges) {
        Bytes r(16);
        DM::StoreLE64(r.data(), position);
        DM::StoreLE64(r.data() + 8, length);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    if (d.rawLengthDelta > 0)
        raw.insert(raw.end(), static_cast<std::size_t>(d.rawLengthDelta), 0);
    else
        raw.erase(raw.end() + d.rawLengthDelta, raw.end());
    const std::size_t position = file.size();
    Bytes header(20, 0);
    DM::StoreLE16(header.data(), 0xCCBB);
    header[6] = 1;
    DM::StoreLE32(header.data() + 8, static_cast<std::uint32_t>(raw.size()));
    DM::StoreLE32(header.data() + 12, static_cast<std::uint32_t>(raw.size()));
    file.insert(file.end(), header.begin(), header.end());
    FixBlockChecksum(file, position);
    file.insert(file.end(), raw.begin(), raw.end());
    DM::StoreLE64(file.data() + 8, position);
    FixHeaderChecksum(file);
}

TEST_F(BlockFileTest, DamagedDirectoriesAreRefused)
{
    const auto good = MakeClosedFile();
    const Bytes original = ReadAll(good);
    // Block 1 (zlib, 300 bytes of 'x') sits at 40, block 2 right after it.
    const std::uint64_t second = 40 + 20 + DM::LoadLE32(original.data() + 48);
    const std::uint64_t end = second + 28;
    struct Case {
        const char* name;
        Directory directory;
        DM::ResultCode code;
    } const cases[] = {
        {"valid", {{{1, 40}, {2, second}}, {}}, 0},
        {"valid with a free range", {{{1, 40}, {2, second}}, {{end, 24}}}, 0},
        {"raw length too long", {{{1, 40}, {2, second}}, {}, ~0u, ~0u, 4}, 3},
        {"raw length too short", {{{1, 40}, {2, second}}, {}, ~0u, ~0u, -12}, 3},
        // 16m + 12n + 8 wraps to 8 in 32 bits.
        {"counts overflow 32 bits", {{}, {}, 0, 0x10000000}, 3},
        {"id above the highest", {{{1, 40}, {3, second}}, {}}, 3},
        {"position inside the header", {{{1, 10}, {2, second}}, {}}, 3},
        {"position past the directory", {{{1, 40}, {2, 1u << 20}}, {}}, 3},
        {"two ids at one position", {{{1, 40}, {2, 40}}, {}}, 3},
        {"range over a live block", {{{1, 40}, {2, second}}, {{second - 4, 24}}}, 3},
        {"range inside a live block's payload", {{{1, 40}, {2, second}}, {{second - 30, 24}}}, 3},
        {"ranges overlapping", {{{1, 40}}, {{second, 24}, {second + 20, 24}}}, 3},
        // Ranges too short for a block are sound (left by a slightly smaller
        // rewrite); an empty one holds nothing.
        {"range of 1 byte", {{{1, 40}, {2, second}}, {{end, 1}}}, 0},
        {"range of 19 bytes", {{{1, 40}, {2, second}}, {{end, 19}}}, 0},
        {"empty range", {{{1, 40}, {2, second}}, {{end, 0}}}, 0},
        {"range length of 2^63", {{{1, 40}}, {{second, 1ull << 63}}}, 3},
        {"range inside the header", {{{1, 40}}, {{0, 24}}}, 3},
        {"range past the directory", {{{1, 40}, {2, second}}, {{end, 1u << 20}}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = original;
        AppendDirectory(file, c.directory);
        const auto path = Path("dir.kvtrace");
        WriteAll(path, file);
        EXPECT_EQ(OpenCode(path, true), c.code);
        EXPECT_EQ(OpenCode(path, false), c.code);
    }
}

// Every single-byte change of a small file either is refused with a result
// code or leaves a file in which a new write never lands on a block that was
// readable before.
TEST_F(BlockFileTest, ByteFlipsNeverCrashOrLetWritesHitLiveBlocks)
{
    const auto good = Path("fuzz-good.kvtrace");
    {
        DM::BlockManager manager;
        ASSERT_EQ(manager.OpenFile(good, true, false), 0u);
        WritePayload(manager, Bytes(120, 'z'), 2, 1);
        const std::uint32_t gap = WritePayload(manager, Bytes(60, 'g'), 4, 0);
        WritePayload(manager, Bytes(90, 'n'), 4, 0);
        WritePayload(manager, Bytes(30, 's'), 4, 3);
        ASSERT_EQ(manager.FreeBlockInFile(gap), 0u);
        ASSERT_EQ(manager.CloseFile(false), 0u);
    }
    // The same directory once more, stored raw, so that flips reach its
    // counts, ids, positions and lengths rather than zlib's stream.
    Bytes original = ReadAll(good);
    std::vector<std::uint64_t> positions = {40};
    for (int i = 0; i < 3; ++i)
        positions.push_back(positions.back() + 20 + DM::LoadLE32(original.data() + positions.back() + 8));
    AppendDirectory(original, {{{1, positions[0]}, {3, positions[2]}, {4, positions[3]}},
                               {{positions[1], positions[2] - positions[1]}}});
    const auto path = Path("fuzz.kvtrace");
    for (std::size_t at = 0; at < original.size(); ++at) {
        // Bit flips, and steps of one up and down (which move a position
        // into a neighbour).
        const std::pair<std::uint8_t, int> changes[] = {{0x01, 0}, {0x80, 0}, {0xFF, 0}, {0, 1}, {0, -1}};
        for (const auto& [mask, step] : changes) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " mask " << int(mask) << " step " << step);
            Bytes file = original;
            file[at] = static_cast<std::uint8_t>((file[at] ^ mask) + step);
            WriteAll(path, file);

            std::map<std::uint32_t, Bytes> readable;
            {
                DM::BlockManager manager;
                const DM::ResultCode code = manager.OpenFile(path, false, true);
                ASSERT_TRUE(code == 0 || code == 2 || code == 3 || code == 4) << code;
                if (code != 0)
                    continue;
                for (std::uint32_t id = 1; id <= 5; ++id) {
                    DM::Block block(0, 0, 0);
                    const DM::ResultCode read = manager.ReadBlock(id, block);
                    ASSERT_TRUE(read == 0 || read == 3 || read == 5 || read == 6) << read;
                    if (read == 0)
                        readable[id] = Bytes(block.GetData(), block.GetData() + block.GetLength());
                }
                EXPECT_EQ(manager.CloseFile(false), 0u);
            }
            DM::BlockManager manager;
            ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
            DM::Block added(0, 2, 0);
            std::memset(added.Resize(40), 'w', 40);
            if (manager.WriteBlock(added) != 0 || manager.CloseFile(false) != 0)
                continue;
            ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
            for (const auto& [id, bytes] : readable)
                EXPECT_EQ(ReadPayload(manager, id), bytes) << "block " << id;
            EXPECT_EQ(ReadPayload(manager, added.GetId()), Bytes(40, 'w'));
            EXPECT_EQ(manager.CloseFile(false), 0u);
        }
    }
}

TEST_F(BlockFileTest, DamagedHeadersAreRefused)
{
    const auto good = MakeClosedFile();
    const Bytes original = ReadAll(good);
    const auto path = Path("header.kvtrace");

    WriteAll(path, Bytes(original.begin(), original.begin() + 30));
    EXPECT_EQ(OpenCode(path), 2u);

    Bytes file = original;
    DM::StoreLE64(file.data() + 8, 0);
    FixHeaderChecksum(file);
    WriteAll(path, file);
    EXPECT_EQ(OpenCode(path), 3u);

    file = original;
    DM::StoreLE64(file.data() + 8, original.size() + 100);
    FixHeaderChecksum(file);
    WriteAll(path, file);
    EXPECT_EQ(OpenCode(path), 3u);

    WriteAll(path, Bytes(original.begin(), original.end() - 3));  // directory cut short
    EXPECT_EQ(OpenCode(path), 3u);
}

TEST_F(BlockFileTest, WrongStateAndArguments)
{
    DM::BlockManager manager;
    DM::Block block(0, 2, 0);
    EXPECT_EQ(manager.WriteBlock(block), 11u);
    EXPECT_EQ(manager.CloseFile(false), 11u);
    EXPECT_EQ(manager.OpenFile(Path("x.kvtrace"), true, true), 11u);
    EXPECT_EQ(manager.OpenFile(Path("missing.kvtrace"), false, false), 1u);
    EXPECT_FALSE(manager.GetFileErrorText().empty());

    const auto path = MakeClosedFile();
    ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
    EXPECT_EQ(manager.OpenFile(path, false, true), 11u);
    EXPECT_EQ(manager.WriteBlock(block), 11u);
    EXPECT_EQ(manager.FreeBlockInFile(1), 11u);
    ReadPayload(manager, 9, 6);
    ASSERT_EQ(manager.CloseFile(false), 0u);

    ASSERT_EQ(manager.OpenFile(path, false, false), 0u);
    DM::Block unknown(0, 2, 7);
    unknown.Resize(4);
    EXPECT_EQ(manager.WriteBlock(unknown), 5u);
    DM::Block numbered(5, 2, 0);
    EXPECT_EQ(manager.AssignNewId(numbered), 11u);
    DM::Block fresh(0, 2, 0);
    ASSERT_EQ(manager.AssignNewId(fresh), 0u);
    EXPECT_EQ(fresh.GetId(), 4u);  // the failed write above used id 3
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

TEST_F(BlockFileTest, SnappySwitchWritesTheDirectoryWithSnappy)
{
    const auto path = Path("snappy.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    const std::uint32_t id = WritePayload(manager, Bytes(500, 's'), 4, 3);
    DM::UseSnappy = true;
    const DM::ResultCode closed = manager.CloseFile(false);
    DM::UseSnappy = false;
    ASSERT_EQ(closed, 0u);
    const Bytes file = ReadAll(path);
    EXPECT_EQ(file[DM::LoadLE64(file.data() + 8) + 7], 3);
    ASSERT_EQ(manager.OpenFile(path, false, true), 0u);
    EXPECT_EQ(ReadPayload(manager, id), Bytes(500, 's'));
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

TEST_F(BlockFileTest, EmptyBlocksStoreNoPayload)
{
    const auto path = Path("empty.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.OpenFile(path, true, false), 0u);
    const std::uint32_t id = WritePayload(manager, Bytes{}, 3, 1);
    EXPECT_EQ(manager.GetFileLength(), 60u);
    EXPECT_TRUE(ReadPayload(manager, id).empty());
    ASSERT_EQ(manager.CloseFile(false), 0u);
}

} // namespace
