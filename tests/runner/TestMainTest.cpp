// The test main as CTest sees it: the suites of runner_demo end early, skip
// and are disabled on purpose (demo/MisbehavingSuites.cpp); CTest runs them
// from a test folder of their own.

#include "../core/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

struct Command {
    FILE* pipe = nullptr;
    std::string output;
    int status = -1;
};

class TestMain : public ::testing::Test {
protected:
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
        const std::string shell = "env -u KV_TEST_SCRATCH_DIR TMPDIR='" + Temporary().string() + "' KV_TEST_REPORT_DIR='" + Reports().string() +
                                  "' " + line + " 2>&1";
        Command command;
        command.pipe = popen(shell.c_str(), "r");
        return command;
    }

    static void Finish(Command& run)
    {
        ASSERT_NE(run.pipe, nullptr);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, run.pipe))
            run.output += buffer;
        const int status = pclose(run.pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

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

private:
    fs::path m_folder;
};

TEST_F(TestMain, CTestFailsEarlyEndsAndShowsSuitesThatRanNothingAsSkipped)
{
    Command run = Start(std::string(KV_CTEST) + " --test-dir '" + kvtest::BuildDir() +
                    "/tests/runner-demo' --output-on-failure -j 2 -E 'SharedScratch|Hangs'");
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
    EXPECT_THAT(ReportLines(), UnorderedElementsAre("2\tAllSkipped.*: no MDF4 writer", "2\tAllDisabled.*: disabled",
                                                    "1\tSomeSkipped.Skips: no de_DE locale",
                                                    "1\tSomeSkipped.DISABLED_Later: disabled"));
    // Every process removed its scratch folder, also those that ended early.
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, ACaseThatHangsIsStoppedAndNamed)
{
    Command run = Start("KV_TEST_TIMEOUT=2 " + Demo() + " --gtest_filter=Hangs.*");
    Finish(run);
    EXPECT_EQ(run.status, 128 + SIGKILL) << run.output;
    EXPECT_THAT(run.output, HasSubstr("(killed by signal 9 (Killed), stopped after 2 s) in Hangs.Forever, the last case"));
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

TEST_F(TestMain, TwoRunsOfOneSuiteAtOnceKeepTheirScratchFilesApart)
{
    Command first = Start(Demo() + " --gtest_filter=SharedScratch.*");
    Command second = Start(Demo() + " --gtest_filter=SharedScratch.*");
    Finish(first);
    Finish(second);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(fs::is_empty(Temporary()));
}

} // namespace
