/*
 * Checks DM::BlockManager, a cache of variable-length blocks kept in one file. Blocks are taken
 * with AccessBlock or CreateBlock in Read, Update or Exclusive mode, and each must be handed back
 * with ReleaseBlock in the same mode. Create hands a new block back as modified, and Contents
 * reads a copy. GetStatus counts the capacity of cached blocks nobody holds, and the length of
 * those still unsaved. Results are compared as numbers. The tests show 0 for success, 12 while a
 * block is held or busy, and 8 for calls refused after an error is stored. Close decides whether a
 * later open finds the file closed (0) or wanting repair (3).
 */
#include "BlockFileTestSupport.h"
#include "../core/FileSizeLimit.h"

#include "dm/ByteOrder.h"
#include "dm/StorageSettings.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace blockfile_test;

// A compressor whose every compression fails, to make block writes fail.
class FailingCompression : public DM::ICompression {
public:
    // Decompress answers false and Compress answers 0 for every input. MaxStoredSize still gives a
    // usable bound.
    bool Decompress(std::uint8_t*, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return false; }
    std::uint32_t Compress(std::uint8_t*, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return 0; }
    std::uint32_t MaxStoredSize(std::uint32_t rawLength) override { return rawLength; }
};

class BlockCacheTest : public ScratchFolder {
protected:
    // Creates a block filled with its fill byte and gives it back modified.
    std::uint32_t Create(DM::BlockManager& manager, std::uint32_t length, std::uint8_t fill,
                         std::uint8_t compressorId = 1)
    {
        DM::Block* block = nullptr;
        // The caller has to release the block with the modified flag set, and that release sets
        // the pointer back to null. A failed creation is reported by the EXPECT and gives id 0.
        EXPECT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, compressorId), 0u);
        if (!block)
            return 0;
        // Resize returns the start of the writable bytes for the new length.
        std::memset(block->Resize(length), fill, length);
        const std::uint32_t id = block->GetId();
        manager.ReleaseBlock(block, DM::AccessMode::Update, true);
        EXPECT_EQ(block, nullptr);
        return id;
    }

    Bytes Contents(DM::BlockManager& manager, std::uint32_t id)
    {
        DM::Block* block = nullptr;
        EXPECT_EQ(manager.AccessBlock(id, block, DM::AccessMode::Read), 0u);
        if (!block)
            return {};
        // The bytes are copied before the release, because after the release the block's buffer
        // may be evicted.
        Bytes bytes(block->GetData(), block->GetData() + block->GetLength());
        manager.ReleaseBlock(block, DM::AccessMode::Read, false);
        return bytes;
    }

    static DM::TraceStatus Status(DM::BlockManager& manager)
    {
        DM::TraceStatus status;
        manager.GetStatus(status);
        return status;
    }

    DM::ResultCode OpenCode(const std::filesystem::path& path)
    {
        DM::BlockManager manager;
        // The open's code is all that is wanted here. The close's answer is discarded so that a
        // file left unclosed still yields its 3.
        const DM::ResultCode code = manager.Open(path, false, true);
        (void)manager.Close(false); // only the open's answer is asked for
        return code;
    }
};

TEST_F(BlockCacheTest, CountersFollowUsersAndModifications)
{
    const auto path = Path("counters.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t id = Create(manager, 100, 'a');
    // A 100-byte block is counted at its 1024-byte capacity in unlockedBytes, but only at its
    // length in unlockedModifiedBytes.
    EXPECT_EQ(Status(manager).unlockedBytes, 1024u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 100u);

    DM::Block* block = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, block, DM::AccessMode::Read), 0u);
    // While a block is held, it drops out of both counters and comes back on release.
    EXPECT_EQ(Status(manager).unlockedBytes, 0u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 0u);
    manager.ReleaseBlock(block, DM::AccessMode::Read, false);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 100u);

    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 0u);
    EXPECT_EQ(Status(manager).unlockedBytes, 1024u);
    ASSERT_EQ(manager.Close(false), 0u);

    ASSERT_EQ(manager.Open(path, false, true), 0u);
    EXPECT_EQ(Contents(manager, id), Bytes(100, 'a'));
    ASSERT_EQ(manager.Close(false), 0u);
}

