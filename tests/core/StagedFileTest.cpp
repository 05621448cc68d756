#include "ScratchDir.h"

#include "core/StagedFile.h"
#include "core/StagedFileSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// A file system that can neither rename without replacing nor make hard
// links (some FUSE daemons, 9p, some network mounts), while a test asks for
// one. The test program links these in place of the C library's calls
// (-Wl,--wrap in tests/CMakeLists.txt); otherwise they pass every call on.
extern "C" {
int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int __real_link(const char* from, const char* to);
int __real_rename(const char* from, const char* to);
}

namespace {

struct NoLinksFileSystem {
    bool active = false;
    // The refused renames with flags and links: that the move came this way.
    unsigned refused = 0;
    // Runs as a plain rename starts; a rename with error set fails with it.
    std::function<void(const char* to)> meanwhile;
    int renameError = 0;
};

NoLinksFileSystem g_noLinks;

int Refuse(int error)
{
    ++g_noLinks.refused;
    errno = error;
    return -1;
}

} // namespace

extern "C" {
int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    return g_noLinks.active && flags != 0 ? Refuse(EINVAL) : __real_renameat2(fromFolder, from, toFolder, to, flags);
}

int __wrap_link(const char* from, const char* to)
{
    return g_noLinks.active ? Refuse(EPERM) : __real_link(from, to);
}

int __wrap_rename(const char* from, const char* to)
{
    if (!g_noLinks.active)
        return __real_rename(from, to);
    if (g_noLinks.meanwhile)
        g_noLinks.meanwhile(to);
    if (g_noLinks.renameError == 0)
        return __real_rename(from, to);
    errno = g_noLinks.renameError;
    return -1;
}
}

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The name the next object tries first: the one numbered after made's.
fs::path NextStagedName(const fs::path& made)
{
    const std::string name = made.filename().string();
    const std::size_t dash = name.rfind('-');
    const std::size_t dot = name.rfind('.');
    const unsigned long number = std::stoul(name.substr(dash + 1, dot - dash - 1));
    return made.parent_path() / (name.substr(0, dash + 1) + std::to_string(number + 1) + name.substr(dot));
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Until it is committed the new file lives beside the target under a name of
// its own, made by the object; a file not committed goes with the object,
// and the target, present or not, is as it was.
TEST(StagedFile, AFileNotCommittedLeavesTheTargetAsItWas)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path kept = folder / "kept.kvtrace";
    std::ofstream(kept, std::ios::binary) << "the user's bytes";
    for (const fs::path& target : {kept, folder / "new.kvtrace"}) {
        fs::path written;
        fs::path second;
        {
            // Two objects made before either is written have files of their own.
            const StagedFile staged(target, ExistingTarget::Replace);
            const StagedFile other(target, ExistingTarget::Replace);
            ASSERT_TRUE(staged.IsCreated() && other.IsCreated());
            written = staged.GetPath();
            second = other.GetPath();
            EXPECT_EQ(written.parent_path(), folder);
            EXPECT_NE(written, target);
            EXPECT_NE(second, written);
            std::ofstream(written, std::ios::binary) << "half a trace";
            EXPECT_EQ(ReadBytes(written), "half a trace");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(second)));
        }
        EXPECT_FALSE(fs::exists(written));
        EXPECT_FALSE(fs::exists(second));
    }
    EXPECT_EQ(ReadBytes(kept), "the user's bytes");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"kept.kvtrace"});
}

// Commit puts the complete file in the target's place with the replaced
// file's permissions; a target that cannot be replaced stays, and the
// temporary file still goes.
TEST(StagedFile, CommitReplacesTheTargetInOneStep)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        StagedFile staged(target, ExistingTarget::Replace);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_TRUE(staged.Commit());
    }
    EXPECT_EQ(ReadBytes(target), "new trace");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"run.kvtrace"});

    const fs::path occupied = folder / "folder.kvtrace";
    fs::create_directories(occupied / "inside");
    {
        StagedFile staged(occupied, ExistingTarget::Replace);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"folder.kvtrace", "run.kvtrace"}));
}

