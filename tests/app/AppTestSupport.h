#pragma once
// Helpers of the application tests: a scratch folder per test and traces
// written through the storage API.

#include "dm/CSharedTraceFile.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/SignalRef.h"
#include "dm/Trace.h"
#include "../core/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app_test {

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchDir("app-scratch");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path Path(const std::string& name) const { return folder / name; }

    std::filesystem::path folder;
};

// One source of a written trace: its name and, per signal, the samples'
// times (4-byte integer values counting up from 0).
struct SourceSpec {
    std::wstring name;
    std::vector<std::vector<std::int64_t>> signals;
    std::wstring typeName = L"Test";
};

// Writes a closed trace with the given sources; signals are named "s<i>".
inline void WriteTrace(const std::filesystem::path& path, const std::vector<SourceSpec>& sources)
{
    DM::CSharedTraceFile file;
    ASSERT_EQ(file.Open(path, true, false), 0u);
    for (const SourceSpec& wanted : sources) {
        DM::Source* source = nullptr;
        ASSERT_EQ(file.GetTrace()->AddSource(source, wanted.name, wanted.typeName, 7), 0u);
        DM::SourceRef ref(source);
        for (size_t i = 0; i < wanted.signals.size(); ++i) {
            DM::SignalRef* signal = nullptr;
            // Data type 9: signed 32-bit integer ("DINT").
            ASSERT_EQ(ref.AddSignal(signal, L"s" + std::to_wstring(i), 9, 4, false), 0u);
            std::int32_t value = 0;
            for (std::int64_t time : wanted.signals[i]) {
                ASSERT_EQ(signal->AddSample(&value, 4, time), 0u);
                ++value;
            }
        }
    }
    ASSERT_EQ(file.Close(), 0u);
}

} // namespace app_test
