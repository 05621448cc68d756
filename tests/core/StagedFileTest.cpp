#include "ScratchDir.h"

#include "core/StagedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
// the target gets.
TEST(StagedFile, TheNewFileIsPrivateUntilItTakesTheTargetsPlace)
{
    const fs::path folder = MakeScratchDir("core");
    struct Case {
        const char* name;
        std::optional<mode_t> replaced;
        mode_t mask;
        mode_t committed;
    };
    const Case cases[] = {
        {"a private trace", 0600, 022, 0600},
        {"a trace its group writes", 0664, 077, 0664},
        {"a new trace", std::nullopt, 027, 0640},
        {"a new trace without a mask", std::nullopt, 0, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / (std::string(c.name) + ".kvtrace");
        if (c.replaced) {
            std::ofstream(target, std::ios::binary) << "old";
            ASSERT_EQ(::chmod(target.c_str(), *c.replaced), 0);
        }
        const mode_t previous = ::umask(c.mask);
        {
            StagedFile staged(target, c.replaced ? ExistingTarget::Replace : ExistingTarget::Keep);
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