TEST_F(BlockCacheTest, MemoryLimitZeroEvictsEverythingNobodyHolds)
{
    const auto path = Path("limit.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t a = Create(manager, 3000, 'a');
    const std::uint32_t b = Create(manager, 10, 'b');
    // The file is only its 40-byte header until something is saved.
    EXPECT_EQ(manager.GetFileLength(), 40u);  // nothing written yet
    manager.SetMemoryLimit(0);

    // The next access first writes and evicts both.
    DM::Block* held = nullptr;
    // With limit 0, this access first writes and evicts both blocks, then loads b back unmodified
    // from the file.
    ASSERT_EQ(manager.AccessBlock(b, held, DM::AccessMode::Read), 0u);
    EXPECT_GT(manager.GetFileLength(), 40u);
    EXPECT_EQ(held->GetLength(), 10u);
    EXPECT_FALSE(held->IsModified());  // loaded from the file
    manager.ReleaseBlock(held, DM::AccessMode::Read, false);
    EXPECT_EQ(Contents(manager, a), Bytes(3000, 'a'));
    // 3000 bytes take a capacity of 3072. Only a stays cached once b is released.
    EXPECT_EQ(Status(manager).unlockedBytes, 3072u);  // only the last one read stays
    EXPECT_EQ(manager.ManageUnlockedMemory(0), 0u);
    EXPECT_EQ(Status(manager).unlockedBytes, 0u);
    ASSERT_EQ(manager.Close(false), 0u);
    EXPECT_EQ(OpenCode(path), 0u);
}

TEST_F(BlockCacheTest, ExclusiveAccessExcludesOnlyExclusiveRequests)
{
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(Path("busy.kvtrace"), true, false), 0u);
    const std::uint32_t id = Create(manager, 10, 'x');

    DM::Block* first = nullptr;
    DM::Block* second = nullptr;
    DM::Block* reader = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, first, DM::AccessMode::Exclusive), 0u);
    // A second Exclusive request answers 12 and leaves its out pointer null, without storing an
    // error. A Read next to the Exclusive holder is still granted.
    EXPECT_EQ(manager.AccessBlock(id, second, DM::AccessMode::Exclusive), 12u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(manager.GetErrorState(), 0u);  // busy is no failure
    ASSERT_EQ(manager.AccessBlock(id, reader, DM::AccessMode::Read), 0u);
    // An out pointer that is not null is refused with 11.
    EXPECT_EQ(manager.AccessBlock(id, reader, DM::AccessMode::Read), 11u);  // out block not empty
    manager.ReleaseBlock(first, DM::AccessMode::Exclusive, false);
    ASSERT_EQ(manager.AccessBlock(id, second, DM::AccessMode::Exclusive), 0u);
    // Each id has a single Block object, and every holder gets that same object.
    EXPECT_EQ(second, reader);
    manager.ReleaseBlock(second, DM::AccessMode::Exclusive, false);
    manager.ReleaseBlock(reader, DM::AccessMode::Read, false);
    ASSERT_EQ(manager.Close(false), 0u);
}

TEST_F(BlockCacheTest, ReaderKeepsOldBytesWhileWriterGrowsTheBlock)
{
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(Path("grow.kvtrace"), true, false), 0u);
    const std::uint32_t id = Create(manager, 1000, 'r');

    DM::Block* reader = nullptr;
    DM::Block* writer = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, reader, DM::AccessMode::Read), 0u);
    const std::uint8_t* seen = reader->GetData();
    // Update access is granted next to a reader. Growing past the capacity moves the writer to a
    // new buffer, with 6000 bytes rounded up to 6144.
    ASSERT_EQ(manager.AccessBlock(id, writer, DM::AccessMode::Update), 0u);
    std::memset(writer->Append(5000), 'w', 5000);
    EXPECT_NE(writer->GetData(), seen);
    EXPECT_EQ(writer->GetCapacity(), 6144u);
    manager.ReleaseBlock(writer, DM::AccessMode::Update, true);
    // The retired buffer is still there for the reader.
    EXPECT_EQ(Bytes(seen, seen + 1000), Bytes(1000, 'r'));
    manager.ReleaseBlock(reader, DM::AccessMode::Read, false);

    const Bytes now = Contents(manager, id);
    ASSERT_EQ(now.size(), 6000u);
    EXPECT_EQ(now[999], 'r');
    EXPECT_EQ(now[1000], 'w');
    ASSERT_EQ(manager.Close(false), 0u);
}

