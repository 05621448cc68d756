#pragma once
// The log a test program's cases write while they run, one line an event, for
// the process that watches them (TestMain.cpp): written as the events happen,
// it tells which case was running when the process ended early, and which
// cases were skipped or disabled and why.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

// Writes the events of every case to a file descriptor; the disabled cases
// the run was asked for are written when an iteration starts.
class CaseLogWriter : public ::testing::EmptyTestEventListener {
public:
    explicit CaseLogWriter(int fd) : m_fd(fd) {}

    void OnTestIterationStart(const ::testing::UnitTest& unitTest, int iteration) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    // RUN_ALL_TESTS came back with this result: googletest printed its
    // closing summary.
    void Returned(int result);

private:
    void Write(std::string line);

    int m_fd;
};

// A case that did not run, with the reason: the skip's message, or "disabled".
struct CaseNotRun {
    std::string name;
    std::string reason;
};

// What a log says about the run.
struct CaseLogReport {
    bool returned = false;  // RUN_ALL_TESTS came back
    bool iterated = false;  // googletest began to run the cases
    bool complete = false;  // returned, and every case of every iteration ended
    int planned = 0;        // cases to run in the last iteration
    int ended = 0;          // of them, the ones that ended
    int passed = 0;
    int failed = 0;
    std::string lastStarted;
    bool lastStartedEnded = false;
    std::vector<CaseNotRun> notRun;  // skipped and disabled, each once, in order
    std::map<std::string, int> suiteSizes;  // cases seen per suite, run or not
};

CaseLogReport ReadCaseLog(std::string_view log);

// One entry of the list of cases that did not run: a suite of two or more
// cases of which none ran, all for the same reason, is one "Suite.*".
struct NotRunEntry {
    int count = 0;
    std::string text;  // "Suite.*: reason" or "Suite.Case: reason"
};

std::vector<NotRunEntry> GroupNotRun(const CaseLogReport& report);

} // namespace kvtest
