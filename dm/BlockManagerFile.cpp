// File layer of the block manager: header, block encoding, directory and
// free space of a trace file.

#include "dm/BlockManager.h"
#include "dm/SignalCompressors.h"

#include "dm/ByteOrder.h"
#include "dm/ChecksumCheck.h"
#include "dm/Compressors.h"
#include "dm/FileLayout.h"
#include "dm/StorageSettings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
#include <zlib.h>

namespace DM {

namespace {

// Seeds zlib's adler32 with 0 rather than its usual starting value of 1, so the result is not the
// standard Adler-32 of the bytes. Every header and block checksum in this file is made and checked
// with this same seed, so writer and reader agree.
std::uint32_t Adler0(const std::uint8_t* data, std::uint32_t length)
{
    return static_cast<std::uint32_t>(adler32(0, data, length));
}

// Accepts only the live magic, so a copy that ReleaseOldCopy marked freed fails here even though
// its checksum still matches. The checksum covers the 14 bytes from the id field on, which leaves
// the magic outside it.
bool BlockHeaderValid(const std::uint8_t* header)
{
    return LoadLE16(header) == LiveBlockMagic && ChecksumMatches(LoadLE32(header + FileLayout::BlockChecksum), Adler0(header + FileLayout::BlockId, 14));
}

} // namespace

// Compressor slot 2 stays null, so a block naming compressor 2 answers BadCompressor until
// SetCompressor fills that slot. The memory limit starts at BlockGranule shifted left by 15, that
// is 32768 granules. New files are stamped with the first magic.
BlockManager::BlockManager()
    : m_magics{"kvtrc_", "kv3trc", "kv3trace"}
    , m_version(FileVersion)
    , m_compressors{&GetNoCompression(), &GetZlibCompression(), nullptr, &GetSnappyCompression()}
    , m_memoryLimit(static_cast<std::uint64_t>(BlockGranule) << 15)
{
}

void BlockManager::SetCompressor(std::uint8_t compressorId, ICompression* compressor)
{
    // Growing fills the new slots with null, so they read as unusable compressors. Example: size 4
    // and id 6 gives size 7, with slots 4 and 5 null.
    if (m_compressors.size() <= compressorId)
        m_compressors.resize(compressorId + 1u, nullptr);
    m_compressors[compressorId] = compressor;
}

std::int64_t BlockManager::LoadHeader64(std::uint32_t offset) const
{
    return static_cast<std::int64_t>(LoadLE64(m_header.data() + offset));
}

void BlockManager::StoreHeader64(std::uint32_t offset, std::int64_t value)
{
    StoreLE64(m_header.data() + offset, static_cast<std::uint64_t>(value));
}

std::int64_t BlockManager::GetFreeBytes() const
{
    return LoadHeader64(FileLayout::HeaderFreeBytes);
}

std::int64_t BlockManager::GetUntrackedBytes() const
{
    return LoadHeader64(FileLayout::HeaderUntrackedBytes);
}

std::uint32_t BlockManager::GetHighestId()
{
    // NewId and WriteBlock may raise the highest id from other threads, so even a read takes the
    // id lock.
    ScopedLock guard(m_idLock);
    return LoadLE32(m_header.data() + FileLayout::HeaderHighestId);
}

std::uint64_t BlockManager::GetFileLength()
{
    // Answers 0 both for a closed file and for a failed length query; only the second case leaves
    // error text behind.
    if (!m_file.IsOpen())
        return 0;
    try {
        return m_file.GetLength();
    } catch (const FileException& error) {
        KeepFileError(error);
        return 0;
    }
}

void BlockManager::KeepFileError(const FileException& error)
{
    m_fileErrorText = error.GetMessage();
}

void BlockManager::StampHeaderChecksum()
{
    // The checksum covers every header byte before the checksum field itself.
    StoreLE32(m_header.data() + FileLayout::HeaderChecksum, Adler0(m_header.data(), FileLayout::HeaderChecksum));
}

void BlockManager::WriteHeader()
{
    std::array<std::uint8_t, FileHeaderSize> image;
    {
        // The image is snapshotted under the id lock so that a concurrent NewId cannot tear the
        // highest-id field. The write itself happens outside the lock.
        ScopedLock guard(m_idLock);  // the highest id may move meanwhile
        StampHeaderChecksum();
        image = m_header;
    }
    m_file.Seek(0);
    m_file.Write(image.data(), FileHeaderSize);
}

ResultCode BlockManager::NewId(std::uint32_t& id)
{
    ScopedLock guard(m_idLock);
    const std::uint32_t highest = LoadLE32(m_header.data() + FileLayout::HeaderHighestId);
    // At the limit the highest id is left unchanged. On a new file the highest id is 0, so the
    // first id handed out is 1, and id 0 stays the mark of a block with no id yet.
    if (highest >= MaxBlockId)
        return Result::LimitReached;
    id = highest + 1;
    StoreLE32(m_header.data() + FileLayout::HeaderHighestId, id);
    return Result::Success;
}

ResultCode BlockManager::AssignNewId(Block& block)
{
    // Only a block that has no id yet, in an open file, can take a new one.
    if (!m_file.IsOpen() || block.m_id != 0)
        return Result::WrongState;
    return NewId(block.m_id);
}

ResultCode BlockManager::OpenFile(const std::filesystem::path& path, bool create, bool readOnly)
{
    // The path is cleared first, so every failed open leaves GetPath empty; it is set again only
    // at the end of a successful open of an existing file.
    m_path.clear();
    if (m_file.IsOpen() || (create && readOnly) || m_magics.empty())
        return Result::WrongState;

    m_readOnly = readOnly;
    FileError error;
    if (!m_file.Open(path, create, readOnly, &error)) {
        // A file the user may not write opens for reading; one that another
        // program holds stays shut, so that the user learns it is in use.
        const bool retry = !readOnly && !create && error.code == FileErrorCode::AccessDenied;
        if (!retry || !m_file.Open(path, false, true, &error)) {
            m_fileErrorText = error.message;
            return Result::FileError;
        }
        m_readOnly = true;
    }
    m_directory.clear();
    m_freeRanges.Clear();
    // Nothing of the previous file's directory, free space or session survives into this open.
    EndSession();
    // A reopen of the same file keeps what is kept there.
    if (create || path != m_reopenPath) {
        ScopedLock guard(m_idLock);
        m_keepRequests.clear();
        m_keptCopies.clear();
        m_keptBytes = 0;
    }

    try {
        // A new header is all zeros apart from magic and version, so its directory position is 0:
        // the file reads as not closed until a close writes a directory. This branch returns
        // before m_path is set; only m_reopenPath records the path.
        if (create) {
            {
                ScopedLock guard(m_idLock);
                m_header.fill(0);
                std::memcpy(m_header.data(), m_magics.front(), 6);
                std::memcpy(m_header.data() + 6, m_version, 2);
            }
            WriteHeader();
            m_reopenPath = path;
            return Result::Success;
        }

        std::array<std::uint8_t, FileHeaderSize> header{};
        m_file.Seek(0);
        // A short read or a checksum mismatch rejects the file before any magic is compared.
        if (m_file.Read(header.data(), FileHeaderSize) < FileHeaderSize ||
            !ChecksumMatches(LoadLE32(header.data() + FileLayout::HeaderChecksum), Adler0(header.data(), FileLayout::HeaderChecksum))) {
            m_file.Abort();
            return Result::BadHeader;
        }
        bool accepted = false;
        // Each magic is compared over its own length. Only a 6-byte magic is followed by the two
        // version bytes, and a file whose version compares byte-wise greater than ours answers
        // NewerVersion; the 8-byte magic skips the version check.
        for (const char* magic : m_magics) {
            const std::size_t length = std::strlen(magic);
            if (std::memcmp(header.data(), magic, length) != 0)
                continue;
            if (length == 6 && std::memcmp(header.data() + 6, m_version, 2) > 0) {
                m_file.Abort();
                return Result::NewerVersion;
            }
            accepted = true;
            break;
        }
        if (!accepted) {
            m_file.Abort();
            return Result::BadHeader;
        }
        {
            ScopedLock guard(m_idLock);
            // The header must be adopted before LoadDirectory runs, because that function reads
            // the highest id and the directory position from m_header.
            m_header = header;
        }

        const std::uint64_t directoryPosition = LoadLE64(header.data() + FileLayout::HeaderDirectoryPosition);
        // Directory position 0 is the not-closed mark, left either by a writer's session or by a
        // creator that never closed. The file is then reported as Corrupt.
        if (directoryPosition == 0) {
            m_file.Abort();
            return Result::Corrupt;
        }
        // A directory block carries id 0; LoadDirectory rejects any other id or kind.
        Block directory(0, 0, 0);
        ResultCode code = ReadBlockAt(directoryPosition, directory);
        if (code == Result::Success)
            code = LoadDirectory(directory);
        if (code != Result::Success) {
            // A directory that failed partway may have filled part of the map and some ranges, so
            // both are emptied before the file is dropped.
            m_directory.clear();
            m_freeRanges.Clear();
            m_file.Abort();
            return code;
        }

        // From here on the file reads as not closed until CloseFile.
        if (!m_readOnly)
            BeginSession(header, directoryPosition);
    } catch (const FileException& error) {
        KeepFileError(error);
        m_directory.clear();
        m_freeRanges.Clear();
        EndSession();
        m_file.Abort();
        return Result::FileError;
    }
    m_path = path;
    m_reopenPath = path;
    return Result::Success;
}

ResultCode BlockManager::LoadDirectory(const Block& directory)
{
    const std::uint32_t length = directory.GetLength();
    const std::uint8_t* data = directory.GetData();
    if (directory.m_id != 0 || directory.m_kind != BlockKind::Directory || length < 8)
        return Result::Corrupt;
    // Layout: entry count, range count, then 12-byte entries (4-byte id, 8-byte position), then
    // 16-byte ranges (8-byte position, 8-byte length). The counts are widened to 64 bits so the
    // size sum cannot overflow. Example: 2 entries and 1 range need exactly 8 + 24 + 16 = 48
    // bytes.
    const std::uint64_t entries = LoadLE32(data);
    const std::uint64_t ranges = LoadLE32(data + 4);
    if (16 * ranges + 12 * entries + 8 != length)
        return Result::Corrupt;

    // Every position must lie between the header and the directory block, and
    // free ranges may overlap neither each other nor a live block: a write
    // into such a "free" range would land on live data. This reads one block
    // header per free range, not one per block.
    const std::uint64_t highestId = LoadLE32(m_header.data() + FileLayout::HeaderHighestId);
    const std::uint64_t directoryPosition = LoadLE64(m_header.data() + FileLayout::HeaderDirectoryPosition);
    const std::uint8_t* at = data + 8;
    std::vector<std::uint64_t> livePositions;
    livePositions.reserve(static_cast<std::size_t>(entries));
    for (std::uint64_t i = 0; i < entries; ++i, at += 12) {
        const std::uint32_t id = LoadLE32(at);
        const std::uint64_t position = LoadLE64(at + 4);
        // A position must leave room for a whole block header before the directory. Example: with
        // the directory at 1000, position 990 fails because only 10 bytes remain.
        if (id > highestId || position < FileHeaderSize || position > directoryPosition ||
            directoryPosition - position < BlockHeaderSize)
            return Result::Corrupt;
        m_directory[id] = position;
    }
    for (const auto& entry : m_directory)
        livePositions.push_back(entry.second);
    std::sort(livePositions.begin(), livePositions.end());
    // Two ids naming one position would share a single copy, so the directory is rejected.
    if (std::adjacent_find(livePositions.begin(), livePositions.end()) != livePositions.end())
        return Result::Corrupt;

    std::uint64_t previousEnd = FileHeaderSize;
    for (std::uint64_t i = 0; i < ranges; ++i, at += 16) {
        const std::uint64_t position = LoadLE64(at);
        const std::uint64_t rangeLength = LoadLE64(at + 8);
        // Lengths of 2^63 and above would turn negative as the signed values FreeRanges stores.
        // Ranges must also come in ascending order without overlap, which previousEnd enforces.
        if (rangeLength >= (1ull << 63) || position < previousEnd ||
            position > directoryPosition || rangeLength > directoryPosition - position)
            return Result::Corrupt;
        const auto live = std::lower_bound(livePositions.begin(), livePositions.end(), position);
        // The first live block at or after the range must not start inside it. Example: a range at
        // 100 with length 50 and a live block at 140 is rejected.
        if (live != livePositions.end() && *live < position + rangeLength)
            return Result::Corrupt;
        // The live block before the range must end where the range starts
        // at the latest; its header tells its length.
        if (live != livePositions.begin()) {
            std::uint8_t header[BlockHeaderSize];
            const std::uint64_t before = *std::prev(live);
            // ReadLiveHeader can throw; the exception reaches OpenFile's handler, which answers
            // FileError.
            if (ReadLiveHeader(before, header) != Result::Success ||
                before + BlockHeaderSize + LoadLE32(header + FileLayout::BlockStoredLength) > position)
                return Result::Corrupt;
        }
        previousEnd = position + rangeLength;
        // A range too short for any block is still kept: it joins its
        // neighbours when they are freed. An empty one holds nothing.
        if (rangeLength != 0)
            m_freeRanges.Add(static_cast<std::int64_t>(position), static_cast<std::int64_t>(rangeLength));
    }
    return Result::Success;
}

ResultCode BlockManager::EncodeBlock(const Block& block)
{
    // Encodes into the shared m_encode buffer, so it suits only the single-threaded file layer.
    // EncodeBlocks gives each block its own buffer.
    return EncodeInto(block, m_encode, m_encodedLength);
}

ResultCode BlockManager::EncodeInto(const Block& block, ScratchBytes& buffer,
                                    std::uint32_t& encodedLength) const
{
    const std::uint8_t compressorId = block.m_compressorId;
    if (compressorId >= m_compressors.size() || !m_compressors[compressorId])
        return Result::BadCompressor;
    const std::uint32_t length = block.GetLength();
    // Checked before any buffer is sized, so a payload too large to read back is never written.
    if (length > MaxBlockPayload)
        return Result::LimitReached;  // it could never be read back
    ICompression* compressor = m_compressors[compressorId];
    // An empty payload needs no stored bytes, and its compressor is never called.
    const std::uint32_t capacity = length ? compressor->MaxStoredSize(length) : 0;
    const std::size_t needed = std::size_t(BlockHeaderSize) + capacity;
    if (buffer.size() < needed)
        buffer.resize(needed);

    std::uint8_t* header = buffer.data();
    StoreLE32(header + FileLayout::BlockId, block.m_id);
    header[FileLayout::BlockKindField] = block.m_kind;
    header[FileLayout::BlockCompressor] = compressorId;
    StoreLE32(header + FileLayout::BlockRawLength, length);
    std::uint32_t stored = 0;
    if (length) {
        stored = compressor->Compress(header + BlockHeaderSize, capacity, block.GetData(), length);
        // A non-empty payload that compresses to 0 bytes is taken as a failure of the compressor.
        if (stored == 0)
            return Result::BadCompressor;
    }
    StoreLE32(header + FileLayout::BlockStoredLength, stored);
    // Magic and checksum are stored last, after every field the checksum covers has been written,
    // the stored length included.
    StoreLE16(header, LiveBlockMagic);
    StoreLE32(header + FileLayout::BlockChecksum, Adler0(header + FileLayout::BlockId, 14));
    encodedLength = BlockHeaderSize + stored;
    return Result::Success;
}

void BlockManager::EncodeBlocks(std::span<Block* const> blocks, std::vector<EncodedBlock>& encoded) const
{
    if (blocks.empty())
        return;
    if (encoded.size() < blocks.size())
        encoded.resize(blocks.size());
    // Threads claim indices from a shared atomic counter, so each block is encoded exactly once by
    // whichever thread takes it; its result lands in the matching entry.
    std::atomic<std::size_t> next{0};
    const auto encode = [&] {
        for (std::size_t i = next++; i < blocks.size(); i = next++)
            encoded[i].code = EncodeInto(*blocks[i], encoded[i].bytes, encoded[i].length);
    };
    // Deflating is most of a write, so large payloads are compressed side by
    // side; small ones are not worth a thread.
    std::uint64_t bytes = 0;
    for (const Block* block : blocks)
        bytes += block->GetLength();
    // Example: 8 blocks totalling 2.5 times ParallelEncodeBytes give worthwhile = 3. With
    // EncodeThreads at 4, that means 3 threads: 2 helpers plus the caller.
    const std::uint64_t worthwhile = 1 + bytes / ParallelEncodeBytes;
    const std::size_t threads =
        std::min<std::uint64_t>({blocks.size(), std::max<std::uint32_t>(EncodeThreads, 1), worthwhile});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(encode);
        } catch (const std::system_error&) {
            break;  // this thread encodes what no helper takes
        }
    }
    // The caller always takes part, so encoding still finishes when no helper could be started.
    // Entries beyond blocks.size() are left untouched.
    encode();
    for (std::thread& helper : helpers)
        helper.join();
}

