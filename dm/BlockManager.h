#pragma once
// Shared, lockable access to the blocks of one trace file.
//
// The file layer (OpenFile ... AssignNewId) reads and writes the container:
// the 40-byte header, blocks with their 20-byte headers, the directory block
// written at close and the free space left by freed blocks. It runs on one
// thread at a time: the cache calls it under its file lock L4, the repair
// engine on a private manager.
//
// The cache (Open ... GetStatus) keeps blocks in memory, counts their users,
// writes modified blocks back, evicts blocks nobody holds when their memory
// passes the limit and remembers the first failure, after which writes are
// refused with code 8. Locks are taken in the order L1 (open, close, save,
// delete) -> L2 (loading) -> L3 (cache state) -> L4 (file) -> id lock.

#include "dm/Block.h"
#include "dm/CriticalSection.h"
#include "dm/File.h"
#include "dm/FreeRanges.h"
#include "dm/ICompression.h"
#include "dm/ResultCodes.h"
#include "dm/ScratchBytes.h"
#include "dm/TraceStatus.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace DM {

inline constexpr std::uint32_t FileHeaderSize = 40;
inline constexpr std::uint32_t BlockHeaderSize = 20;
inline constexpr std::uint16_t LiveBlockMagic = 0xCCBB;
inline constexpr std::uint16_t FreedBlockMagic = 0xBBDD;

class BlockManager {
public:
    BlockManager();
    // Closes like Close(false).
    ~BlockManager();
    BlockManager(const BlockManager&) = delete;
    BlockManager& operator=(const BlockManager&) = delete;

    // ---- Cache ----
    [[nodiscard]] ResultCode Open(const std::filesystem::path& path, bool create, bool readOnly);
    // Writes modified blocks, then directory and header unless skipWrite.
    // When a block is still held or cannot be written, or skipWrite asks
    // so, the changes are not kept: a file that was closed when this writer
    // opened it goes back to that state (answering 8 for changes dropped at
    // skipWrite), and a file this writer made reads as not closed (code 3)
    // and is offered for repair. A held block stays valid until its holder
    // releases it.
    [[nodiscard]] ResultCode Close(bool skipWrite = false);
    // For a store in which damage was found: writes the modified blocks
    // nobody holds, but neither directory nor header, and puts nothing of
    // the closed state back, so that the file keeps the "not closed" mark a
    // writer sets and the next open offers its repair, which salvages every
    // block that still reads. A read-only file is closed as it is. Answers
    // 3 when the file was left to be repaired; the error state stays.
    [[nodiscard]] ResultCode CloseForRepair();
    // Switches an open file between read-only and writable. The cache and
    // every held block stay valid across the switch.
    [[nodiscard]] ResultCode Reopen(bool readOnly);

    // block must be null; it receives the new block, held with mode.
    [[nodiscard]] ResultCode CreateBlock(Block*& block, int mode, std::uint8_t kind, std::uint8_t compressorId);
    // block must be null; it receives the block, held with mode. A second
    // exclusive request answers 12 (busy) and leaves block null.
    [[nodiscard]] ResultCode AccessBlock(std::uint32_t id, Block*& block, int mode);
    // Gives a block back with the mode it was taken with and clears block.
    void ReleaseBlock(Block*& block, int mode, bool modified);
    // A block still in use answers 12 and is deleted at its last release.
    [[nodiscard]] ResultCode DeleteBlock(std::uint32_t id);
    // Writes modified blocks nobody holds, at most DM::SaveBatchSize per call;
    // with stopAtPriority2 it stops at the first block of priority 2.
    [[nodiscard]] ResultCode SaveUnlockedModifiedBlocks(bool stopAtPriority2);
    // Evicts blocks nobody holds until their bytes are at or below target.
    [[nodiscard]] ResultCode ManageUnlockedMemory(std::uint64_t target);
    // Modified blocks with a higher id than this are written neither by
    // SaveUnlockedModifiedBlocks nor by eviction until the hold is lifted;
    // Close and Reopen write them. A trace holds back the blocks of signals
    // whose records it has not stored yet.
    void HoldBlocksAbove(std::uint32_t id);
    void LiftBlockHold();

    std::uint64_t GetMemoryLimit();
    void SetMemoryLimit(std::uint64_t bytes);
    bool IsOpen();
    bool IsReadOnly();
    // Lets saving and access go on despite a stored error, for good.
    void IgnoreStoredError();
    void GetStatus(TraceStatus& status);
    // Damage found in a block's contents by its reader: stored as code 3
    // unless an earlier error is stored, so it is reported like a bad block.
    void ReportDamagedData(const char* operation);
    // Stamps of time blocks whose order a reader checked, for the status.
    void CountStampsChecked(std::uint32_t count) { m_stampsChecked.fetch_add(count, std::memory_order_relaxed); }
    // Since Open, a block did not read from the file or its reader found
    // its contents damaged: damage in the file itself, unlike a failed write.
    bool IsDamageFound();
    [[nodiscard]] ResultCode GetErrorState();
    std::wstring GetErrorText();