// A file at a target that is to be kept is never replaced: one there when
// the object is made refuses it, and one that comes while the new file is
// written fails the commit and keeps its bytes. A target the caller agreed
// to replace takes the new file whatever came there.
TEST(StagedFile, AFileThatComesAtATargetToBeKeptStays)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    struct Case {
        const char* name;
        ExistingTarget existing;
        bool committed;
    };
    const Case cases[] = {
        {"kept", ExistingTarget::Keep, false},
        {"replaced", ExistingTarget::Replace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        {
            StagedFile staged(target, c.existing);
            ASSERT_TRUE(staged.IsCreated());
            std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
            std::ofstream(target, std::ios::binary) << "the user's file";
            EXPECT_EQ(staged.Commit(), c.committed);
            EXPECT_EQ(staged.IsTargetTaken(), !c.committed);
        }
        EXPECT_EQ(ReadBytes(target), c.committed ? "new trace" : "the user's file");
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"run.kvtrace"});
    }
    const StagedFile refused(target, ExistingTarget::Keep);
    EXPECT_FALSE(refused.IsCreated());
    EXPECT_TRUE(refused.IsTargetTaken());
    EXPECT_EQ(refused.GetError(), std::errc::file_exists);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"run.kvtrace"});
}

// Only its owner may read the new file while it is written. At the commit
// it takes the replaced file's permissions, or those that a file created at
// the target gets, and a new copy none that its source lacks.
TEST(StagedFile, TheNewFileIsPrivateUntilItTakesTheTargetsPlace)
{
    const fs::path folder = MakeScratchDir("core");
    struct Case {
        const char* name;
        std::optional<mode_t> replaced;
        // The file that the new one is a copy of, if any.
        std::optional<mode_t> source;
        mode_t mask;
        mode_t committed;
    };
    const Case cases[] = {
        {"a private trace", 0600, std::nullopt, 022, 0600},
        {"a trace its group writes", 0664, std::nullopt, 077, 0664},
        {"a trace its group writes, copied from a private one", 0664, 0600, 022, 0664},
        {"a new trace", std::nullopt, std::nullopt, 027, 0640},
        {"a new trace without a mask", std::nullopt, std::nullopt, 0, 0666},
        {"a new copy of a private trace", std::nullopt, 0600, 022, 0600},
        {"a new copy of a trace its group reads", std::nullopt, 0640, 002, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / (std::string(c.name) + ".kvtrace");
        if (c.replaced) {
            std::ofstream(target, std::ios::binary) << "old";
            ASSERT_EQ(::chmod(target.c_str(), *c.replaced), 0);
        }
        fs::path source;
        if (c.source) {
            source = folder / (std::string(c.name) + ".source");
            std::ofstream(source, std::ios::binary) << "the measurements";
            ASSERT_EQ(::chmod(source.c_str(), *c.source), 0);
        }
        const mode_t previous = ::umask(c.mask);
        {
            StagedFile staged(target, c.replaced ? ExistingTarget::Replace : ExistingTarget::Keep, source);
            ASSERT_TRUE(staged.IsCreated());
            std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
            struct stat written {};
            ASSERT_EQ(::lstat(staged.GetPath().c_str(), &written), 0);
            EXPECT_EQ(written.st_mode & 07777, 0600u);
            EXPECT_TRUE(staged.Commit());
        }
        ::umask(previous);
        struct stat committed {};
        ASSERT_EQ(::stat(target.c_str(), &committed), 0);
        EXPECT_EQ(committed.st_mode & 07777, c.committed);
        EXPECT_EQ(ReadBytes(target), "new trace");
    }
}

// The POSIX ACL extended attribute's form: a version, then entries sorted
// by tag (and id).
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

std::string AclAttribute(const std::vector<AclEntry>& entries)
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int at = 0; at < size; ++at)
            bytes += static_cast<char>((value >> (8 * at)) & 0xff);
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

// The access ACL of path, as the file system keeps it; empty for none.
std::string AccessAcl(const fs::path& path)
{
    std::string bytes(1024, '\0');
    const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return bytes;
}

