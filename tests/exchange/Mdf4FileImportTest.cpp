// The import without a window that kvimport runs tells its progress over the
// whole import: the target's samples reach its file mostly after the records
// are read, and a person who sees 100 % takes the file for finished.

#include "Mdf4Fixture.h"
#include "Mdf4ImportHarness.h"

#include "dm/SignalStoreValues.h"
#include "dm/TraceFileProbe.h"
#include "exchange/mdfimport/Mdf4FileImport.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;

constexpr int kRecords = 400000;

class Mdf4FileImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CPluginDllInfo* builtins = nullptr;
        GetBuiltinPluginDllInfo(&builtins);
        GetPluginManager().RegisterContainer(builtins);
    }
    void SetUp() override
    {
        m_loader = SetStringTableLoader(&CannedString);
        m_budget = std::exchange(DM::TimeMergeBudget, 0);
        folder = kvtest::ScratchDir() / "kv_mdf4_file_import";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        DM::TimeMergeBudget = m_budget;
        SetStringTableLoader(m_loader);
    }

    std::filesystem::path folder;

private:
    StringTableLoader m_loader = nullptr;
    std::uint32_t m_budget = 0;
};

TEST_F(Mdf4FileImportTest, ProgressStaysBelow100UntilTheTargetIsClosed)
{
    const std::filesystem::path source = folder / "source.mf4";
    const std::filesystem::path target = folder / "target.kvtrace";
    // About 6 MB of samples: more than one pass of the cache's writing.
    SaveNoiseFile(source, kRecords);
    // Each percent with the state of the target file as it was told.
    std::vector<std::pair<int, DM::TraceFileCondition>> told;
    const Mdf4FileImport run = ImportMdf4File(
        source, target, [&](int percent) { told.emplace_back(percent, DM::ProbeTraceFile(target).condition); });
    ASSERT_EQ(run.outcome, Mdf4FileImport::Imported);
    EXPECT_EQ(run.signals, 1u);
    EXPECT_EQ(run.samples, kRecords);
    // 100 % only for a closed file, and only once, at the end.
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE("percent " + std::to_string(told[i].first) + ", told as number " + std::to_string(i));
        EXPECT_EQ(told[i].first == 100, told[i].second == DM::TraceFileCondition::Closed);
        EXPECT_EQ(told[i].first == 100, i + 1 == told.size());
        if (i > 0) {
            EXPECT_GT(told[i].first, told[i - 1].first);
        }
    }
    // The writing counts: the last percent before the close comes once what
    // the cache held is in the file, and the reading ends about half way.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[told.size() - 2].first, 99);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const auto& t) { return t.first >= 40 && t.first <= 60; }));
}

} // namespace
