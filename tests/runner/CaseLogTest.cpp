// What the watcher reads from a case log: whether the run came to its end,
// and where it stopped when it did not.

#include "CaseLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: a log and what ReadCaseLog must report for it. notEnded is checked as
// planned minus ended, so a row fixes only the difference, not either count alone.
struct LogCase {
    const char* name;
    const char* log;
    bool complete;
    const char* lastStarted;
    bool lastStartedEnded;
    int notEnded;  // cases of the last iteration that did not end
};

TEST(CaseLog, TellsWhetherEveryCaseEndedAndWhereTheRunStopped)
{
    const LogCase cases[] = {
        {"a whole run", "I\t2\nS\tA.x\nE\tA.x\tP\nS\tA.y\nE\tA.y\tK\tno file\nX\t0\n", true, "A.y", true, 0},
        {"an end inside a case", "I\t2\nS\tA.x\nE\tA.x\tP\nS\tA.y\n", false, "A.y", false, 1},
        {"an end after the last case, before the summary", "I\t1\nS\tA.x\nE\tA.x\tP\n", false, "A.x", true, 0},
        {"an end before the first case", "I\t3\n", false, "", false, 3},
        {"a last line cut short", "I\t1\nS\tA.x\nE\tA.x\tP\nX\t0", false, "A.x", true, 0},
        {"two whole iterations", "I\t1\nS\tA.x\nE\tA.x\tF\nI\t1\nS\tA.x\nE\tA.x\tP\nX\t1\n", true, "A.x", true, 0},
        {"an iteration short of a case", "I\t2\nS\tA.x\nE\tA.x\tP\nI\t2\nS\tA.x\nE\tA.x\tP\nS\tA.y\nE\tA.y\tP\nX\t0\n",
         false, "A.y", true, 0},
        {"no case run, as for --help", "X\t0\n", true, "", false, 0},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kvtest::CaseLogReport report = kvtest::ReadCaseLog(c.log);
        EXPECT_EQ(report.complete, c.complete);
        EXPECT_EQ(report.lastStarted, c.lastStarted);
        EXPECT_EQ(report.lastStartedEnded, c.lastStartedEnded);
        EXPECT_EQ(report.planned - report.ended, c.notEnded);
    }
}

TEST(CaseLog, NamesASuiteOnceWhenNoneOfItsCasesRanForOneReason)
{
    // Seven cases did not run. A suite folds into "Suite.*" where all of its cases went unrun for
    // one reason, as Gone and Off do. Mixed keeps its disabled and skipped cases apart because
    // Mixed.a passed, and the one-case suite One is named by its case. Entries come out sorted by
    // text, each with the number of cases it stands for: 2+1+1+2+1 here.
    const kvtest::CaseLogReport report = kvtest::ReadCaseLog(
        "I\t5\nD\tOff.DISABLED_a\nD\tOff.DISABLED_b\nD\tMixed.DISABLED_c\n"
        "S\tGone.a\nE\tGone.a\tK\tno writer\nS\tGone.b\nE\tGone.b\tK\tno writer\n"
        "S\tMixed.a\nE\tMixed.a\tP\nS\tMixed.b\nE\tMixed.b\tK\tno locale\n"
        "S\tOne.a\nE\tOne.a\tK\tno video\nX\t0\n");
    std::vector<std::string> texts;
    int count = 0;
    for (const kvtest::NotRunEntry& entry : kvtest::GroupNotRun(report)) {
        texts.push_back(entry.text);
        count += entry.count;
    }
    EXPECT_EQ(count, 7);
    EXPECT_EQ(texts, (std::vector<std::string>{"Gone.*: no writer", "Mixed.DISABLED_c: disabled", "Mixed.b: no locale",
                                               "Off.*: disabled", "One.a: no video"}));
}

} // namespace