TEST_F(BlockCacheTest, StoredErrorRefusesWritesUntilOpenOrClose)
{
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(Path("error.kvtrace"), true, false), 0u);
    const std::uint32_t id = Create(manager, 10, 'e');

    DM::Block* block = nullptr;
    // An unknown id answers 6 and stores the error, together with a text naming the method that
    // failed.
    EXPECT_EQ(manager.AccessBlock(999, block, DM::AccessMode::Read), 6u);
    EXPECT_EQ(manager.GetErrorState(), 6u);
    EXPECT_EQ(manager.GetErrorText(), L"DM::BlockManager::AccessBlock failed.");
    EXPECT_EQ(Status(manager).message, L"DM::BlockManager::AccessBlock failed.");

    // Once an error is stored, creating, reading, deleting and saving all answer 8.
    EXPECT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, 1), 8u);
    EXPECT_EQ(manager.AccessBlock(id, block, DM::AccessMode::Read), 8u);
    EXPECT_EQ(manager.DeleteBlock(id), 8u);
    EXPECT_EQ(manager.SaveUnlockedModifiedBlocks(false), 8u);
    EXPECT_EQ(manager.GetErrorState(), 6u);  // the first failure is kept

    // IgnoreStoredError lets reads and saves through again, but creation is still refused with 8.
    manager.IgnoreStoredError();
    ASSERT_EQ(manager.AccessBlock(id, block, DM::AccessMode::Read), 0u);
    manager.ReleaseBlock(block, DM::AccessMode::Read, false);
    EXPECT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
    EXPECT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, 1), 8u);

    // Close answers 0 and clears the stored error.
    EXPECT_EQ(manager.Close(false), 0u);
    EXPECT_EQ(manager.GetErrorState(), 0u);
}

TEST_F(BlockCacheTest, CloseLeavesFileUnclosedWhenABlockIsHeld)
{
    const auto path = Path("held.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t id = Create(manager, 50, 'h');
    Create(manager, 50, 'o');
    DM::Block* held = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, held, DM::AccessMode::Read), 0u);

    // Closing with a block held answers 12. The manager counts as closed, but the file is left
    // unclosed.
    EXPECT_EQ(manager.Close(false), 12u);
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_EQ(OpenCode(path), 3u);  // offered for repair, not passed as clean
    // The holder's block stays valid until it is released.
    EXPECT_EQ(Bytes(held->GetData(), held->GetData() + 50), Bytes(50, 'h'));
    manager.ReleaseBlock(held, DM::AccessMode::Read, false);
}

TEST_F(BlockCacheTest, CloseLeavesFileUnclosedWhenAWriteFails)
{
    const auto path = Path("fail.kvtrace");
    FailingCompression failing;
    DM::BlockManager manager;
    manager.SetCompressor(9, &failing);
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t good = Create(manager, 50, 'g');
    Create(manager, 50, 'f', 9);
    // The failed encoding makes Close answer 5. The good block is still written.
    EXPECT_EQ(manager.Close(false), 5u);
    EXPECT_EQ(OpenCode(path), 3u);

    // The block that could be written is there for the repair.
    const Bytes file = ReadAll(path);
    ASSERT_GE(file.size(), 60u);
    // The good block's record begins right after the 40-byte header: a 16-bit value at 40, then
    // its id at 42.
    EXPECT_EQ(DM::LoadLE16(file.data() + 40), 0xCCBB);
    EXPECT_EQ(DM::LoadLE32(file.data() + 42), good);
}

