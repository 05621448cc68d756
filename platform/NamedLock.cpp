/*
 * Implements the named lock with one file per name and flock. Acquire keeps an exclusive lock on
 * an open descriptor in m_fd until Release closes it, and Exists probes with a shared lock on a
 * separate descriptor.
 */
#include "platform/NamedLock.h"

#include "core/TextHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

// Names may hold a namespace prefix such as "Global\"; the separators are
// kept out of the file name.
std::string NamedLock::FilePath(const std::wstring& name)
{
    std::string file = WideToUtf8(name);
    // "Global\Name" becomes the file Global_Name.lock.
    for (char& c : file)
        if (c == '/' || c == '\\')
            c = '_';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
    return (folder / (file + ".lock")).string();
}

bool NamedLock::Acquire(const std::wstring& name)
{
    Release();
    const int fd = ::open(FilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // flock locks belong to the open file, so a second NamedLock in the same process also fails
    // here while the first holds the name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool NamedLock::Exists(const std::wstring& name)
{
    const int fd = ::open(FilePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file counts as not held; Exists creates no file.
    if (fd < 0)
        return false;
    // Only a refusal because of an exclusive holder counts; other errors answer false.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace plat