ResultCode BlockManager::ReadBlock(std::uint32_t id, Block& block)
{
    const auto entry = m_directory.find(id);
    if (entry == m_directory.end())
        return Result::NoSuchBlock;
    const ResultCode code = ReadBlockAt(entry->second, block);
    // A block that carries another id than its directory entry would be
    // written back under the wrong id.
    if (code == Result::Success && block.m_id != id)
        return Result::Corrupt;
    return code;
}

ResultCode BlockManager::ReadBlockAt(std::uint64_t position, Block& block)
{
    try {
        std::uint8_t header[BlockHeaderSize];
        // Fields are copied into block as soon as the header validates, so a later failure can
        // leave block with the id, kind and compressor from the file.
        m_file.Seek(position);
        if (m_file.Read(header, BlockHeaderSize) < BlockHeaderSize || !BlockHeaderValid(header))
            return Result::Corrupt;
        block.m_id = LoadLE32(header + FileLayout::BlockId);
        block.m_kind = header[FileLayout::BlockKindField];
        block.m_compressorId = header[FileLayout::BlockCompressor];
        const std::uint32_t rawLength = LoadLE32(header + FileLayout::BlockRawLength);
        const std::uint32_t storedLength = LoadLE32(header + FileLayout::BlockStoredLength);
        if (rawLength == 0) {
            block.Load(0);
            return Result::Success;
        }
        // Lengths come from the file: check them before they size a buffer.
        const std::uint64_t fileLength = m_file.GetLength();
        const std::uint64_t payloadStart = position + BlockHeaderSize;
        if (payloadStart > fileLength || storedLength > fileLength - payloadStart || rawLength > MaxBlockPayload)
            return Result::Corrupt;
        // m_encode doubles as the read buffer, so it overwrites whatever EncodeBlock left there.
        if (m_encode.size() < storedLength)
            m_encode.resize(storedLength);
        if (m_file.Read(m_encode.data(), storedLength) < storedLength)
            return Result::Corrupt;
        const std::uint8_t compressorId = block.m_compressorId;
        if (compressorId >= m_compressors.size() || !m_compressors[compressorId])
            return Result::BadCompressor;
        std::uint8_t* data = block.Load(rawLength);
        // A failed decompression empties the block, so no partly filled payload is kept.
        if (!m_compressors[compressorId]->Decompress(data, rawLength, m_encode.data(), storedLength)) {
            block.Load(0);
            return Result::Corrupt;
        }
        return Result::Success;
    } catch (const FileException& error) {
        KeepFileError(error);
        return Result::FileError;
    }
}

