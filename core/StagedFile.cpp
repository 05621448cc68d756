#include "core/StagedFile.h"

#include "core/StagedFileSignals.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view StagedSuffix = ".part";
// Names that other files took are skipped; this many are given up on.
constexpr unsigned MaxStagedNameTries = 100;
// A file that turns up at a target that had none is locked on the next try.
constexpr unsigned MaxStagedMoveTries = 3;

// Numbers every object's name, so that objects made before any of their
// files exists still differ.
std::atomic<unsigned> g_nextStagedNumber{0};

// The temporary files of the objects alive, by name, for the writers that
// open them.
struct StagedNames {
    std::mutex lock;
    std::map<fs::path, StagedFileIdentity> files;
};

StagedNames& StagedNamesAlive()
{
    static StagedNames names;
    return names;
}

fs::path StagedNameKey(const fs::path& path)
{
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    return (error ? path : full).lexically_normal();
}

// A descriptor that closes with the object.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int fd) : m_fd(fd) {}
    ~OpenDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The file at the end of path's symbolic links (path itself when it is
// none); a relative link counts from the folder that holds it.
fs::path FollowLinks(fs::path path, std::error_code& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            error.clear();
            return path;
        }
        const fs::path link = fs::read_symlink(path, error);
        if (error)
            return {};
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

// ".NAME.": how the temporary names of the file NAME start.
std::string StagedPrefix(const fs::path& file)
{
    // Appended piece by piece: GCC 12 at -O3 takes "." + string for an
    // overlapping copy (-Wrestrict).
    std::string prefix(1, '.');
    prefix.append(file.filename().string()).append(1, '.');
    return prefix;
}

// The process that made a temporary name ".NAME.PID-N.part" (earlier
// versions left ".NAME.PID.part" as well) of the file whose prefix is given;
// 0 for any other name.
pid_t StagedNameOwner(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() + StagedSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(StagedSuffix))
        return 0;
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - StagedSuffix.size());
    pid_t owner = 0;
    const auto [end, failure] = std::from_chars(middle.data(), middle.data() + middle.size(), owner);
    if (failure != std::errc() || owner <= 0)
        return 0;
    const std::string_view number = middle.substr(static_cast<std::size_t>(end - middle.data()));
    if (number.empty())
        return owner;
    const bool numbered = number.size() > 1 && number.front() == '-' &&
                          number.find_first_not_of("0123456789", 1) == std::string_view::npos;
    return numbered ? owner : 0;
}

bool IsProcessGone(pid_t process)
{
    return process != ::getpid() && ::kill(process, 0) != 0 && errno == ESRCH;
}

// What killed or cut-off processes left of this file's temporary files. A
// process id that is in use again keeps its files: that process may be
// another run of ours.
void RemoveLeftovers(const fs::path& folder, const std::string& prefix)
{
    std::error_code error;
    fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const pid_t owner = StagedNameOwner(entry->path().filename().string(), prefix);
        std::error_code ignored;
        if (owner != 0 && IsProcessGone(owner) && entry->symlink_status(ignored).type() != fs::file_type::directory)
            fs::remove(entry->path(), ignored);
    }
}