// In a folder with a default ACL, a new file gets what that ACL gives, not
// what the umask leaves: the new trace has the mode and the ACL of a file
// created there with the same permissions, and a copy no more than its
// source.
TEST(StagedFile, ANewFileInAFolderWithADefaultAclGetsWhatTheAclGives)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path shared = folder / "shared";
    fs::create_directories(shared);
    constexpr std::uint32_t Undefined = 0xffffffff;
    constexpr std::uint32_t Group = 65534;
    // user::rw- group::r-- group:65534:rw- mask::rw- other::r--
    const std::string acl = AclAttribute(
        {{0x01, 6, Undefined}, {0x04, 4, Undefined}, {0x08, 6, Group}, {0x10, 6, Undefined}, {0x20, 4, Undefined}});
    if (::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system keeps no default ACL: " << std::strerror(errno);
    struct Case {
        const char* name;
        std::optional<mode_t> source;
        mode_t committed;
    };
    const Case cases[] = {
        {"a new trace", std::nullopt, 0664},
        {"a new copy of a trace its group reads", 0640, 0640},
    };
    // The folder's ACL, not the umask, decides.
    const mode_t previous = ::umask(077);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = shared / (std::string(c.name) + ".kvtrace");
        fs::path source;
        if (c.source) {
            source = folder / (std::string(c.name) + ".source");
            std::ofstream(source, std::ios::binary) << "the measurements";
            ASSERT_EQ(::chmod(source.c_str(), *c.source), 0);
        }
        {
            StagedFile staged(target, ExistingTarget::Keep, source);
            ASSERT_TRUE(staged.IsCreated());
            std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
            EXPECT_TRUE(staged.Commit());
        }
        const fs::path created = shared / (std::string(c.name) + ".created");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL, c.source.value_or(0666));
        ASSERT_GE(fd, 0);
        ::close(fd);
        struct stat committed {};
        struct stat expected {};
        ASSERT_EQ(::stat(target.c_str(), &committed), 0);
        ASSERT_EQ(::stat(created.c_str(), &expected), 0);
        EXPECT_EQ(committed.st_mode & 07777, c.committed);
        EXPECT_EQ(committed.st_mode & 07777, expected.st_mode & 07777);
        EXPECT_FALSE(AccessAcl(target).empty());
        EXPECT_EQ(AccessAcl(target), AccessAcl(created));
        EXPECT_EQ(ReadBytes(target), "new trace");
    }
    ::umask(previous);
}

// Where the file system can neither rename without replacing nor link, a
// new target still takes the file: its name is claimed by an empty file
// that the rename replaces. A file that is there by the commit stays, and so
// does one that took the claim's place when the rename fails; a claim that
// is still ours goes with the failure.
TEST(StagedFile, ANewTargetTakesTheFileWhereTheFileSystemHasNoLinks)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    struct Case {
        const char* name;
        // Comes at the target before the commit.
        const char* before;
        std::function<void(const char*)> meanwhile;
        int renameError;
        bool committed;
        const char* kept;
    };
    const auto userWrites = [](const char* to) { std::ofstream(to, std::ios::binary) << "the user's file"; };
    const Case cases[] = {
        {"a new target", nullptr, nullptr, 0, true, "new trace"},
        {"a file that came meanwhile", "the user's file", nullptr, 0, false, "the user's file"},
        {"a rename that fails", nullptr, nullptr, EIO, false, nullptr},
        {"a file in the claim's place as the rename fails", nullptr, userWrites, EIO, false, "the user's file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        g_noLinks = {true, 0, c.meanwhile, c.renameError};
        bool committed = false;
        bool taken = false;
        std::error_code error;
        {
            StagedFile staged(target, ExistingTarget::Keep);
            ASSERT_TRUE(staged.IsCreated());
            std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
            if (c.before)
                std::ofstream(target, std::ios::binary) << c.before;
            committed = staged.Commit();
            taken = staged.IsTargetTaken();
            error = staged.GetError();
        }
        const unsigned refused = g_noLinks.refused;
        g_noLinks = {};
        EXPECT_GT(refused, 0u) << "the move did not meet the file system without links";
        EXPECT_EQ(committed, c.committed) << error.message();
        EXPECT_EQ(taken, c.before != nullptr);
        if (c.renameError != 0) {
            EXPECT_EQ(error.value(), c.renameError) << error.message();
        }
        if (c.kept) {
            EXPECT_EQ(ReadBytes(target), c.kept);
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"run.kvtrace"});
        } else {
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
        }
    }
}