    // ---- File layer ----
    // An existing file opened for writing keeps its closed state until the
    // close: the blocks its directory names are never written over
    // meanwhile, and the directory is kept to be written back.
    [[nodiscard]] ResultCode OpenFile(const std::filesystem::path& path, bool create, bool readOnly);
    // Writes directory and header unless skipWrite. When it does not, or
    // cannot, a file that was closed when it was opened for writing gets
    // that state back; one made here stays marked as not closed.
    [[nodiscard]] ResultCode CloseFile(bool skipWrite);
    // Closes without directory and header and without putting the closed
    // state back: a file that was opened for writing stays marked as not
    // closed. Answers 3, or 11 when no file is open.
    [[nodiscard]] ResultCode CloseFileForRepair();
    [[nodiscard]] ResultCode ReadBlock(std::uint32_t id, Block& block);
    [[nodiscard]] ResultCode ReadBlockAt(std::uint64_t position, Block& block);
    // A block with id 0 receives a new id first. A rewritten block's new copy
    // never overlaps its old one, which is freed only after the new copy and
    // its directory entry are in place.
    [[nodiscard]] ResultCode WriteBlock(Block& block);
    // A block's bytes as the file holds them, made ahead of its write.
    struct EncodedBlock {
        ScratchBytes bytes;  // grows only; length bytes are valid
        std::uint32_t length = 0;
        ResultCode code = Result::Success;
    };
    // Encodes blocks that have their ids, up to DM::EncodeThreads at once;
    // encoded[i] receives blocks[i]. Touches no file or cache state.
    void EncodeBlocks(std::span<Block* const> blocks, std::vector<EncodedBlock>& encoded) const;
    // WriteBlock with bytes EncodeBlocks made from the block as it is now.
    [[nodiscard]] ResultCode WriteBlock(Block& block, const EncodedBlock* encoded);
    [[nodiscard]] ResultCode FreeBlockInFile(std::uint32_t id);
    // The copy of block id written next stays in the file when a later copy
    // replaces it or the block is freed: it is marked freed like any old
    // copy, but its space is not reused before the file is closed. A file
    // cut short before the block's newest copy then still holds an older
    // one for the repair. The close gives the space back, the copy still in
    // it, for later writers to reuse. Kept copies take at most
    // DM::KeptCopyAllowance bytes plus a DM::KeptCopyShare-th of the file; a
    // copy beyond that is not kept.
    void KeepNextCopy(std::uint32_t id);
    [[nodiscard]] ResultCode AssignNewId(Block& block);
    void SetCompressor(std::uint8_t compressorId, ICompression* compressor);

    std::size_t GetDirectoryEntryCount() const { return m_directory.size(); }
    const std::filesystem::path& GetPath() const { return m_path; }
    const std::wstring& GetFileErrorText() const { return m_fileErrorText; }
    std::uint64_t GetFileLength();
    std::int64_t GetFreeBytes() const;
    std::int64_t GetUntrackedBytes() const;
    std::uint32_t GetHighestId();
    bool IsFileOpen() const { return m_file.IsOpen(); }
    bool IsFileReadOnly() const { return m_readOnly; }

private:
    // File layer helpers.
    void StampHeaderChecksum();
    void WriteHeader();
    [[nodiscard]] ResultCode EncodeBlock(const Block& block);
    [[nodiscard]] ResultCode EncodeInto(const Block& block, ScratchBytes& buffer,
                                        std::uint32_t& encodedLength) const;
    [[nodiscard]] ResultCode LoadDirectory(const Block& directory);
    [[nodiscard]] ResultCode EncodeDirectory();
    [[nodiscard]] ResultCode ReadLiveHeader(std::uint64_t position, std::uint8_t* header);
    // Marks an old copy freed; its space is reused unless it is kept or the
    // closed state names the copy.
    void ReleaseOldCopy(std::uint64_t position, std::uint8_t* header, bool kept = false);
    // The writer's session of an existing file (BlockManagerSession.cpp).
    // Notes the closed state and marks the file as not closed.
    void BeginSession(const std::array<std::uint8_t, FileHeaderSize>& header, std::uint64_t directoryPosition);
    bool ClosedStateNames(std::uint64_t position) const;
    // Space freed but not to be written before a clean close.
    void Hold(std::uint64_t position, std::uint64_t length);
    // Directory and header at the end of a clean close; the point of no
    // return is the header naming the new directory.
    [[nodiscard]] ResultCode CommitClose();
    // Writes the encoded directory there and names it in the header.
    void WriteDirectoryAt(std::uint64_t position);
    // Puts the closed state back; without one the file stays not closed.
    [[nodiscard]] ResultCode RollBack();
    void EndSession();
    // Whether the copy of id about to be written is kept; counts it if so.
    bool TakeKeepRequest(std::uint32_t id, std::uint32_t length);
    void TidyFreeRanges();
    [[nodiscard]] ResultCode NewId(std::uint32_t& id);
    void KeepFileError(const FileException& error);
    std::int64_t LoadHeader64(std::uint32_t offset) const;
    void StoreHeader64(std::uint32_t offset, std::int64_t value);

