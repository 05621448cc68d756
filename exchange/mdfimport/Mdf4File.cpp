/*
 * Reads an MDF4 file through a read-only POSIX descriptor. Open checks the 64-byte identification
 * and reads the header block right after it. ReadBlock seeks to any offset, reads and checks the
 * 24-byte block header, then reads the rest into the same buffer. Each system failure goes through
 * FileFailure, which keeps the error text and answers FileError. Each read that hits the end of
 * the file sets m_ranPastEnd.
 */
#include "exchange/mdfimport/Mdf4File.h"

#include "core/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MDF4 {

namespace {

constexpr std::size_t kMaxErrorText = 255;

} // namespace

Mdf4File::~Mdf4File()
{
    CloseHandle();
}

Result Mdf4File::FileFailure()
{
    // errno is read first, before any later call can change it.
    m_errorText = Utf8ToWide(std::strerror(errno));
    if (m_errorText.size() > kMaxErrorText)
        m_errorText.resize(kMaxErrorText);
    return FileError;
}

void Mdf4File::CloseHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

long long Mdf4File::ReadFully(std::uint8_t* into, std::uint64_t count)
{
    std::uint64_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, into + done, count - done);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            return -1;
        }
        // At the end of the file the short count is answered, and callers compare it with what
        // they asked for.
        if (got == 0)
            break;
        done += static_cast<std::uint64_t>(got);
    }
    return static_cast<long long>(done);
}

Result Mdf4File::Open(const std::filesystem::path& path, bool allowUnfinished)
{
    // Opening while already open leaves the current file as it is.
    if (IsOpen())
        return NothingToDo;
    m_path = path;
    m_ranPastEnd = false;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return FileFailure();
    // Blocks are reached by link offsets, not in order, hence random-access advice; its result is
    // not checked.
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);

    m_identification.fill(0);
    const long long got = ReadFully(m_identification.data(), kIdentificationSize);
    if (got < 0) {
        const Result result = FileFailure();
        CloseHandle();
        return result;
    }
    Result result = Ok;
    if (got < static_cast<long long>(kIdentificationSize))
        result = NotMdf;
    else if (std::memcmp(m_identification.data(), "UnFinMF ", 8) == 0)
        result = allowUnfinished ? Ok : FormatError;
    else if (std::memcmp(m_identification.data(), "MDF     ", 8) != 0)
        result = NotMdf;
    // The version field holds major times 100 plus minor: 410 gives 4 and is accepted, 330 gives 3
    // and is refused.
    if (result == Ok && GetVersion() / 100 != 4)
        result = UnsupportedVersion;
    // Any failure reading the header block at offset 64 is reported as FormatError, and the file
    // is closed.
    if (result == Ok && ReadBlock(kIdentificationSize, m_header) != Ok)
        result = FormatError;
    if (result != Ok)
        CloseHandle();
    return result;
}

Result Mdf4File::Close()
{
    if (!IsOpen())
        return NothingToDo;
    // The descriptor is cleared before close, so the file counts as closed even when close fails.
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? Ok : FileFailure();
}

Result Mdf4File::ReadBlock(std::uint64_t offset, CMdf4Block& block)
{
    block.Resize(0);
    // Offset 0 is an empty link, not a position in the file.
    if (!IsOpen() || offset == 0)
        return NothingToDo;
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return FileFailure();
    const long long got = ReadFully(block.Append(kBlockHeaderSize), kBlockHeaderSize);
    if (got < 0)
        return FileFailure();
    if (got < static_cast<long long>(kBlockHeaderSize)) {
        m_ranPastEnd = true;
        return FormatError;
    }
    const std::uint8_t* header = block.GetData();
    const std::uint64_t length = ReadU64(header + 8);
    // The length is checked before the rest is allocated.
    if (length > kMaxBlockLength)
        return BlockTooLong;
    // The link count at byte 16 must fit in 8-byte links after the header: a 48-byte block allows
    // at most 3 links.
    if (header[0] != '#' || header[1] != '#' || length < kBlockHeaderSize
        || ReadU64(header + 16) > (length - kBlockHeaderSize) / 8)
        return FormatError;
    const std::uint64_t rest = length - kBlockHeaderSize;
    const long long more = ReadFully(block.Append(rest), rest);
    if (more < 0)
        return FileFailure();
    if (static_cast<std::uint64_t>(more) < rest) {
        m_ranPastEnd = true;
        return FormatError;
    }
    return Ok;
}

std::int64_t Mdf4File::GetModificationTime() const
{
    struct stat info {};
    if (!IsOpen() || ::fstat(m_fd, &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_mtime);
}

} // namespace MDF4
