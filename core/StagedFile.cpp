#include "core/StagedFile.h"

#include "core/StagedFileSignals.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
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

// Makes a file with mode under a temporary name of the file whose prefix is
// given, beside it, that no file had. Never opened through a link: a name
// planted ahead of us is skipped, not written through. -1 (errno set) when
// none could be made.
int CreateUnderFreshName(const fs::path& folder, const std::string& prefix, mode_t mode, fs::path& path)
{
    const std::string process = std::to_string(::getpid());
    for (unsigned tries = 0; tries < MaxStagedNameTries; ++tries) {
        std::string name = prefix;
        name.append(process).append(1, '-').append(std::to_string(g_nextStagedNumber++)).append(StagedSuffix);
        path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR))
            return fd;
    }
    return -1;
}

// path still names made, the empty file that we made: no other file came in
// its place, and nothing was written into it.
bool NamesOwnEmptyFile(const fs::path& path, const struct stat& made)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_dev == made.st_dev && info.st_ino == made.st_ino &&
           S_ISREG(info.st_mode) && info.st_size == 0;
}

// The permissions that a file created in folder with wanted gets: the umask,
// or the folder's default ACL, applies as to any new file there. Learnt from
// such a file, removed at once; the signals wait meanwhile, so that none
// leaves it behind.
int NewFileMode(const fs::path& folder, const std::string& prefix, mode_t wanted, mode_t& mode)
{
    const StagedFileSignalsHeld held;
    fs::path probe;
    const OpenDescriptor made(CreateUnderFreshName(folder, prefix, wanted, probe));
    struct stat info {};
    if (made.Get() < 0 || ::fstat(made.Get(), &info) != 0)
        return errno;
    if (NamesOwnEmptyFile(probe, info))
        ::unlink(probe.c_str());
    mode = info.st_mode & 0777;
    return 0;
}

// Renames from to a name that no file has on a file system that can refuse
// an existing name neither in a rename nor in a link: the name is claimed by
// an empty file, made only where no file is, and the rename replaces that
// claim. A file that took the claim's place stays. The signals wait
// meanwhile, so that none leaves the claim behind; a rename that fails
// removes it, unless another file is there by then.
int MoveOverClaim(const fs::path& from, const fs::path& to)
{
    const StagedFileSignalsHeld held;
    struct stat claimed {};
    {
        const OpenDescriptor claim(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (claim.Get() < 0 || ::fstat(claim.Get(), &claimed) != 0)
            return errno;
    }
    if (!NamesOwnEmptyFile(to, claimed))
        return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int error = errno;
    if (NamesOwnEmptyFile(to, claimed))
        ::unlink(to.c_str());
    return error;
}

// Renames from to a name that no file has, and never over a file that came
// there. A file system that cannot refuse an existing name in a rename may
// in a link, which the temporary name then leaves; one that has no links
// either takes a claim on the name.
int MoveToFreeName(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    return MoveOverClaim(from, to);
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

StagedFile::StagedFile(const fs::path& target, ExistingTarget existing, const fs::path& source)
    : m_existing(existing)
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
    // A copy is no more open than its source; one that cannot be looked at
    // gives a copy only its owner may read.
    struct stat copied {};
    if (!source.empty())
        m_wantedMode &= ::stat(source.c_str(), &copied) == 0 ? copied.st_mode : 0600;
    const StagedFileSignalsHeld held;
    // Only its owner may read what it holds until it takes the target's name.
    m_fd = CreateUnderFreshName(folder, prefix, 0600, m_path);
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
    mode_t mode = 0;
    if (replacedFd >= 0 && ::fstat(replacedFd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The owner and group where this process may set them, or the group
        // alone (its member replacing another user's file); a process that
        // may set neither gives the file its own.
        if (::fchown(m_fd, info.st_uid, info.st_gid) != 0 && ::fchown(m_fd, static_cast<uid_t>(-1), info.st_gid) != 0 &&
            errno != EPERM && errno != EINVAL)
            return errno;
        mode = info.st_mode & 07777;
    } else if (const int learnt = NewFileMode(m_replaced.parent_path(), StagedPrefix(m_replaced), m_wantedMode, mode);
               learnt != 0) {
        return learnt;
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
