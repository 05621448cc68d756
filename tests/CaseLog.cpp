#include "CaseLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace kvtest {

namespace {

// Log lines are tab-separated fields; a reason becomes one line of text.
std::string OneLine(std::string text)
{
    // Example: "\tskip\nme " becomes " skip me " and is trimmed to "skip me".
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // Text that is all spaces becomes empty.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string FullName(const ::testing::TestInfo& test)
{
    return std::string(test.test_suite_name()) + "." + test.name();
}

// The message of a GTEST_SKIP() without googletest's "Skipped" heading.
std::string SkipReason(const ::testing::TestResult& result)
{
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (!part.skipped())
            continue;
        std::string message = part.message();
        // rfind at 0 is a prefix test; the 7 characters of "Skipped" are removed, and OneLine then
        // drops the line break after it.
        if (message.rfind("Skipped", 0) == 0)
            message.erase(0, 7);
        message = OneLine(message);
        // The first skipped part decides the reason.
        return message.empty() ? "no reason given" : message;
    }
    return "no reason given";
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    // "a\tb" gives {"a", "b"}; a trailing tab gives an empty last field, and an empty line gives
    // one empty field, so fields[0] always exists.
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

std::string SuiteOf(const std::string& name)
{
    // A name without a dot is its own suite, since substr up to npos keeps it whole.
    return name.substr(0, name.find('.'));
}

} // namespace

void CaseLogWriter::OnTestIterationStart(const ::testing::UnitTest& unitTest, int)
{
    Write("I\t" + std::to_string(unitTest.test_to_run_count()));
    // Googletest tells of disabled cases only in suites with a case to run.
    for (int i = 0; i < unitTest.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unitTest.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            if (test.is_reportable() && !test.should_run())
                Write("D\t" + FullName(test));
        }
    }
}

void CaseLogWriter::OnTestStart(const ::testing::TestInfo& test)
{
    Write("S\t" + FullName(test));
}

void CaseLogWriter::OnTestEnd(const ::testing::TestInfo& test)
{
    const ::testing::TestResult& result = *test.result();
    if (result.Skipped())
        Write("E\t" + FullName(test) + "\tK\t" + SkipReason(result));
    else
        Write("E\t" + FullName(test) + (result.Passed() ? "\tP" : "\tF"));
}

void CaseLogWriter::Returned(int result)
{
    Write("X\t" + std::to_string(result));
}

void CaseLogWriter::Write(std::string line)
{
    line += '\n';
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        // Partial writes continue from where they stopped, and EINTR is retried; any other error
        // or a zero write drops the rest of the line.
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

CaseLogReport ReadCaseLog(std::string_view log)
{
    CaseLogReport report;
    std::set<std::string> notRunNames;
    std::set<std::string> seen;
    int started = 0;
    bool iterationsComplete = true;
    const auto endIteration = [&] {
        if (report.iterated && (started != report.planned || report.ended != report.planned))
            iterationsComplete = false;
    };
    const auto see = [&](const std::string& name) {
        // Each name adds to its suite's size once, even when it appears in several iterations or
        // as both S and D.
        if (seen.insert(name).second)
            ++report.suiteSizes[SuiteOf(name)];
    };
    const auto notRun = [&](const std::string& name, std::string reason) {
        // A name keeps only the first reason it was recorded with.
        if (notRunNames.insert(name).second)
            report.notRun.push_back({name, std::move(reason)});
    };
    while (!log.empty()) {
        const auto newline = log.find('\n');
        // A line the process had no time to finish is no event.
        if (newline == std::string_view::npos)
            break;
        const std::vector<std::string_view> fields = Fields(log.substr(0, newline));
        log.remove_prefix(newline + 1);
        const std::string_view kind = fields[0];
        const std::string name = fields.size() > 1 ? std::string(fields[1]) : std::string();
        if (kind == "I") {
            endIteration();
            report.iterated = true;
            // A count that is not a number reads as 0.
            report.planned = std::atoi(name.c_str());
            report.ended = started = 0;
        } else if (kind == "S") {
            ++started;
            report.lastStarted = name;
            report.lastStartedEnded = false;
            see(name);
        } else if (kind == "E" && fields.size() > 2) {
            ++report.ended;
            // Stays false when the last started case never ended, as when the process stops inside
            // a test.
            report.lastStartedEnded = name == report.lastStarted;
            if (fields[2] == "P")
                ++report.passed;
            else if (fields[2] == "F")
                ++report.failed;
            else
                notRun(name, fields.size() > 3 ? std::string(fields[3]) : std::string("no reason given"));
        } else if (kind == "D") {
            see(name);
            notRun(name, "disabled");
        } else if (kind == "X") {
            report.returned = true;
        }
    }
    endIteration();
    report.complete = report.returned && iterationsComplete;
    return report;
}

std::vector<NotRunEntry> GroupNotRun(const CaseLogReport& report)
{
    std::vector<NotRunEntry> entries;
    // std::map orders the entries by suite name.
    std::map<std::string, std::vector<const CaseNotRun*>> bySuite;
    for (const CaseNotRun& item : report.notRun)
        bySuite[SuiteOf(item.name)].push_back(&item);
    for (const auto& [suite, items] : bySuite) {
        const auto size = report.suiteSizes.find(suite);
        // Example: a suite of 3 seen cases, all disabled, becomes one entry of 3, "Suite.*:
        // disabled"; a suite with a single not-run case is always listed by name.
        const bool wholeSuite = items.size() > 1 && size != report.suiteSizes.end() &&
                                size->second == static_cast<int>(items.size()) &&
                                std::all_of(items.begin(), items.end(), [&](const CaseNotRun* item) {
                                    return item->reason == items.front()->reason;
                                });
        if (wholeSuite) {
            entries.push_back({static_cast<int>(items.size()), suite + ".*: " + items.front()->reason});
            continue;
        }
        for (const CaseNotRun* item : items)
            entries.push_back({1, item->name + ": " + item->reason});
    }
    return entries;
}

} // namespace kvtest