ResultCode BlockManager::ReadLiveHeader(std::uint64_t position, std::uint8_t* header)
{
    // Raises FileException instead of catching it; every caller runs it inside its own handler.
    m_file.Seek(position);
    if (m_file.Read(header, BlockHeaderSize) < BlockHeaderSize || !BlockHeaderValid(header))
        return Result::Corrupt;
    return Result::Success;
}

ResultCode BlockManager::WriteBlock(Block& block)
{
    return WriteBlock(block, nullptr);
}

ResultCode BlockManager::WriteBlock(Block& block, const EncodedBlock* encoded)
{
    if (!m_file.IsOpen() || m_readOnly)
        return Result::WrongState;
    // Bytes encoded beforehand carry the block's id in their header.
    if (encoded != nullptr && block.m_id == 0)
        return Result::WrongState;
    try {
        bool rewrite = false;
        std::uint64_t oldPosition = 0;
        std::uint8_t oldHeader[BlockHeaderSize];
        // Raising the highest id for a block that brings its own id keeps NewId from handing that
        // id out again. Example: block 50 written while the header says 40 moves the header to 50.
        if (block.m_id == 0) {
            if (m_directory.size() >= MaxBlockCount)
                return Result::LimitReached;
            if (const ResultCode code = NewId(block.m_id))
                return code;
        } else {
            {
                ScopedLock guard(m_idLock);
                if (block.m_id > LoadLE32(m_header.data() + FileLayout::HeaderHighestId))
                    StoreLE32(m_header.data() + FileLayout::HeaderHighestId, block.m_id);
            }
            const auto entry = m_directory.find(block.m_id);
            if (entry != m_directory.end()) {
                rewrite = true;
                oldPosition = entry->second;
                // The old copy's header is read before anything is written, so a rewrite over a
                // copy that no longer reads fails without changing the file.
                if (const ResultCode code = ReadLiveHeader(oldPosition, oldHeader))
                    return code;
            }
        }
        if (encoded == nullptr) {
            if (const ResultCode code = EncodeBlock(block))
                return code;
        } else if (encoded->code != Result::Success) {
            return encoded->code;
        }
        const std::uint8_t* bytes = encoded ? encoded->bytes.data() : m_encode.data();
        const std::uint32_t length = encoded ? encoded->length : m_encodedLength;
        // Set before the write, so a write that throws still counts as a change for the close.
        m_changedSinceOpen = true;

        // The old copy stays live until the new one and its directory entry
        // are in place, so a failed write never loses both.
        const std::int64_t need = length;
        const auto range = m_freeRanges.FindBestFit(need);
        // The old copy is not yet in the free ranges, so the best fit can never overlap it.
        // Without a fitting range the block is appended at the file's end.
        const std::uint64_t position = range ? static_cast<std::uint64_t>(range->position) : m_file.GetLength();
        m_file.Seek(position);
        m_file.Write(bytes, length);
        m_directory[block.m_id] = position;
        if (range) {
            m_freeRanges.Use(*range, need);
            StoreHeader64(FileLayout::HeaderFreeBytes, GetFreeBytes() - need);
        }
        // When the replaced copy was kept, its space is held rather than freed. A keep request for
        // this id then decides whether the new copy is kept.
        const bool keepOld = m_keptCopies.erase(block.m_id) != 0;
        if (TakeKeepRequest(block.m_id, length))
            m_keptCopies.insert(block.m_id);
        if (rewrite)
            ReleaseOldCopy(oldPosition, oldHeader, keepOld);
        return Result::Success;
    } catch (const FileException& error) {
        KeepFileError(error);
        return Result::FileError;
    }
}