// A close that cannot keep the changes of a writer that opened a closed
// file leaves the file as it was: closed, opening without repair, the same
// bytes but for the space it listed as free.
TEST_F(BlockCacheTest, CloseThatCannotKeepTheChangesLeavesAClosedFileAsItWas)
{
    enum class Failure { HeldBlock, Encoding, FullDisk, EarlierError };
    struct Case {
        const char* what;
        bool change;
        Failure failure;
        DM::ResultCode answer;
    };
    const Case cases[] = {
        {"a block still held", true, Failure::HeldBlock, 12},
        {"a block that cannot be encoded", true, Failure::Encoding, 5},
        {"a full disk", true, Failure::FullDisk, 1},
        {"an earlier error, after a save", true, Failure::EarlierError, 8},
        {"an earlier error, nothing changed", false, Failure::EarlierError, 0},
    };
    // The record at 40 (70 bytes), free space from 110 (120 bytes), then a
    // block that is held in one case.
    constexpr std::size_t FreeAt = 110;
    constexpr std::size_t FreeLength = 120;
    // Each case first builds a closed file, with the 100-byte block deleted so that its 120 bytes
    // are listed as free. The changes and the failure come after that. The file is removed at the
    // end, so the next case starts from the same layout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Path("closed.kvtrace");
        std::uint32_t record = 0, other = 0;
        {
            DM::BlockManager manager;
            ASSERT_EQ(manager.Open(path, true, false), 0u);
            // Storing without compression makes each block take its length plus 20 bytes, which
            // fixes the offsets 40 and 110.
            record = Create(manager, 50, 'r', DM::CompressorId::None);
            const std::uint32_t freed = Create(manager, 100, 'x', DM::CompressorId::None);
            other = Create(manager, 60, 'o', DM::CompressorId::None);
            ASSERT_EQ(manager.Close(false), 0u);
            ASSERT_EQ(manager.Open(path, false, false), 0u);
            ASSERT_EQ(manager.DeleteBlock(freed), 0u);
            ASSERT_EQ(manager.Close(false), 0u);
        }
        const Bytes before = ReadAll(path);
        {
            FailingCompression failing;
            DM::BlockManager manager;
            manager.SetCompressor(9, &failing);
            ASSERT_EQ(manager.Open(path, false, false), 0u);
            DM::Block* block = nullptr;
            if (c.change) {
                // The record rewritten, into the free space, and a new block.
                ASSERT_EQ(manager.AccessBlock(record, block, DM::AccessMode::Exclusive), 0u);
                std::memset(block->Resize(50), 'R', 50);
                manager.ReleaseBlock(block, DM::AccessMode::Exclusive, true);
                Create(manager, 30, 'c', DM::CompressorId::None);
            }
            std::unique_ptr<FileSizeLimit> limit;
            // HeldBlock keeps another block held through the close. Encoding adds a block whose
            // compression fails. FullDisk caps the file at its earlier size and adds a block too
            // large to fit. EarlierError saves the changes before the close.
            switch (c.failure) {
            case Failure::HeldBlock:
                ASSERT_EQ(manager.AccessBlock(other, block, DM::AccessMode::Read), 0u);
                break;
            case Failure::Encoding:
                Create(manager, 50, 'f', 9);
                break;
            case Failure::FullDisk:
                limit = std::make_unique<FileSizeLimit>(before.size());
                Create(manager, 4000, 'n', DM::CompressorId::None);
                break;
            case Failure::EarlierError:
                ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
                break;
            }
            // The flag given to Close is true only in the EarlierError cases, where the answer is
            // 8 after a save and 0 when nothing changed.
            EXPECT_EQ(manager.Close(c.failure == Failure::EarlierError), c.answer);
            // The size cap is lifted before the check below reopens and reads the file.
            limit.reset();
            // In the held case the block outlives the close, and it is released only here.
            manager.ReleaseBlock(block, DM::AccessMode::Read, false);
        }
        EXPECT_EQ(OpenCode(path), 0u) << "closed, no repair asked";
        const Bytes after = ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < FreeAt || i >= FreeAt + FreeLength) {
                ASSERT_EQ(after[i], before[i]) << "byte " << i;
            }
        }
        // A copy written into the free space is marked freed, so that no
        // repair takes it for a live block.
        EXPECT_EQ(DM::LoadLE16(after.data() + FreeAt), DM::FreedBlockMagic);
        DM::BlockManager check;
        ASSERT_EQ(check.Open(path, false, true), 0u);
        EXPECT_EQ(Contents(check, record), Bytes(50, 'r'));
        EXPECT_EQ(check.Close(), 0u);
        std::filesystem::remove(path);
    }
}

