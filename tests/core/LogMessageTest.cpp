/*
 * Checks the diagnostic log through a LogCapture file. It covers the line form and the byte order
 * mark of a new file, and appending to an existing file. It also covers category filtering by
 * mask, settings read through a callback, whole lines from many threads, and the profiling report
 * built from the call statistics table.
 */
#include "core/LogMessage.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <unistd.h>

namespace {

class LogMessageTest : public ::testing::Test {
protected:
    // Statistics are process-wide, so each test empties them for the next.
    void TearDown() override { GetCallStatistics().clear(); }
    // Category 0 is on from the start; the capture restores the previous path and mask when the
    // test ends.
    LogCapture log{1};
};

TEST_F(LogMessageTest, NewFileStartsWithBomAndLinesHaveTheFixedForm)
{
    SetLogCategoryMask(1);
    LogMessage(0, L"value %d of %s and %hs", 42, L"wide \u00E4", "narrow");
    const std::string bytes = log.Bytes();
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    char thread[16];
    // The thread field is the gettid value as eight upper-case hex digits.
    std::snprintf(thread, sizeof thread, "%08X", static_cast<unsigned>(::gettid()));
    // date and time, a point, nine fraction digits, comma and two blanks, thread, ">  ", message
    const std::regex form(std::string(R"(^\S+ \S+\.\d{9},  )") + thread + ">  value 42 of wide \xC3\xA4 and narrow$");
    EXPECT_TRUE(std::regex_match(lines[0], form)) << lines[0];
}

TEST_F(LogMessageTest, ExistingFileKeepsItsBytesAndGetsTheLineAtItsEnd)
{
    {
        std::ofstream out(log.Path(), std::ios::binary);
        out << "old content\r\n";
    }
    SetLogCategoryMask(1);
    LogMessage(0, L"appended");
    const std::string bytes = log.Bytes();
    ASSERT_EQ(bytes.substr(0, 13), "old content\r\n");
    // A byte order mark is only written when the file is created, never in the middle of existing
    // text.
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos);
    EXPECT_NE(bytes.find(">  appended\r\n", 13), std::string::npos);
}

// With mask 1 only category 0 is written; since categories are taken modulo 32, category 32 counts
// as 0, and 39 counts as 7.
TEST_F(LogMessageTest, CategoriesFollowTheMaskModulo32)
{
    SetLogCategoryMask(1);
    for (unsigned category : {1u, 2u, 3u, 4u, 7u, 31u})
        LogMessage(category, L"off %u", category);
    // No line was written, so the file was never created.
    EXPECT_FALSE(std::filesystem::exists(log.Path()));
    LogMessage(32, L"like zero");
    SetLogCategoryMask(1u | (1u << 7));
    LogMessage(7, L"import");
    LogMessage(39, L"import again");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with(">  like zero"));
    EXPECT_TRUE(lines[1].ends_with(">  import"));
    EXPECT_TRUE(lines[2].ends_with(">  import again"));
}

TEST_F(LogMessageTest, SettingsSwitchOnEveryNonZeroValueAndNeverClearBits)
{
    SetLogCategoryMask(1u | (1u << 5));
    const std::map<std::wstring, int> profile = {
        {L"LogProfilerEvents", 2}, {L"LogInitEvents", -1}, {L"LogTimeEvents", 0},
        {L"LogImportEvents", 1}, {L"LogS7TiaDeviceEvents", 7}, {L"Unrelated", 1},
    };
    std::vector<std::wstring> asked;
    ReadLogSettings([&](const wchar_t* name) {
        asked.push_back(name);
        auto it = profile.find(name);
        return it == profile.end() ? 0 : it->second;
    });
    // Each non-zero value sets its bit, including 2, -1 and 7. Zero clears nothing, bits 1 and 32
    // set before stay, and Unrelated is never asked for.
    EXPECT_EQ(GetLogCategoryMask(), 1u | 4u | 8u | 32u | 128u | 8192u);
    const std::vector<std::wstring> order = {L"LogProfilerEvents", L"LogInitEvents", L"LogTimeEvents",
        L"LogSharedVariables", L"LogImportEvents", L"LogExportEvents", L"LogOpcDeviceEvents",
        L"LogUnigateDeviceEvents", L"LogVideoEvents", L"LogS7CPDeviceEvents", L"LogS7TiaDeviceEvents"};
    EXPECT_EQ(asked, order);
}

TEST_F(LogMessageTest, LinesFromManyThreadsNeverInterleave)
{
    SetLogCategoryMask(1);
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LogMessage(0, L"worker %d line %d %s", t, i, std::wstring(40, L'x').c_str());
        });
    }
    for (auto& w : workers)
        w.join();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), size_t(threads * perThread));
    // Each of the 8 times 200 = 1600 lines must match the whole form, so a line mixed with another
    // thread's text fails.
    const std::regex form(R"(^\S+ \S+\.\d{9},  ([0-9A-F]{8})>  worker (\d) line (\d+) x{40}$)");
    std::map<int, int> next;
    std::map<int, std::string> threadIds;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        const int worker = std::stoi(m[2]);
        // Per worker the line numbers must come as 0, 1, 2 and so on, and one worker always shows
        // the same thread id.
        EXPECT_EQ(std::stoi(m[3]), next[worker]++) << "lines of one thread keep their order";
        auto [it, inserted] = threadIds.try_emplace(worker, m[1]);
        EXPECT_EQ(it->second, m[1].str());
    }
    EXPECT_EQ(threadIds.size(), size_t(threads));
}

TEST_F(LogMessageTest, ProfilingReportWritesNamedEntriesAndSurvivesZeroCalls)
{
    SetLogCategoryMask(1 | 4);
    WriteProfilingReport();
    // With the table empty, not even the file is made.
    EXPECT_FALSE(std::filesystem::exists(log.Path())) << "empty table writes nothing";

    // Ticks are nanoseconds: 1e9 per second.
    GetCallStatistics() = {
        {"Decode", 3'000'000'000, 500'000'000, 1'500'000'000, 3},
        {nullptr, 1, 1, 1, 1},
        {"Never", 0, 0, 0, 0},
    };
    WriteProfilingReport();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Decode: 3e9 ns over 3 calls gives a mean of 1e9 ns = 1000000 µs; min 5e8 ns = 500000 µs, max
    // 1500000 µs, total 3 s. The entry without a name writes no line, and zero calls print a mean
    // of 0.
    EXPECT_TRUE(lines[0].ends_with(">  Decode was called 3 times, mean execution time 1000000 \xC2\xB5s, "
                                   "min 500000 \xC2\xB5s, max 1500000 \xC2\xB5s, total 3.000000 s"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with(">  Never was called 0 times, mean execution time 0 \xC2\xB5s, "
                                   "min 0 \xC2\xB5s, max 0 \xC2\xB5s, total 0.000000 s"))
        << lines[1];
}

} // namespace
