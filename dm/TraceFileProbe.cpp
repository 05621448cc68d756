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

TraceFileCondition ProbeTraceFile(const std::filesystem::path& path)
{
    File file;
    FileError error;
    // A holder that only reads shares its lock with another reader, so only
    // asking for the writer's lock finds it.
    if (!file.Open(path, false, false, &error)) {
        if (error.code == FileErrorCode::SharingViolation)
            return TraceFileCondition::InUse;
        if (!file.Open(path, false, true, &error))
            return error.code == FileErrorCode::SharingViolation ? TraceFileCondition::InUse
                                                                  : TraceFileCondition::Unreadable;
    }
    std::array<std::uint8_t, FileHeaderSize> header{};
    try {
        if (file.Read(header.data(), FileHeaderSize) < FileHeaderSize)
            return TraceFileCondition::Unreadable;
    } catch (const FileException&) {
        return TraceFileCondition::Unreadable;
    }
    return LoadLE64(header.data() + DirectoryPositionField) == 0 ? TraceFileCondition::NotClosed
                                                                : TraceFileCondition::Closed;
}

} // namespace DM