// At a close the records go into the file before the blocks of samples, so
// that a file cut short still names the signals whose samples it holds.
TEST_F(BlockCacheTest, CloseWritesRecordsBeforeSamples)
{
    const auto path = Path("order.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    DM::Block* samples = nullptr;
    // The sample block is created first, so its id is lower than the record's.
    ASSERT_EQ(manager.CreateBlock(samples, DM::AccessMode::Update, DM::BlockKind::SignalData, 1), 0u);
    std::memset(samples->Resize(40), 's', 40);
    const std::uint32_t samplesId = samples->GetId();
    manager.ReleaseBlock(samples, DM::AccessMode::Update, true);
    const std::uint32_t recordId = Create(manager, 40, 'r');
    ASSERT_LT(samplesId, recordId);
    ASSERT_EQ(manager.Close(false), 0u);
    const Bytes file = ReadAll(path);
    ASSERT_GT(file.size(), 62u);
    // The record still comes first at offset 40, so the order at close follows the block's kind
    // rather than its id.
    EXPECT_EQ(DM::LoadLE32(file.data() + 42), recordId) << "the record comes first";
}

TEST_F(BlockCacheTest, EvictionFailureIsStoredAndRefusesDeletion)
{
    FailingCompression failing;
    DM::BlockManager manager;
    manager.SetCompressor(9, &failing);
    ASSERT_EQ(manager.Open(Path("evict.kvtrace"), true, false), 0u);
    const std::uint32_t good = Create(manager, 50, 'g');
    Create(manager, 50, 'f', 9);
    // Eviction writes what it can. The block whose compression fails answers 5, is stored as an
    // error, and stays cached at 1024 bytes.
    EXPECT_EQ(manager.ManageUnlockedMemory(0), 5u);
    EXPECT_EQ(manager.GetErrorState(), 5u);
    EXPECT_EQ(manager.GetErrorText(), L"DM::BlockManager::ManageUnlockedMemory_cs1 failed.");
    // The failed block stays cached; the good one was written and evicted.
    EXPECT_EQ(Status(manager).unlockedBytes, 1024u);
    EXPECT_EQ(manager.DeleteBlock(good), 8u);
    DM::Block* block = nullptr;
    EXPECT_EQ(manager.AccessBlock(good, block, DM::AccessMode::Read), 8u);
    // The stored 5 is still what Close answers, and later calls get 8.
    EXPECT_EQ(manager.Close(true), 5u);
}

TEST_F(BlockCacheTest, DeletionWaitsForTheLastUser)
{
    const auto path = Path("delete.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t id = Create(manager, 50, 'd');
    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
    const std::uint64_t written = manager.GetFileLength();

    DM::Block* held = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, held, DM::AccessMode::Read), 0u);
    // Deleting a held block answers 12 without storing an error. The deletion is carried out once
    // the holder releases the block.
    EXPECT_EQ(manager.DeleteBlock(id), 12u);
    EXPECT_EQ(manager.GetErrorState(), 0u);
    manager.ReleaseBlock(held, DM::AccessMode::Read, false);
    // The file gets shorter and the id is no longer known, so a later access answers 6.
    EXPECT_LT(manager.GetFileLength(), written);
    EXPECT_EQ(manager.AccessBlock(id, held, DM::AccessMode::Read), 6u);

    // A block that never reached the file is deleted all the same.
    DM::BlockManager fresh;
    ASSERT_EQ(fresh.Open(Path("fresh.kvtrace"), true, false), 0u);
    // A block that was only ever cached is deleted with 0, and its cached bytes are freed.
    EXPECT_EQ(fresh.DeleteBlock(Create(fresh, 10, 'n')), 0u);
    EXPECT_EQ(fresh.GetErrorState(), 0u);
    EXPECT_EQ(Status(fresh).unlockedBytes, 0u);
    ASSERT_EQ(fresh.Close(false), 0u);
}

TEST_F(BlockCacheTest, BlockCountLimitCountsDeletedBlocks)
{
    const std::uint32_t saved = DM::MaxBlockCount;
    // Block ids are not reused, so the deleted block still counts against the limit of 3. The
    // fourth creation answers 7 and stores it.
    DM::MaxBlockCount = 3;
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(Path("count.kvtrace"), true, false), 0u);
    const std::uint32_t first = Create(manager, 1, '1');
    Create(manager, 1, '2');
    Create(manager, 1, '3');
    ASSERT_EQ(manager.DeleteBlock(first), 0u);
    DM::Block* block = nullptr;
    EXPECT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, 1), 7u);
    EXPECT_EQ(manager.GetErrorText(), L"DM::BlockManager::CreateBlock failed.");
    EXPECT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, 1), 7u);  // a stored 7 stays 7
    // The global limit is restored before the close so that later tests get the normal value.
    DM::MaxBlockCount = saved;
    (void)manager.Close(true); // answers the stored 7 checked above
}