void BlockManager::KeepNextCopy(std::uint32_t id)
{
    ScopedLock guard(m_idLock);
    m_keepRequests.insert(id);
}

bool BlockManager::TakeKeepRequest(std::uint32_t id, std::uint32_t length)
{
    // Example: if KeptCopyShare were 16 and the file 1,600,000 bytes long, the limit would be
    // KeptCopyAllowance plus 100,000. A refused request is still used up by the erase.
    const std::uint64_t limit = KeptCopyAllowance + m_file.GetLength() / std::max<std::uint32_t>(KeptCopyShare, 1);
    ScopedLock guard(m_idLock);
    if (m_keepRequests.erase(id) == 0)
        return false;
    if (m_keptBytes + length > limit)
        return false;
    m_keptBytes += length;
    return true;
}

void BlockManager::ReleaseOldCopy(std::uint64_t position, std::uint8_t* header, bool kept)
{
    m_changedSinceOpen = true;
    // Only the magic changes, so the freed header keeps a valid checksum.
    StoreLE16(header, FreedBlockMagic);
    m_file.Seek(position);
    m_file.Write(header, 2);
    const std::int64_t length = BlockHeaderSize + static_cast<std::int64_t>(LoadLE32(header + FileLayout::BlockStoredLength));
    // A copy that the closed state names must stay intact for a rollback, so its space is held,
    // like a kept copy, until the close.
    const bool closedStateNamesIt = ClosedStateNames(position);
    if (closedStateNamesIt)
        m_closedState->freedSince.push_back(position);
    if (kept || closedStateNamesIt) {
        Hold(position, static_cast<std::uint64_t>(length));
        return;
    }
    m_freeRanges.Add(static_cast<std::int64_t>(position), length);
    // The freed span covers the whole copy: the 20-byte header plus its stored length.
    StoreHeader64(FileLayout::HeaderFreeBytes, GetFreeBytes() + length);
    TidyFreeRanges();
}

