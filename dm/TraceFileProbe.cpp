#include "dm/TraceFileProbe.h"

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/File.h"

#include <array>

namespace DM {

namespace {

// Where the header keeps the directory's position; 0 while the file is open
// for writing and after a writer ended without closing it.
constexpr std::uint32_t DirectoryPositionField = 8;

} // namespace

TraceFileState ProbeTraceFile(const std::filesystem::path& path)
{
    TraceFileState state;
    File file;
    FileError error;
    // A holder that only reads shares its lock with another reader, so only
    // asking for the writer's lock finds it. The header is then read under a
    // reader's lock, which such a holder does not keep out: whether the file
    // is damaged does not depend on who else reads it.
    if (!file.Open(path, false, false, &error)) {
        state.inUse = error.code == FileErrorCode::SharingViolation;
        if (!file.Open(path, false, true, &error)) {
            state.inUse = state.inUse || error.code == FileErrorCode::SharingViolation;
            return state;
        }
    }
    std::array<std::uint8_t, FileHeaderSize> header{};
    try {
        if (file.Read(header.data(), FileHeaderSize) < FileHeaderSize)
            return state;
    } catch (const FileException&) {
        return state;
    }
    state.condition = LoadLE64(header.data() + DirectoryPositionField) == 0 ? TraceFileCondition::NotClosed
                                                                           : TraceFileCondition::Closed;
    return state;
}

} // namespace DM