TEST_F(BlockCacheTest, SavePassStopsAtPriorityTwo)
{
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(Path("save.kvtrace"), true, false), 0u);
    // Lengths of 100 plus the priority keep each block's unsaved bytes apart: 102, 100 and 101.
    for (std::int32_t priority : {2, 0, 1}) {
        DM::Block* block = nullptr;
        ASSERT_EQ(manager.CreateBlock(block, DM::AccessMode::Update, 2, 1), 0u);
        block->Resize(100 + priority);
        block->SetPriority(priority);
        manager.ReleaseBlock(block, DM::AccessMode::Update, true);
    }
    // Saving with true skips the block of priority 2, leaving its 102 bytes unsaved. Saving with
    // false takes every block.
    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(true), 0u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 102u);
    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 0u);
    // Eviction takes the lowest priority first.
    manager.SetMemoryLimit(2048);
    ASSERT_EQ(manager.ManageUnlockedMemory(2048), 0u);
    DM::Block* block = nullptr;
    // Three blocks of 1024 bytes each are cut down to 2048. The unlocked total stays at 2048 while
    // block 2 is held, which shows that block 2 was the one evicted and then reloaded.
    ASSERT_EQ(manager.AccessBlock(2, block, DM::AccessMode::Read), 0u);
    EXPECT_EQ(Status(manager).unlockedBytes, 2048u);
    manager.ReleaseBlock(block, DM::AccessMode::Read, false);
    ASSERT_EQ(manager.Close(false), 0u);
}

TEST_F(BlockCacheTest, ReopenKeepsHeldBlocksAndSwitchesMode)
{
    const auto path = Path("reopen.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    const std::uint32_t id = Create(manager, 80, 'k');
    EXPECT_EQ(manager.Reopen(false), 0u);
    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);

    DM::Block* held = nullptr;
    ASSERT_EQ(manager.AccessBlock(id, held, DM::AccessMode::Read), 0u);
    // Switching to read-only with only a reader holding a block closes the file cleanly, and the
    // held block stays readable.
    ASSERT_EQ(manager.Reopen(true), 0u);
    EXPECT_TRUE(manager.IsReadOnly());
    // The file was closed cleanly on the way: another reader may open it.
    EXPECT_EQ(OpenCode(path), 0u);
    EXPECT_EQ(Bytes(held->GetData(), held->GetData() + 80), Bytes(80, 'k'));
    manager.ReleaseBlock(held, DM::AccessMode::Read, false);

    ASSERT_EQ(manager.Reopen(false), 0u);
    ASSERT_EQ(manager.AccessBlock(id, held, DM::AccessMode::Update), 0u);
    std::memset(held->Resize(20), 'K', 20);
    // A change in progress is not dropped by switching to read-only.
    EXPECT_EQ(manager.Reopen(true), 12u);
    EXPECT_FALSE(manager.IsReadOnly());
    manager.ReleaseBlock(held, DM::AccessMode::Update, true);
    ASSERT_EQ(manager.Close(false), 0u);

    ASSERT_EQ(manager.Open(path, false, true), 0u);
    EXPECT_EQ(Contents(manager, id), Bytes(20, 'K'));
    EXPECT_EQ(manager.Reopen(true), 0u);
    ASSERT_EQ(manager.Close(false), 0u);
    // Reopen on a closed manager answers 11.
    EXPECT_EQ(manager.Reopen(true), 11u);
}

