// The test main as CTest sees it: the suites of runner_demo end early, skip
// and are disabled on purpose (demo/MisbehavingSuites.cpp); CTest runs them
// from a test folder of their own.

#include "../core/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// A shell command started through popen. status stays -1 until Finish has read the pipe, and also
// when the shell did not exit normally.
struct Command {
    FILE* pipe = nullptr;
    std::string output;
    int status = -1;
};

class TestMain : public ::testing::Test {
protected:
    // Every case gets a fresh scratch folder whose tmp and reports subfolders Start hands to the
    // child. The later checks that tmp is empty therefore show that each child removed its own
    // scratch files.
    void SetUp() override
    {
        m_folder = MakeScratchDir("runner");
        fs::create_directories(Temporary());
        fs::create_directories(Reports());
    }

    fs::path Temporary() const { return m_folder / "tmp"; }
    fs::path Reports() const { return m_folder / "reports"; }

    // Starts a command with its own temporary folder and report folder, as
    // CTest would, not as a program that this case starts.
    Command Start(const std::string& line) const
    {
        // KV_TEST_SCRATCH_DIR is removed so the child does not see this process's value. stderr is
        // merged into stdout so the output checks see the runner's messages on either stream.
        const std::string shell = "env -u KV_TEST_SCRATCH_DIR TMPDIR='" + Temporary().string() + "' KV_TEST_REPORT_DIR='" + Reports().string() +
                                  "' " + line + " 2>&1";
        Command command;
        command.pipe = popen(shell.c_str(), "r");
        return command;
    }

    // Reads all output before pclose, so the child never waits on a full pipe. The ASSERT only
    // returns from Finish, so a null pipe leaves status at -1.
    static void Finish(Command& run)
    {
        ASSERT_NE(run.pipe, nullptr);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, run.pipe))
            run.output += buffer;
        const int status = pclose(run.pipe);
        // A runner that stops a hung case reports it through its own exit code, 128 + SIGKILL =
        // 137, which arrives here as a normal exit.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Lines of every report file together, in directory order, which is why the checks compare
    // them unordered.
    std::vector<std::string> ReportLines() const
    {
        std::vector<std::string> lines;
        for (const auto& file : fs::directory_iterator(Reports())) {
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return lines;
    }

    static std::string Demo() { return kvtest::BuildDir() + "/tests/runner_demo"; }

    // What a folder holds, each entry by its path inside it.
    static std::vector<std::string> Contents(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), folder).string());
        // Sorted because recursive_directory_iterator gives no order and ElementsAre compares in
        // order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_folder;
};

TEST_F(TestMain, CTestFailsEarlyEndsAndShowsSuitesThatRanNothingAsSkipped)
{
    // The three suites left out by -E have their own cases below. -j 2 runs two suites at once, so
    // their scratch folders exist side by side in one tmp.
    Command run = Start(std::string(KV_CTEST) + " --test-dir '" + kvtest::BuildDir() +
                    "/tests/runner-demo' --output-on-failure -j 2 -E 'SharedScratch|Hangs|Pictures'");
    Finish(run);
    SCOPED_TRACE(run.output);
    EXPECT_NE(run.status, 0);
    const struct {
        const char* suite;
        const char* status;
    } expected[] = {
        {"EarlyExit", "\\*\\*\\*Failed"},     {"ImmediateExit", "\\*\\*\\*Failed"},
        {"AllSkipped", "\\*\\*\\*Skipped"},   {"AllDisabled", "\\*\\*\\*Skipped"},
        {"SomeSkipped", "Passed"},
    };
    for (const auto& [suite, status] : expected)
        EXPECT_THAT(run.output, ContainsRegex(std::string("runner_demo/") + suite + " \\.+ *" + status)) << suite;
    EXPECT_THAT(run.output, HasSubstr("(exit code 0) in EarlyExit.Exits, the last case that started; 2 of 2 cases"));
    EXPECT_THAT(run.output, HasSubstr("(exit code 0) in ImmediateExit.Exits, the last case that started"));
    EXPECT_THAT(run.output, Not(HasSubstr("a case after an early exit ran")));
    // Each report line is a count, a tab and a grouped entry. The skip message "no de_DE\nlocale"
    // shows here with a space in place of its line break.
    EXPECT_THAT(ReportLines(), UnorderedElementsAre("2\tAllSkipped.*: no MDF4 writer", "2\tAllDisabled.*: disabled",
                                                    "1\tSomeSkipped.Skips: no de_DE locale",
                                                    "1\tSomeSkipped.DISABLED_Later: disabled"));
    // Every process removed its scratch folder, also those that ended early.
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, ACaseThatHangsIsStoppedAndNamed)
{
    // KV_TEST_TIMEOUT=2 gives the run 2 s, so the five-minute sleep of Hangs.Forever is cut short
    // with signal 9.
    Command run = Start("KV_TEST_TIMEOUT=2 " + Demo() + " --gtest_filter=Hangs.*");
    Finish(run);
    EXPECT_EQ(run.status, 128 + SIGKILL) << run.output;
    EXPECT_THAT(run.output, HasSubstr("(killed by signal 9 (Killed), stopped after 2 s) in Hangs.Forever, the last case"));
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, TwoRunsOfOneSuiteAtOnceKeepTheirScratchFilesApart)
{
    // Both commands start before either is read, so the two processes run at the same time, each
    // writing its own pid into its scratch folder.
    Command first = Start(Demo() + " --gtest_filter=SharedScratch.*");
    Command second = Start(Demo() + " --gtest_filter=SharedScratch.*");
    Finish(first);
    Finish(second);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, AFilterThatMatchesNoCaseFails)
{
    Command run = Start(Demo() + " --gtest_filter=NoSuchSuite.*");
    Finish(run);
    // A filter that selects nothing exits with 1 rather than passing with no case run.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("kvtest: FAILED: no case matches the filter \"NoSuchSuite.*\""));
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, PicturesOfFailedCasesAreKeptAndNamedThoseOfPassedOnesGo)
{
    Command run = Start(Demo() + " --gtest_filter=Pictures.*");
    Finish(run);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.status, 1);
    std::smatch named;
    ASSERT_TRUE(std::regex_search(run.output, named,
                                  std::regex("the pictures of Pictures.FailsWithAPicture, which failed, are kept in (\\S+)")));
    // The message names one case's folder. Its parent holds the pictures of every kept case: the
    // failed one and the one that ended the process, but not the passed one.
    const fs::path kept = fs::path(named[1].str()).parent_path();
    EXPECT_THAT(run.output, HasSubstr("kvtest: pictures of 2 case(s) kept in " + kept.string()));
    EXPECT_THAT(Contents(kept), ElementsAre("Pictures.EndsTheProcessWithAPicture/left.png",
                                            "Pictures.FailsWithAPicture/failed.png"));
    // The scratch folder is gone; the kept pictures are all that is left.
    fs::remove_all(kept);
    EXPECT_TRUE(fs::is_empty(Temporary()));

    // Kept for a person who asks for every picture.
    run = Start("KV_TEST_KEEP_PICTURES=1 " + Demo() + " --gtest_filter=Pictures.PassesWithAPicture");
    Finish(run);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(Contents(Temporary()).size(), 1u);
    EXPECT_THAT(Contents(Temporary()).front(), ContainsRegex("^kvtest-pictures-runner_demo-.*/Pictures.PassesWithAPicture/passed.png$"));
}

} // namespace