    // Cache helpers, all with L3 held.
    bool IsHeld(const Block& block) const;
    [[nodiscard]] ResultCode ManageUnlockedMemoryLocked(std::uint64_t target);
    // Takes a cached block for a user; found tells whether it was cached.
    [[nodiscard]] ResultCode HoldCached(std::uint32_t id, Block*& block, int mode, bool& found);
    void Unlink(Block* block);
    // Hands memory that freed blocks left to the system.
    static void ReturnFreedMemory();
    // Stores the first failure of an operation; success leaves the state.
    void ReportError(ResultCode code, const char* operation);
    // Open, Reopen and Close: their answer becomes the state.
    void ReportResult(ResultCode code, const char* operation);
    [[nodiscard]] ResultCode WriteCachedModifiedBlocks(bool& unwritten);
    // Writes the save copies of the blocks (encoded[i] made from blocks[i]'s
    // copy) and drops the copies; answers the first failure, after which the
    // rest are not written and stay modified.
    [[nodiscard]] ResultCode WriteSaveCopies(const std::vector<Block*>& blocks, const std::vector<EncodedBlock>& encoded);
    // Frees every block nobody holds and detaches the held ones.
    void DropCache();

    // File layer state.
    std::vector<const char*> m_magics;
    const char* m_version;
    std::array<std::uint8_t, FileHeaderSize> m_header{};
    CriticalSection m_idLock;
    File m_file;
    std::filesystem::path m_path;
    std::filesystem::path m_reopenPath;  // also kept for a file this manager created
    bool m_readOnly = false;
    std::wstring m_fileErrorText;
    ScratchBytes m_encode;  // grows only; m_encodedLength bytes are valid
    std::uint32_t m_encodedLength = 0;
    std::map<std::uint32_t, std::uint64_t> m_directory;
    FreeRanges m_freeRanges;
    std::vector<ICompression*> m_compressors;
    std::set<std::uint32_t> m_keepRequests;  // under m_idLock
    std::set<std::uint32_t> m_keptCopies;    // ids whose copy in the file is kept
    std::uint64_t m_keptBytes = 0;
    // The file as it was when it was opened for writing, for a close that
    // cannot keep the changes.
    struct ClosedState {
        std::array<std::uint8_t, FileHeaderSize> header{};
        std::uint64_t length = 0;                  // up to the directory, which follows
        std::vector<std::uint8_t> directory;       // as the file held it
        std::vector<std::uint64_t> livePositions;  // ascending
        std::vector<std::uint64_t> freedSince;     // of them, marked freed since
    };
    std::optional<ClosedState> m_closedState;
    std::vector<FreeRanges::Range> m_held;  // freed, counted as untracked until the close
    bool m_changedSinceOpen = false;        // blocks written or freed

    // Cache state.
    CriticalSection m_l1;
    CriticalSection m_l2;
    CriticalSection m_l3;
    CriticalSection m_l4;
    std::uint64_t m_memoryLimit;
    static constexpr std::uint32_t NoHold = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> m_writableIdLimit{NoHold};
    std::uint64_t m_unlockedBytes = 0;
    // Evicted since memory was last handed back to the system.
    std::uint64_t m_evictedSinceTrim = 0;
    // Blocks read from the file into the cache since the store was made.
    std::uint64_t m_blocksLoaded = 0;
    // Readers count under their signal's lock, not the cache's.
    std::atomic<std::uint64_t> m_stampsChecked{0};
    std::uint64_t m_unlockedModifiedBytes = 0;
    ResultCode m_errorState = Result::Success;
    bool m_damageFound = false;
    bool m_ignoreError = false;
    std::map<std::uint32_t, Block*> m_cache;
    Block::UnlockedSet m_unlocked;
    std::uint32_t m_blockCount = 0;
    std::wstring m_errorText;
    std::vector<Block*> m_detached;  // held blocks that outlived a Close
};

} // namespace DM