// An abort removes the temporary file, also in a process that started with
// SIGABRT ignored, since abort() ends it either way; a request to end that
// it started with ignored stays ignored, and the run goes on to its commit.
TEST(StagedFile, AnAbortLeavesNoTemporaryFileWhateverTheProcessStartedWith)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    struct Case {
        const char* name;
        int ignored;
        void (*end)();
        int endedBy;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"an abort", 0, [] { std::abort(); }, SIGABRT, {}},
        {"an abort with SIGABRT ignored", SIGABRT, [] { std::abort(); }, SIGABRT, {}},
        {"SIGTERM ignored", SIGTERM, [] { std::raise(SIGTERM); }, 0, {"run.kvtrace"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        const pid_t child = fork();
        if (child == 0) {
            // An abort leaves no core file in the test's folder.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (c.ignored != 0)
                std::signal(c.ignored, SIG_IGN);
            RemoveStagedFilesOnSignals();
            StagedFile staged(target, ExistingTarget::Keep);
            std::ofstream(staged.GetPath(), std::ios::binary) << "half a trace";
            c.end();
            _exit(staged.Commit() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.endedBy != 0)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endedBy) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(FolderNames(folder), c.left);
    }
}

// A replaced file keeps its owner and group where this process may give
// them; one that may not still replaces it, as its own.
TEST(StagedFile, AReplacedFileKeepsItsOwnerWhereThisProcessMaySetIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a process that may give files away can keep another user's owner";
    constexpr uid_t Other = 65534;
    const fs::path folder = MakeScratchDir("core");
    // The other user makes its files here too.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const fs::path target = folder / "run.kvtrace";
    std::ofstream(target, std::ios::binary) << "old";
    ASSERT_EQ(::chown(target.c_str(), Other, Other), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        StagedFile staged(target, ExistingTarget::Replace);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_TRUE(staged.Commit());
    }
    struct stat replaced {};
    ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, Other);
    EXPECT_EQ(replaced.st_gid, Other);
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);

    // The other user replaces a file of this process's user.
    ASSERT_EQ(::chown(target.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const pid_t child = fork();
    if (child == 0) {
        // From inside the folder: the folders above are this user's alone.
        if (::chdir(folder.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(Other) != 0 ||
            ::setuid(Other) != 0)
            _exit(2);
        bool committed = false;
        {
            StagedFile staged("run.kvtrace", ExistingTarget::Replace);
            std::ofstream(staged.GetPath(), std::ios::binary) << "the other user's trace";
            committed = staged.Commit();
        }
        _exit(committed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, Other);
    EXPECT_EQ(replaced.st_gid, Other);
    EXPECT_EQ(replaced.st_mode & 07777, 0644u);
    EXPECT_EQ(ReadBytes(target), "the other user's trace");
}

// A target that is a symbolic link stays one: the file it names, beside
// which the new file is written, is replaced, also where that file is in
// another folder or does not exist yet.
TEST(StagedFile, ALinkStaysAndTheFileItNamesIsReplaced)
{
    const fs::path folder = MakeScratchDir("core");
    fs::create_directories(folder / "links");
    fs::create_directories(folder / "store");
    struct Case {
        const char* name;
        fs::path link;
        fs::path linkText;
        fs::path file;
        bool fileExists;
    };
    const Case cases[] = {
        {"beside the link", folder / "links/a.kvtrace", "a-data.kvtrace", folder / "links/a-data.kvtrace", true},
        {"in another folder", folder / "links/b.kvtrace", "../store/b.kvtrace", folder / "store/b.kvtrace", true},
        {"not made yet", folder / "links/c.kvtrace", folder / "store/c.kvtrace", folder / "store/c.kvtrace", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileExists)
            std::ofstream(c.file, std::ios::binary) << "old trace";
        fs::create_symlink(c.linkText, c.link);
        {
            StagedFile staged(c.link, ExistingTarget::Replace);
            ASSERT_TRUE(staged.IsCreated());
            EXPECT_TRUE(fs::equivalent(staged.GetPath().parent_path(), c.file.parent_path()));
            std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
            EXPECT_TRUE(staged.Commit());
        }
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(c.link)));
        EXPECT_EQ(fs::read_symlink(c.link), c.linkText);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
        EXPECT_EQ(ReadBytes(c.link), "new trace");
    }
    EXPECT_EQ(FolderNames(folder / "links"),
              (std::vector<std::string>{"a-data.kvtrace", "a.kvtrace", "b.kvtrace", "c.kvtrace"}));
    EXPECT_EQ(FolderNames(folder / "store"), (std::vector<std::string>{"b.kvtrace", "c.kvtrace"}));
}

// Another file at the temporary name, put there before the object makes its
// file or in its place afterwards, is never written through: the name is
// skipped, or the commit refused, and the file the planted link names keeps
// its bytes, as does the target.
TEST(StagedFile, ANameAnotherFileTookIsNeverWrittenThrough)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    const fs::path victim = folder / "victim";
    std::ofstream(target, std::ios::binary) << "the user's trace";
    std::ofstream(victim, std::ios::binary) << "someone else's bytes";
    fs::path planted;
    {
        const StagedFile first(target, ExistingTarget::Replace);
        const StagedFile second(target, ExistingTarget::Replace);
        ASSERT_EQ(second.GetPath(), NextStagedName(first.GetPath())) << "the names are numbered as this test expects";
        planted = NextStagedName(second.GetPath());
    }
    fs::create_symlink(victim, planted);
    {
        StagedFile staged(target, ExistingTarget::Replace);
        ASSERT_TRUE(staged.IsCreated());
        EXPECT_NE(staged.GetPath(), planted);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_TRUE(staged.Commit());
    }
    EXPECT_EQ(ReadBytes(victim), "someone else's bytes");
    EXPECT_EQ(ReadBytes(target), "new trace");
    fs::remove(planted);

    {
        StagedFile staged(target, ExistingTarget::Replace);
        ASSERT_TRUE(staged.IsCreated());
        fs::remove(staged.GetPath());
        fs::create_symlink(victim, staged.GetPath());
        planted = staged.GetPath();
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_EQ(ReadBytes(target), "new trace");
    EXPECT_EQ(ReadBytes(victim), "someone else's bytes");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted))) << "a file that is not the object's is not removed";
}

// Temporary files of this target that ended processes left are removed at
// its next replace; those of running processes, of other targets and names
// of another shape stay.
TEST(StagedFile, TemporaryFilesOfEndedProcessesGoAtTheNextReplace)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path target = folder / "run.kvtrace";
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getppid());
    const std::vector<std::pair<std::string, bool>> leftovers = {
        {".run.kvtrace." + ended + "-0.part", false},
        {".run.kvtrace." + ended + ".part", false},
        {".run.kvtrace." + running + "-3.part", true},
        {".other.kvtrace." + ended + "-0.part", true},
        {".run.kvtrace." + ended + "-x.part", true},
        {".run.kvtrace." + ended + "-0.part.notes", true},
    };
    for (const auto& [name, kept] : leftovers)
        std::ofstream(folder / name) << "left";
    {
        StagedFile staged(target, ExistingTarget::Keep);
        ASSERT_TRUE(staged.IsCreated());
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_TRUE(staged.Commit());
    }
    for (const auto& [name, kept] : leftovers)
        EXPECT_EQ(fs::exists(folder / name), kept) << name;
    EXPECT_EQ(ReadBytes(target), "new trace");
}

} // namespace
