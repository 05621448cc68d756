#include "ScratchDir.h"

#include "core/StagedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder, so that a left-over temporary file shows.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Until it is committed the new file lives beside the target under a name of
// its own; a file not committed goes with the object, and the target, present
// or not, is as it was.
TEST(StagedFile, AFileNotCommittedLeavesTheTargetAsItWas)
{
    const fs::path folder = MakeScratchDir("core");
    const fs::path kept = folder / "kept.kvtrace";
    std::ofstream(kept, std::ios::binary) << "the user's bytes";
    for (const fs::path& target : {kept, folder / "new.kvtrace"}) {
        fs::path written;
        {
            const StagedFile staged(target);
            written = staged.GetPath();
            EXPECT_EQ(written.parent_path(), folder);
            EXPECT_NE(written, target);
            std::ofstream(written, std::ios::binary) << "half a trace";
            const StagedFile second(target);
            EXPECT_NE(second.GetPath(), written) << "a name in use is not taken again";
        }
        EXPECT_FALSE(fs::exists(written));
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
        StagedFile staged(target);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_TRUE(staged.Commit());
    }
    EXPECT_EQ(ReadBytes(target), "new trace");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"run.kvtrace"});

    const fs::path occupied = folder / "folder.kvtrace";
    fs::create_directories(occupied / "inside");
    {
        StagedFile staged(occupied);
        std::ofstream(staged.GetPath(), std::ios::binary) << "new trace";
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"folder.kvtrace", "run.kvtrace"}));
}

} // namespace
