// Suites that end their process early, skip or are disabled on purpose: the
// test main's check (tests/runner/TestMainTest.cpp) runs them through CTest.
// Their cases are fixtures of that check, never part of the build's test run.

#include "../../core/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Leaves a file in the scratch folder, which must go all the same.
void LeaveAFile()
{
    std::ofstream(MakeScratchDir("left") / "file") << "left behind";
}

TEST(EarlyExit, Exits)
{
    LeaveAFile();
    std::exit(0);
}

TEST(EarlyExit, FailsAfter)
{
    FAIL() << "a case after an early exit ran";
}

TEST(ImmediateExit, Exits)
{
    LeaveAFile();
    ::_exit(0);
}

TEST(ImmediateExit, FailsAfter)
{
    FAIL() << "a case after an early exit ran";
}

TEST(AllSkipped, First)
{
    GTEST_SKIP() << "no MDF4 writer";
}

TEST(AllSkipped, Second)
{
    GTEST_SKIP() << "no MDF4 writer";
}

TEST(AllDisabled, DISABLED_First)
{
    FAIL() << "a disabled case ran";
}

TEST(AllDisabled, DISABLED_Second)
{
    FAIL() << "a disabled case ran";
}

TEST(SomeSkipped, WritesItsScratchFolder)
{
    const auto file = MakeScratchDir("some") / "file";
    std::ofstream(file) << "written";
    std::string text;
    std::ifstream(file) >> text;
    EXPECT_EQ(text, "written");
}

TEST(SomeSkipped, Skips)
{
    GTEST_SKIP() << "no de_DE\nlocale";
}

TEST(SomeSkipped, DISABLED_Later)
{
    FAIL() << "a disabled case ran";
}

TEST(Hangs, Forever)
{
    LeaveAFile();
    std::this_thread::sleep_for(std::chrono::minutes(5));
}

// Two runs of this suite at once: each must find its own file unchanged
// while the other writes its own.
TEST(SharedScratch, KeepsItsOwnFiles)
{
    const auto file = MakeScratchDir("shared") / "owner";
    const std::string me = std::to_string(::getpid());
    std::ofstream(file) << me;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string owner;
        std::ifstream(file) >> owner;
        ASSERT_EQ(owner, me);
    }
}

} // namespace

// A picture each: the passed case's goes, the failed case's and that of the
// case that ends the process are kept.
TEST(Pictures, PassesWithAPicture)
{
    std::ofstream(kvtest::PicturePath("passed.png")) << "picture";
}

TEST(Pictures, FailsWithAPicture)
{
    std::ofstream(kvtest::PicturePath("failed.png")) << "picture";
    FAIL() << "a failure on purpose";
}

TEST(Pictures, EndsTheProcessWithAPicture)
{
    std::ofstream(kvtest::PicturePath("left.png")) << "picture";
    std::exit(0);
}
