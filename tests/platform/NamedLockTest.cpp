#include "platform/NamedLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::wstring kName = L"Global\\KelvoraTest Lock " + std::to_wstring(getpid());

// A lock file outlives its holders by design; this suite's own, named after
// the process, would otherwise pile up in the temporary folder run by run.
class NamedLock : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove(plat::NamedLock::FilePath(kName), ignored);
    }
};

TEST_F(NamedLock, ExistsOnlyWhileAHolderKeepsIt)
{
    EXPECT_FALSE(plat::NamedLock::Exists(kName));
    {
        plat::NamedLock holder;
        ASSERT_TRUE(holder.Acquire(kName));
        EXPECT_TRUE(plat::NamedLock::Exists(kName));
        plat::NamedLock second;
        EXPECT_FALSE(second.Acquire(kName));
    }
    EXPECT_FALSE(plat::NamedLock::Exists(kName));
}

// Another process sees the lock through its file.
TEST_F(NamedLock, IsSeenByOtherProcesses)
{
    const std::string file = plat::NamedLock::FilePath(kName);
    EXPECT_EQ(file.find('\\'), std::string::npos);
    const std::string probe = "flock -n -s '" + file + "' true";
    plat::NamedLock holder;
    ASSERT_TRUE(holder.Acquire(kName));
    const int busy = std::system(probe.c_str());
    holder.Release();
    const int free = std::system(probe.c_str());
    ASSERT_TRUE(WIFEXITED(busy) && WIFEXITED(free));
    EXPECT_EQ(WEXITSTATUS(busy), 1);
    EXPECT_EQ(WEXITSTATUS(free), 0);
}

} // namespace