// Opens the file that is replaced and takes the lock that a trace holds on
// its file while open (readers share it, a writer holds it alone): taken
// here, it keeps every trace from opening the file until the descriptor
// closes. -1 with error 0: there is no such file.
int LockReplacedFile(const fs::path& file, int& error)
{
    error = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            error = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Renames from to a name that no file has, and never over a file that came
// there. A file system that cannot refuse an existing name in a rename can
// in a link, which the temporary name then leaves.
int MoveToFreeName(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// The process's file creation mask. umask() answers it only by setting
// another, which would reach files other threads create meanwhile: it is
// read from the process's status, or, without one, set to a mask that can
// only make such files more private and set back at once.
mode_t CreationMask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        constexpr std::string_view Key = "Umask:";
        if (!line.starts_with(Key))
            continue;
        const std::size_t start = line.find_first_not_of(" \t", Key.size());
        unsigned mask = 0;
        if (start != std::string::npos &&
            std::from_chars(line.data() + start, line.data() + line.size(), mask, 8).ec == std::errc())
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// A rename lasts through a power cut only once its folder is on disk.
int SyncFolder(const fs::path& folder)
{
    const OpenDescriptor opened(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.Get() < 0)
        return errno;
    // A file system that cannot sync a folder (EINVAL) keeps what it can.
    return ::fsync(opened.Get()) == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace

StagedFile::StagedFile(const fs::path& target, ExistingTarget existing) : m_existing(existing)
{
    std::error_code error;
    m_replaced = FollowLinks(target, error);
    if (error) {
        m_error = error;
        return;
    }
    const fs::path folder = m_replaced.parent_path();
    const std::string prefix = StagedPrefix(m_replaced);
    RemoveLeftovers(folder, prefix);
    struct stat info {};
    if (m_existing == ExistingTarget::Keep && ::lstat(m_replaced.c_str(), &info) == 0) {
        m_targetTaken = true;
        Fail(EEXIST);
        return;
    }
    // A target in use is refused before anything is written for it.
    int inUse = 0;
    const OpenDescriptor probe(m_existing == ExistingTarget::Replace ? LockReplacedFile(m_replaced, inUse) : -1);
    if (inUse != 0) {
        Fail(inUse);
        return;
    }
    m_newFileMode = 0666 & ~CreationMask();
    const std::string process = std::to_string(::getpid());
    const StagedFileSignalsHeld held;
    for (unsigned tries = 0; m_fd < 0 && tries < MaxStagedNameTries; ++tries) {
        std::string name = prefix;
        name.append(process).append(1, '-').append(std::to_string(g_nextStagedNumber++)).append(StagedSuffix);
        m_path = folder / name;
        // Made here and never opened through a link: a name planted ahead of
        // us is skipped, not written through. Only its owner may read what
        // it holds until it takes the target's name.
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        Fail(errno);
        if (m_fd >= 0)
            ::unlink(m_path.c_str());
        Release();
        m_path.clear();
        return;
    }
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_listed = ListStagedFile(m_path.c_str(), m_device, m_inode);
    m_registered = StagedNameKey(m_path);
    StagedNames& names = StagedNamesAlive();
    const std::lock_guard guard(names.lock);
    names.files[m_registered] = {m_device, m_inode};
}

StagedFile::~StagedFile()
{
    if (m_fd < 0)
        return;
    if (NamesOwnFile())
        ::unlink(m_path.c_str());
    Release();
}

bool StagedFile::Commit()
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (!NamesOwnFile())
        return Fail(EEXIST);
    const bool replace = m_existing == ExistingTarget::Replace;
    int moved = 0;
    for (unsigned tries = 0; tries < MaxStagedMoveTries; ++tries) {
        // A target that is kept has no file to lock: one there fails the move.
        int inUse = 0;
        const OpenDescriptor replaced(replace ? LockReplacedFile(m_replaced, inUse) : -1);
        if (inUse != 0)
            return Fail(inUse);
        if (const int taken = TakeOwnership(replaced.Get()); taken != 0)
            return Fail(taken);
        // Everything the writer wrote, its last header included, is on disk
        // before the target's name can reach it.
        if (::fsync(m_fd) != 0)
            return Fail(errno);
        if (replaced.Get() >= 0)
            moved = ::rename(m_path.c_str(), m_replaced.c_str()) == 0 ? 0 : errno;
        else
            moved = MoveToFreeName(m_path, m_replaced);
        // A file that came at a target to be replaced is locked on the next
        // try; one that came at a target to be kept stays.
        if (moved != EEXIST || !replace)
            break;
    }
    m_targetTaken = moved == EEXIST && !replace;
    if (moved != 0)
        return Fail(moved);
    Release();
    const int synced = SyncFolder(m_replaced.parent_path());
    return synced == 0 || Fail(synced);
}

bool StagedFile::Fail(int systemError)
{
    m_error = std::error_code(systemError, std::generic_category());
    return false;
}

bool StagedFile::NamesOwnFile() const
{
    struct stat info {};
    return ::lstat(m_path.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode;
}

int StagedFile::TakeOwnership(int replacedFd) const
{
    struct stat info {};
    mode_t mode = m_newFileMode;
    if (replacedFd >= 0 && ::fstat(replacedFd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The owner and group where this process may set them, or the group
        // alone (its member replacing another user's file); a process that
        // may set neither gives the file its own.
        if (::fchown(m_fd, info.st_uid, info.st_gid) != 0 && ::fchown(m_fd, static_cast<uid_t>(-1), info.st_gid) != 0 &&
            errno != EPERM && errno != EINVAL)
            return errno;
        mode = info.st_mode & 07777;
    }
    // After the owner: a change of owner clears the set-ID bits.
    return ::fchmod(m_fd, mode) == 0 ? 0 : errno;
}

void StagedFile::Release()
{
    if (!m_registered.empty()) {
        StagedNames& names = StagedNamesAlive();
        const std::lock_guard guard(names.lock);
        names.files.erase(m_registered);
        m_registered.clear();
    }
    UnlistStagedFile(m_listed);
    m_listed = -1;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<StagedFileIdentity> FindStagedFile(const fs::path& path)
{
    StagedNames& names = StagedNamesAlive();
    const std::lock_guard guard(names.lock);
    const auto found = names.files.find(path);
    if (found == names.files.end())
        return std::nullopt;
    return found->second;
}