// Random creation, growth, reading, deletion, saving and eviction against a
// model: contents always match, and once every block is saved and evicted
// both byte counters are back at zero.
TEST_F(BlockCacheTest, RandomWorkloadKeepsContentsAndCounters)
{
    const auto path = Path("random.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    manager.SetMemoryLimit(6 * 1024);
    std::map<std::uint32_t, Bytes> model;
    unsigned seed = 5;
    // A linear congruential generator. Dropping the lowest 8 bits avoids its short low-bit cycles.
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int op = 0; op < 800; ++op) {
        // Out of 12 kinds: 2 create, 3 grow with a random priority, 4 read and compare, 1 delete,
        // 1 save with either flag, and 1 evict down to 0 to 7 KiB. A creation is forced whenever
        // the model is empty.
        const unsigned kind = next(12);
        if (kind < 2 || model.empty()) {
            // The fill byte is the operation number cut down to 8 bits, so neighbouring blocks
            // differ.
            const auto fill = static_cast<std::uint8_t>(op);
            const std::uint32_t length = 1 + next(1500);
            model[Create(manager, length, fill)] = Bytes(length, fill);
            continue;
        }
        auto entry = model.begin();
        std::advance(entry, next(static_cast<unsigned>(model.size())));
        const std::uint32_t id = entry->first;
        if (kind < 5) {
            DM::Block* block = nullptr;
            ASSERT_EQ(manager.AccessBlock(id, block, DM::AccessMode::Update), 0u);
            const std::uint32_t count = next(900);
            std::memset(block->Append(count), 0xA5, count);
            entry->second.resize(entry->second.size() + count, 0xA5);
            block->SetPriority(static_cast<std::int32_t>(next(3)));
            manager.ReleaseBlock(block, DM::AccessMode::Update, true);
        } else if (kind < 9) {
            ASSERT_EQ(Contents(manager, id), entry->second) << "block " << id << " op " << op;
        } else if (kind < 10) {
            ASSERT_EQ(manager.DeleteBlock(id), 0u);
            model.erase(entry);
        } else if (kind < 11) {
            ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(next(2) == 0), 0u);
        } else {
            ASSERT_EQ(manager.ManageUnlockedMemory(next(8) * 1024), 0u);
        }
    }
    // Saving first and then evicting everything must bring both counters to exactly zero. Any
    // drift left over from the workload would show here.
    ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
    EXPECT_EQ(Status(manager).unlockedModifiedBytes, 0u);
    ASSERT_EQ(manager.ManageUnlockedMemory(0), 0u);
    EXPECT_EQ(Status(manager).unlockedBytes, 0u);
    ASSERT_EQ(manager.Close(false), 0u);

    ASSERT_EQ(manager.Open(path, false, true), 0u);
    for (const auto& [id, bytes] : model)
        ASSERT_EQ(Contents(manager, id), bytes) << "block " << id;
    ASSERT_EQ(manager.Close(false), 0u);
}

// Saving, eviction and closing write blocks in batches compressed side by
// side; whatever the batch width, every block reads back as written.
TEST_F(BlockCacheTest, BatchedWritesKeepEveryBlock)
{
    // The global batch width is restored on every way out of the test, including early returns
    // from ASSERT.
    struct RestoreThreads {
        std::uint32_t saved = DM::EncodeThreads;
        ~RestoreThreads() { DM::EncodeThreads = saved; }
    } restore;
    for (std::uint32_t threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        DM::EncodeThreads = threads;
        const auto path = Path(("batched" + std::to_string(threads) + ".kvtrace").c_str());
        DM::BlockManager manager;
        ASSERT_EQ(manager.Open(path, true, false), 0u);
        std::map<std::uint32_t, Bytes> model;
        for (std::uint8_t i = 0; i < 10; ++i) {
            const std::uint32_t length = 100u * (i + 1);
            // Lengths run from 100 to 1000, and the compressor id alternates between 1 and 0.
            model[Create(manager, length, i, i % 2 ? 1 : 0)] = Bytes(length, i);
        }
        // An ASSERT inside the lambda returns from the lambda only, not from the test.
        auto grow = [&](std::size_t first, std::size_t last) {
            auto entry = std::next(model.begin(), static_cast<std::ptrdiff_t>(first));
            for (std::size_t k = first; k < last; ++k, ++entry) {
                DM::Block* block = nullptr;
                ASSERT_EQ(manager.AccessBlock(entry->first, block, DM::AccessMode::Update), 0u);
                std::memset(block->Append(7), 0xEE, 7);
                entry->second.resize(entry->second.size() + 7, 0xEE);
                manager.ReleaseBlock(block, DM::AccessMode::Update, true);
            }
        };
        ASSERT_EQ(manager.SaveUnlockedModifiedBlocks(false), 0u);
        EXPECT_EQ(Status(manager).unlockedModifiedBytes, 0u);
        // The first five blocks are changed and then evicted through a batch. Blocks 3 to 9 are
        // changed next, so blocks 3 and 4 are reloaded from the file and changed a second time
        // before the close writes its batch.
        grow(0, 5);
        ASSERT_EQ(manager.ManageUnlockedMemory(0), 0u);
        EXPECT_EQ(Status(manager).unlockedBytes, 0u);
        grow(3, 10);
        ASSERT_EQ(manager.Close(false), 0u);

        ASSERT_EQ(manager.Open(path, false, true), 0u);
        for (const auto& [id, bytes] : model)
            EXPECT_EQ(Contents(manager, id), bytes) << "block " << id;
        ASSERT_EQ(manager.Close(false), 0u);
    }
}