ResultCode BlockManager::FreeBlockInFile(std::uint32_t id)
{
    if (!m_file.IsOpen() || m_readOnly)
        return Result::WrongState;
    const auto entry = m_directory.find(id);
    if (entry == m_directory.end())
        return Result::NoSuchBlock;
    try {
        std::uint8_t header[BlockHeaderSize];
        // The directory entry is erased only after the copy's header reads as live, so a failure
        // leaves the block listed.
        if (const ResultCode code = ReadLiveHeader(entry->second, header))
            return code;
        const std::uint64_t position = entry->second;
        m_directory.erase(entry);
        ReleaseOldCopy(position, header, m_keptCopies.erase(id) != 0);
        return Result::Success;
    } catch (const FileException& error) {
        KeepFileError(error);
        return Result::FileError;
    }
}

void BlockManager::TidyFreeRanges()
{
    m_freeRanges.JoinFirstAdjacency();

    std::int64_t fileLength = static_cast<std::int64_t>(m_file.GetLength());
    // Free ranges that reach the end of the file are cut off it, one after another. Example: a
    // 10,000-byte file with ranges at 9,000 (length 1,000) and 8,500 (length 500) shrinks to 8,500
    // bytes, and the free count drops by 1,500.
    while (const auto highest = m_freeRanges.Highest()) {
        if (highest->position + highest->length < fileLength)
            break;
        m_file.SetLength(static_cast<std::uint64_t>(highest->position));
        StoreHeader64(FileLayout::HeaderFreeBytes, GetFreeBytes() - highest->length);
        m_freeRanges.Remove(highest->position);
        fileLength = highest->position;
    }

    // Past MaxFreeRanges the shortest ranges are dropped from tracking. Their bytes move to the
    // untracked count and are not reused by this writer.
    while (m_freeRanges.Count() > MaxFreeRanges) {
        const auto shortest = m_freeRanges.DropShortest();
        StoreHeader64(FileLayout::HeaderUntrackedBytes, GetUntrackedBytes() + shortest->length);
    }
}

