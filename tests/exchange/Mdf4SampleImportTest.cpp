// Real MDF4 files of other writers become signals, or are refused with a
// clear message where the format says so. Names and record counts come from
// the files' own description of their groups.

#include "Mdf4ImportHarness.h"
#include "Mdf4SampleFolder.h"
#include "Mdf4TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;

// One expected outcome per sample file. A file that is not in the folder is skipped, not failed.
struct SampleFile {
    const char* file;
    // Whether Import() must start; false marks a file the filter refuses outright.
    bool imports;
    // Signal name to sample count; every signal of the file when complete.
    std::map<std::wstring, std::size_t> counts;
    // True: the file must give no messages at all and exactly the listed signals. False: only the
    // listed names are checked, and non-error messages are allowed. The refused entry leaves the
    // loop before this is read.
    bool complete;
};

// Looked up once, at static initialisation, and shared by the tests below.
const std::filesystem::path kFolder = Mdf4SampleFolder();

TEST(Mdf4SampleImport, EveryRealFileImportsOrIsRefusedClearly)
{
    if (!std::filesystem::is_directory(kFolder))
        GTEST_SKIP() << "the MDF4 sample folder " << kFolder << " is missing";
    const SampleFile files[] = {
        {"mdf400-sorted-2ch.mf4", true, {{L"MAIN_CLOCK", 1483}}, true},
        {"mdf410-datalist-events.mf4", true, {{L"Throttle_act_pos", 170}, {L"Control_out", 682}, {L"SigGenOut", 682}},
         true},
        {"mdf410-hl-dz-deflate.mf4", true, {{L"Sine data", 10000}, {L"Sawtooth data", 10000}, {L"Triangle data", 10000}},
         true},
        {"mdf410-hl-dz-transposed.mf4", true, {{L"Value", 100000}}, true},
        // The string channel (VLSD) and the complex channels are not offered.
        {"mdf410-all-types-vlsd-dz.mf4", true,
         {{L"int8_data", 2}, {L"uint8_data", 2}, {L"int16_data", 2}, {L"uint16_data", 2}, {L"int32_data", 2},
          {L"uint32_data", 2}, {L"int64_data", 2}, {L"uint64_data", 2}, {L"float32_data", 2}, {L"float64_data", 2}},
         true},
        {"mdf411-finalized-bus.mf4", true, {}, false},
        {"mdf411-unfinalized-unsorted-bus.mf4", false, {}, true},
        {"mdf420-empty-bus-events.mf4", true, {}, false},
    };
    for (const SampleFile& f : files) {
        SCOPED_TRACE(f.file);
        const std::filesystem::path path = kFolder / f.file;
        if (!std::filesystem::exists(path))
            continue;
        // A fresh document and trace for each file, so signals and sources of one file never count
        // toward the next.
        ImportTarget target;
        const ImportOutcome outcome = target.Import(path);
        EXPECT_TRUE(outcome.finishedInTime);
        EXPECT_EQ(outcome.started, f.imports);
        if (!f.imports) {
            EXPECT_TRUE(outcome.HasMessage(0, L"text 23011"));
            EXPECT_TRUE(outcome.messages.at(0).isError);
            // Refused because its writer never finalized it, and it says so.
            EXPECT_TRUE(outcome.HasMessage(1, L"text 23016"));
            EXPECT_TRUE(outcome.signals.empty());
            continue;
        }
        // Every imported file, complete or not, may only give messages that are not errors.
        for (const auto& [code, message] : outcome.messages)
            EXPECT_FALSE(message.isError) << code;
        if (f.complete) {
            EXPECT_TRUE(outcome.messages.empty());
            EXPECT_EQ(outcome.signals.size(), f.counts.size());
        }
        for (const auto& [name, count] : f.counts) {
            const auto found = outcome.signals.find(name);
            ASSERT_NE(found, outcome.signals.end());
            EXPECT_EQ(found->second.samples.size(), count);
        }
    }
}

