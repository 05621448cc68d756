#include "dm/PosixFile.h"

#include "dm/LongPath.h"
#include "dm/PosixFileException.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DM {

PosixFile::~PosixFile()
{
    Abort();
}

bool PosixFile::Open(const std::filesystem::path& path, bool create, bool readOnly, FileError* error)
{
    auto fail = [&](int systemError) {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (error)
            *error = PosixFileException::MakeError(systemError);
        return false;
    };
    if (m_fd >= 0)
        return fail(EBUSY);

    const std::filesystem::path longPath = MakeLongPath(path);
    int flags = O_CLOEXEC | (readOnly ? O_RDONLY : O_RDWR);
    if (create)
        flags |= O_CREAT;  // truncated only after the lock is ours
    do
        m_fd = ::open(longPath.c_str(), flags, 0666);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        return fail(errno);

    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return fail(errno);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);

    int rc;
    do
        rc = ::flock(m_fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return fail(errno == EWOULDBLOCK ? EWOULDBLOCK : errno);

    if (create && ::ftruncate(m_fd, 0) != 0)
        return fail(errno);
    return true;
}

bool PosixFile::IsOpen() const
{
    return m_fd >= 0;
}

void PosixFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw PosixFileException();
}

void PosixFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::uint32_t PosixFile::Read(void* buffer, std::uint32_t count)
{
    if (count == 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PosixFileException();
        }
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

void PosixFile::Write(const void* buffer, std::uint32_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    std::uint32_t done = 0;
    // write() may take fewer bytes than asked; only a call without progress
    // means the disk is full.
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PosixFileException();
        }
        if (n == 0)
            throw FileException(FileErrorCode::DiskFull, std::wstring());
        done += static_cast<std::uint32_t>(n);
    }
}

void PosixFile::SetLength(std::uint64_t length)
{
    Seek(length);
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        throw PosixFileException();
}

std::uint64_t PosixFile::GetLength()
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        throw PosixFileException();
    return static_cast<std::uint64_t>(info.st_size);
}

void PosixFile::Seek(std::uint64_t position)
{
    if (position > static_cast<std::uint64_t>(INT64_MAX))
        throw PosixFileException(EINVAL);
    if (::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw PosixFileException();
}

std::uint64_t PosixFile::GetPosition()
{
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        throw PosixFileException();
    return static_cast<std::uint64_t>(position);
}

void PosixFile::Flush()
{
    if (::fsync(m_fd) != 0)
        throw PosixFileException();
}

} // namespace DM
