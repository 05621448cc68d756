// The writer's session of the file layer. An existing file opened for
// writing keeps its closed state until the close: the blocks its directory
// names are not written over meanwhile, the space they leave when freed is
// held, as is that of copies kept for a file cut short, and the directory
// itself is kept in memory. A clean close gives all held space back to the
// free ranges; a close that cannot keep the changes puts the closed state
// back instead.

#include "dm/BlockManager.h"

#include "dm/ByteOrder.h"
#include "dm/FileException.h"
#include "dm/FileLayout.h"
#include "dm/StorageSettings.h"

#include <algorithm>
#include <cstring>

namespace DM {

void BlockManager::BeginSession(const std::array<std::uint8_t, FileHeaderSize>& header,
                                std::uint64_t directoryPosition)
{
    ClosedState state;
    state.header = header;
    state.length = directoryPosition;
    // The directory, always the last thing in a closed file, makes way for
    // new blocks; a close that cannot keep them writes it back.
    std::uint8_t blockHeader[BlockHeaderSize];
    m_file.Seek(directoryPosition);
    const std::uint32_t read = m_file.Read(blockHeader, BlockHeaderSize);
    const std::uint32_t length = BlockHeaderSize + LoadLE32(blockHeader + FileLayout::BlockStoredLength);
    state.directory.resize(length);
    std::memcpy(state.directory.data(), blockHeader, BlockHeaderSize);
    // It was read whole a moment ago; a shorter read now is a failing file.
    if (read != BlockHeaderSize ||
        m_file.Read(state.directory.data() + BlockHeaderSize, length - BlockHeaderSize) != length - BlockHeaderSize)
        throw FileException(FileErrorCode::Generic, {});
    state.livePositions.reserve(m_directory.size());
    for (const auto& entry : m_directory)
        state.livePositions.push_back(entry.second);
    std::sort(state.livePositions.begin(), state.livePositions.end());
    m_closedState = std::move(state);
    m_file.SetLength(directoryPosition);
    StoreHeader64(FileLayout::HeaderDirectoryPosition, 0);
    WriteHeader();
}

bool BlockManager::ClosedStateNames(std::uint64_t position) const
{
    return m_closedState &&
           std::binary_search(m_closedState->livePositions.begin(), m_closedState->livePositions.end(), position);
}

void BlockManager::Hold(std::uint64_t position, std::uint64_t length)
{
    if (length == 0)
        return;
    m_held.push_back({static_cast<std::int64_t>(position), static_cast<std::int64_t>(length)});
    const auto bytes = static_cast<std::int64_t>(length);
    StoreHeader64(FileLayout::HeaderFreeBytes, GetFreeBytes() + bytes);
    StoreHeader64(FileLayout::HeaderUntrackedBytes, GetUntrackedBytes() + bytes);
}

void BlockManager::EndSession()
{
    m_closedState.reset();
    m_held.clear();
    m_changedSinceOpen = false;
}

void BlockManager::WriteDirectoryAt(std::uint64_t position)
{
    m_file.Seek(position);
    m_file.Write(m_encode.data(), m_encodedLength);
    // The directory must be on disk before the header names it.
    m_file.Flush();
    StoreHeader64(FileLayout::HeaderDirectoryPosition, static_cast<std::int64_t>(position));
    WriteHeader();
}

ResultCode BlockManager::CommitClose()
{
    // Held space becomes free space like any other, its bytes as they are.
    for (const FreeRanges::Range& held : m_held) {
        m_freeRanges.Add(held.position, held.length);
        StoreHeader64(FileLayout::HeaderUntrackedBytes, GetUntrackedBytes() - held.length);
        m_freeRanges.JoinFirstAdjacency();
    }
    m_held.clear();
    while (m_freeRanges.Count() > MaxFreeRanges) {
        const auto shortest = m_freeRanges.DropShortest();
        StoreHeader64(FileLayout::HeaderUntrackedBytes, GetUntrackedBytes() + shortest->length);
    }
    std::uint64_t end = 0;    // of what the file holds: the directory's place
    std::uint64_t first = 0;  // where the directory goes first
    try {
        end = m_file.GetLength();
        while (const auto highest = m_freeRanges.Highest()) {
            if (static_cast<std::uint64_t>(highest->position + highest->length) < end)
                break;
            StoreHeader64(FileLayout::HeaderFreeBytes, GetFreeBytes() - highest->length);
            m_freeRanges.Remove(highest->position);
            end = static_cast<std::uint64_t>(highest->position);
        }
        if (const ResultCode code = EncodeDirectory())
            return code;
        {
            ScopedLock guard(m_idLock);
            std::memcpy(m_header.data(), m_magics.front(), 6);
            std::memcpy(m_header.data() + 6, m_version, 2);
        }
        // While the closed state may still be needed, the directory goes
        // where it leaves that state whole: at the end, unless that is among
        // the blocks the closed state names, and then after them.
        first = end;
        if (m_closedState && end < m_closedState->length) {
            const auto& live = m_closedState->livePositions;
            const auto above = std::lower_bound(live.begin(), live.end(), end);
            if (above != live.end() && *above < end + m_encodedLength)
                first = m_closedState->length;
        }
        // Bytes past the closed state, or of a file made here, may go now.
        if (!m_closedState || first >= m_closedState->length)
            m_file.SetLength(first);
        WriteDirectoryAt(first);
    } catch (const FileException& error) {
        KeepFileError(error);
        return Result::FileError;
    }
    // The header names the new directory: the closed state is history, and
    // what follows tidies a closed file. A directory moved down onto the
    // one the header names is written while the file reads as not closed.
    m_closedState.reset();
    const bool overlaps = end + m_encodedLength > first && first != end;
    try {
        if (first != end) {
            if (overlaps) {
                StoreHeader64(FileLayout::HeaderDirectoryPosition, 0);
                WriteHeader();
            }
            WriteDirectoryAt(end);
        }
        m_file.SetLength(end + m_encodedLength);
    } catch (const FileException& error) {
        KeepFileError(error);
        return overlaps ? Result::FileError : Result::Success;
    }
    return Result::Success;
}

ResultCode BlockManager::RollBack()
{
    if (!m_closedState)
        return Result::Success;
    const ClosedState& state = *m_closedState;
    try {
        // Blocks the closed state names are live again; copies written since
        // into what was free space then are marked freed, so that a repair
        // takes none of them for a live block.
        std::uint8_t magic[2];
        StoreLE16(magic, LiveBlockMagic);
        for (const std::uint64_t position : state.freedSince) {
            m_file.Seek(position);
            m_file.Write(magic, 2);
        }
        StoreLE16(magic, FreedBlockMagic);
        for (const auto& entry : m_directory) {
            if (entry.second >= state.length || ClosedStateNames(entry.second))
                continue;
            m_file.Seek(entry.second);
            m_file.Write(magic, 2);
        }
        m_file.SetLength(state.length);
        m_file.Seek(state.length);
        m_file.Write(state.directory.data(), static_cast<std::uint32_t>(state.directory.size()));
        m_file.Flush();
        {
            ScopedLock guard(m_idLock);
            m_header = state.header;
        }
        WriteHeader();
        m_file.Flush();
        return Result::Success;
    } catch (const FileException& error) {
        KeepFileError(error);
        return Result::FileError;
    }
}

} // namespace DM
