#include "dm/PosixFile.h"

#include "core/StagedFile.h"
#include "dm/LongPath.h"
#include "dm/PosixFileException.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DM {

namespace {

// Opens of a name that a replace moves another file over each time.
constexpr unsigned MaxReplacedOpenTries = 3;

} // namespace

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
    // A temporary name that a replace of this process made reaches the file
    // it made or none: a link or file put at the name since is neither
    // followed, created, locked nor written.
    const std::optional<StagedFileIdentity> staged = FindStagedFile(longPath);
    int flags = O_CLOEXEC | (readOnly ? O_RDONLY : O_RDWR);
    if (staged)
        flags |= O_NOFOLLOW;
    else if (create)
        flags |= O_CREAT;  // truncated only after the lock is ours
    for (unsigned tries = 0;; ++tries) {
        do
            m_fd = ::open(longPath.c_str(), flags, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return fail(staged && errno == ELOOP ? EEXIST : errno);

        struct stat info {};
        if (::fstat(m_fd, &info) != 0)
            return fail(errno);
        if (S_ISDIR(info.st_mode))
            return fail(EISDIR);
        if (staged && (info.st_dev != staged->device || info.st_ino != staged->inode))
            return fail(EEXIST);

        int rc;
        do
            rc = ::flock(m_fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            return fail(errno == EWOULDBLOCK ? EWOULDBLOCK : errno);

        // A replace may have renamed its new file over the name between the
        // open and the lock (it holds the old file's lock only across the
        // rename): the lock would then hold a file that no name reaches, and
        // what is written there would be lost. The name is opened again.
        struct stat named {};
        if (::stat(longPath.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
            break;
        ::close(m_fd);
        m_fd = -1;
        // A name replaced again at every try is as good as in use.
        if (tries + 1 == MaxReplacedOpenTries)
            return fail(EWOULDBLOCK);
    }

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