ResultCode BlockManager::EncodeDirectory()
{
    const auto& ranges = m_freeRanges.ByPosition();
    // Uses the same layout that LoadDirectory checks. The map yields ids in ascending order and
    // ByPosition yields ascending ranges, as the loader requires. Example: 1000 blocks and 10
    // ranges give 8 + 12000 + 160 = 12168 bytes.
    const std::uint64_t length = 8 + 12ull * m_directory.size() + 16ull * ranges.size();
    if (length > MaxBlockPayload)
        return Result::LimitReached;
    Block directory(0, BlockKind::Directory, GeneralCompressor());
    std::uint8_t* at = directory.Load(static_cast<std::uint32_t>(length));
    StoreLE32(at, static_cast<std::uint32_t>(m_directory.size()));
    StoreLE32(at + 4, static_cast<std::uint32_t>(ranges.size()));
    at += 8;
    for (const auto& [id, position] : m_directory) {
        StoreLE32(at, id);
        StoreLE64(at + 4, position);
        at += 12;
    }
    for (const auto& [position, rangeLength] : ranges) {
        StoreLE64(at, static_cast<std::uint64_t>(position));
        StoreLE64(at + 8, static_cast<std::uint64_t>(rangeLength));
        at += 16;
    }
    // The result is left in m_encode, so no read may run before it is written.
    return EncodeBlock(directory);
}