// A real file cut short: cut before its records it fails instead of leaving
// empty signals; cut later it keeps what it read. Both say it was cut.
TEST(Mdf4SampleImport, ARealFileCutShortSaysSo)
{
    const std::filesystem::path path = kFolder / "mdf411-finalized-bus.mf4";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is missing";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this a variable with a value instead of a function declaration.
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts at one half and two thirds of the bytes. As checked below, the half cut must leave no
    // sample at all and the two-thirds cut at least one.
    for (const std::size_t keep : {whole.size() / 2, whole.size() * 2 / 3}) {
        SCOPED_TRACE(keep);
        ScratchFile cut(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        ImportTarget target;
        const ImportOutcome outcome = target.Import(cut.Path());
        std::size_t samples = 0;
        for (const auto& [name, signal] : outcome.signals)
            samples += signal.samples.size();
        // Both cuts give code 0 and code 999998 with these texts. Code 999999 appears exactly when
        // nothing was stored, so its absence is also checked.
        EXPECT_TRUE(outcome.HasMessage(0, L"text 23012"));
        EXPECT_TRUE(outcome.HasMessage(999998, L"text 23021"));
        EXPECT_EQ(outcome.HasMessage(999999, L"text 23022"), samples == 0);
        EXPECT_EQ(samples == 0, keep == whole.size() / 2) << samples;
    }
}

TEST(Mdf4SampleImport, ValuesAndTimesOfARealFileAreSound)
{
    const std::filesystem::path path = kFolder / "mdf410-hl-dz-deflate.mf4";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is missing";
    ImportTarget target;
    const ImportOutcome outcome = target.Import(path);
    const auto& sine = outcome.signals.at(L"Sine data").samples;
    ASSERT_EQ(sine.size(), 10000u);
    // Starting both at 0 only gives the true extremes because a sine crosses zero; a signal of one
    // sign would report 0 as a bound.
    double low = 0, high = 0;
    for (std::size_t i = 0; i < sine.size(); ++i) {
        ASSERT_TRUE(sine[i].value.has_value());
        low = std::min(low, *sine[i].value);
        high = std::max(high, *sine[i].value);
        if (i > 0) {
            // Strictly greater: a repeated or falling stamp fails, not only an unsorted one.
            ASSERT_GT(sine[i].time, sine[i - 1].time);
        }
    }
    // A sine of amplitude 1 over many periods, times from the relative base on.
    EXPECT_NEAR(low, -1, 0.01);
    EXPECT_NEAR(high, 1, 0.01);
    // The first record's time sits exactly on the base stamp that At adds in Mdf4ImportTest.cpp.
    EXPECT_EQ(sine.front().time, 315529200000000000LL);
}

} // namespace

namespace {

// The values tests/exchange/mf4rs/write-samples.js gives record i.
struct WrittenSignal {
    // Expected sample count, seconds between records, and the value of record i. value may be null
    // only where count is 0, since the check loop then never runs.
    const wchar_t* name;
    std::size_t count;
    double period;
    double (*value)(std::size_t i);
};

TEST(Mdf4SampleImport, FilesOfMf4RsHoldTheValuesTheirWriterWasGiven)
{
    // The folder holds only what the mf4-rs writer script produced for this build, so absence
    // means a skip.
    const std::filesystem::path folder(kvtest::BuildDir() + "/mf4rs-samples");
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no files of mf4-rs in " << folder << ": ./dev test writes them where npm is present";
    struct File {
        const char* name;
        std::vector<WrittenSignal> signals;
    };
    const File files[] = {
        {"mf4rs-channel-kinds.mf4",
         {{L"f64", 1000, 0.01, [](std::size_t i) { return std::sin(static_cast<double>(i)); }},
          {L"f32", 1000, 0.01, [](std::size_t i) { return static_cast<double>(i) / 4; }},
          {L"u64", 1000, 0.01, [](std::size_t i) { return 3.0 * static_cast<double>(i); }},
          {L"i64", 1000, 0.01, [](std::size_t i) { return -static_cast<double>(i); }}}},
        {"mf4rs-two-groups.mf4",
         {{L"a", 300, 0.001, [](std::size_t i) { return static_cast<double>(i); }},
          {L"b", 7, 0.5, [](std::size_t i) { return static_cast<double>(i); }}}},
        {"mf4rs-empty-group.mf4", {{L"v", 0, 1, nullptr}}},
        {"mf4rs-many-records.mf4", {{L"n", 300000, 1e-4, [](std::size_t i) { return static_cast<double>(i); }}}},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        if (!std::filesystem::exists(folder / f.name))
            continue;
        ImportTarget target;
        const ImportOutcome outcome = target.Import(folder / f.name);
        EXPECT_TRUE(outcome.finishedInTime);
        for (const auto& [code, message] : outcome.messages)
            EXPECT_FALSE(message.isError) << code;
        // The string channel is not offered; everything else is.
        EXPECT_EQ(outcome.signals.size(), f.signals.size());
        for (const WrittenSignal& s : f.signals) {
            const auto found = outcome.signals.find(s.name);
            ASSERT_NE(found, outcome.signals.end());
            const auto& samples = found->second.samples;
            ASSERT_EQ(samples.size(), s.count);
            // The step 1 + size / 97 samples about a hundred records of any length. For example,
            // 1000 samples give a step of 11 (indices 0, 11, …, 990) and 300000 give 3093. Index 0
            // is always checked when any sample exists.
            for (std::size_t i = 0; i < samples.size(); i += 1 + samples.size() / 97) {
                ASSERT_TRUE(samples[i].value.has_value());
                // A tolerance of 1e-6 still fails on a value rounded to float, such as sin(i)
                // stored as f64.
                EXPECT_NEAR(*samples[i].value, s.value(i), 1e-6) << i;
                // The time offset from the base, in nanoseconds, must be i times the period within
                // 1 µs. For example, record 300 of b is expected at 150 s, that is 1.5e11 ns.
                EXPECT_NEAR(static_cast<double>(samples[i].time - 315529200000000000LL),
                            static_cast<double>(i) * s.period * 1e9, 1000.0) << i;
            }
        }
    }
}

} // namespace