TEST_F(BlockCacheTest, ConcurrentReadersWriterAndSaver)
{
    const auto path = Path("threads.kvtrace");
    DM::BlockManager manager;
    ASSERT_EQ(manager.Open(path, true, false), 0u);
    constexpr std::uint32_t blockCount = 40;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < blockCount; ++i)
        ids.push_back(Create(manager, 500 + 37 * i, static_cast<std::uint8_t>(i)));
    const std::uint32_t growing = Create(manager, 4, 0xEE);
    // 40 blocks of 500 to 1943 bytes are far above 8 KiB, so readers keep forcing eviction and
    // reloading while the saver and the writer run.
    manager.SetMemoryLimit(8 * 1024);  // forces eviction and reloading

    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            unsigned seed = 17u + static_cast<unsigned>(t);
            for (int round = 0; round < 400; ++round) {
                seed = seed * 1103515245u + 12345u;
                // The block is chosen from the upper bits, and each thread seeds its own
                // generator.
                const std::uint32_t i = (seed >> 16) % blockCount;
                DM::Block* block = nullptr;
                if (round % 4 == 0) {
                    // The block the writer grows: its first bytes never change,
                    // whichever buffer the reader was given.
                    if (manager.AccessBlock(growing, block, DM::AccessMode::Read) != 0) {
                        ++failures;
                        continue;
                    }
                    if (Bytes(block->GetData(), block->GetData() + 4) != Bytes(4, 0xEE))
                        ++mismatches;
                    manager.ReleaseBlock(block, DM::AccessMode::Read, false);
                    continue;
                }
                if (manager.AccessBlock(ids[i], block, DM::AccessMode::Read) != 0) {
                    ++failures;
                    continue;
                }
                if (block->GetLength() != 500 + 37 * i ||
                    Bytes(block->GetData(), block->GetData() + block->GetLength()) !=
                        Bytes(block->GetLength(), static_cast<std::uint8_t>(i)))
                    ++mismatches;
                manager.ReleaseBlock(block, DM::AccessMode::Read, false);
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; round < 200; ++round) {
            DM::Block* block = nullptr;
            if (manager.AccessBlock(growing, block, DM::AccessMode::Exclusive) != 0) {
                ++failures;
                continue;
            }
            // Each of the 200 rounds appends 64 bytes, so the block ends at 4 + 12800 bytes.
            std::memset(block->Append(64), 0xEE, 64);
            manager.ReleaseBlock(block, DM::AccessMode::Exclusive, true);
        }
    });
    threads.emplace_back([&] {
        // The saver loops until the others are done, so saves overlap the whole workload.
        while (!stop)
            if (manager.SaveUnlockedModifiedBlocks(false) != 0)
                ++failures;
    });
    // The saver is the last thread started. Every other thread is joined before stop is raised,
    // and the saver is joined after it.
    for (std::size_t i = 0; i + 1 < threads.size(); ++i)
        threads[i].join();
    stop = true;
    threads.back().join();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Contents(manager, growing), Bytes(4 + 200 * 64, 0xEE));
    ASSERT_EQ(manager.Close(false), 0u);
    // Reopening checks that the concurrent saves and the close left both a reader's block and the
    // grown block correct in the file.
    ASSERT_EQ(manager.Open(path, false, true), 0u);
    EXPECT_EQ(Contents(manager, ids[7]), Bytes(500 + 37 * 7, 7));
    EXPECT_EQ(Contents(manager, growing).size(), 4u + 200 * 64);
    ASSERT_EQ(manager.Close(false), 0u);
}

} // namespace