ResultCode BlockManager::CloseFile(bool skipWrite)
{
    if (!m_file.IsOpen())
        return Result::WrongState;
    ResultCode code = Result::Success;
    // A read-only file has nothing to commit or roll back; it is just closed.
    if (!m_readOnly && !skipWrite)
        code = CommitClose();
    // Changes that cannot all be kept are dropped as a whole.
    const ResultCode back = !m_readOnly && (skipWrite || code != Result::Success) ? RollBack() : Result::Success;
    m_directory.clear();
    m_freeRanges.Clear();
    EndSession();
    try {
        if (back != Result::Success)
            m_file.Abort();
        else
            m_file.Close();
    } catch (const FileException& error) {
        KeepFileError(error);
        m_file.Abort();
        if (code == Result::Success)
            code = Result::FileError;
    }
    // Answers the commit's result rather than the rollback's, so a skipped close that rolled back
    // cleanly answers Success.
    return code;
}

ResultCode BlockManager::CloseFileForRepair()
{
    if (!m_file.IsOpen())
        return Result::WrongState;
    // No rollback and no commit happen here, so a file opened for writing keeps the directory
    // position 0 that marks it not closed.
    m_directory.clear();
    m_freeRanges.Clear();
    EndSession();
    try {
        m_file.Close();
    } catch (const FileException& error) {
        // The mark was set when the file was opened for writing.
        KeepFileError(error);
        m_file.Abort();
    }
    // Answers Corrupt even when the close itself succeeded, so the caller treats the file as one
    // to repair.
    return Result::Corrupt;
}

} // namespace DM
