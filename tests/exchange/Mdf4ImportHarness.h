#pragma once
// Runs the MDF4 import filter into a bare document on a new trace, as the
// import dialog and kvimport do, and reads back what was stored: per signal
// its time stamps and values (none for a sample without value), with the
// filter's messages.

#include "Mdf4Writer.h"
#include "../dm/TraceTestSupport.h"

#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "exchange/IImportDlgSettings.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/CKelvoraDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace mdf4_test {

// Texts "text <id>", so that tests see which string a message used.
inline std::wstring CannedString(UINT id)
{
    return L"text " + std::to_wstring(id);
}

struct StoredSample {
    std::int64_t time;
    std::optional<double> value;
    bool operator==(const StoredSample&) const = default;
};

struct StoredSignal {
    std::wstring source;
    std::wstring symbol;
    std::vector<StoredSample> samples;
};

// Sample bytes of a stored signal type as a number.
inline double ValueOfSample(std::uint32_t type, const std::uint8_t* p)
{
    auto load = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return static_cast<double>(v);
    };
    switch (type) {
    case 0:
    case 1:
        return load(std::uint8_t{});
    case 3:
        return load(std::uint16_t{});
    case 5:
        return load(std::uint32_t{});
    case 7:
        return load(std::int16_t{});
    case 9:
        return load(std::int32_t{});
    case 10:
        return load(float{});
    case 14:
        return load(std::uint64_t{});
    case 15:
        return load(std::int64_t{});
    case 16:
        return load(std::int8_t{});
    default:
        return load(double{});
    }
}

inline std::vector<StoredSample> ReadStored(DM::Signal* signal)
{
    // Stamps are as stored: bit 62 marks a sample without value.
    constexpr std::int64_t kNoValue = std::int64_t{1} << 62;
    std::vector<StoredSample> out;
    for (const trace_test::Sample& sample : trace_test::ReadSamples(signal)) {
        StoredSample stored{sample.stamp & ~kNoValue, std::nullopt};
        if (!(sample.stamp & kNoValue))
            stored.value = ValueOfSample(signal->GetType(), sample.bytes.data());
        out.push_back(stored);
    }
    return out;
}

struct ModeSettings : IImportDlgSettings {
    explicit ModeSettings(int mode) : mode(mode) {}
    int GetTargetMode() const override { return mode; }
    int mode;
};

struct ImportOutcome {
    bool started = false;
    bool finishedInTime = false;
    std::map<std::int32_t, SImportMessage> messages;
    // By signal name.
    std::map<std::wstring, StoredSignal> signals;
    std::vector<std::wstring> sourceNames;
    bool HasMessage(std::int32_t code, const wchar_t* text) const
    {
        const auto found = messages.find(code);
        return found != messages.end() && found->second.text == text;
    }
};

// A new trace file with a bare document on it; removed afterwards.
class ImportTarget {
    // A parameterised case's name holds a slash.
    static std::string FileNamePart(std::string name)
    {
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

public:
    ImportTarget()
        : m_loader(SetStringTableLoader(&CannedString)),
          m_path(kvtest::ScratchDir()
                 / ("kv_mdf4_target_" + FileNamePart(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    + ".kvtrace"))
    {
        std::filesystem::remove(m_path);
        DM::Trace trace;
        EXPECT_EQ(trace.Open(m_path, true, false), 0u);
        EXPECT_EQ(trace.Close(), 0u);
        m_document = new CKelvoraDoc;
        EXPECT_TRUE(m_document->OnOpenDocument(m_path.wstring()));
        m_document->SetPathName(m_path.wstring(), false);
    }
    ~ImportTarget()
    {
        m_document->SetDeleteOnClose(true);
        m_document->OnCloseDocument();
        std::filesystem::remove(m_path);
        SetStringTableLoader(m_loader);
    }
    ImportTarget(const ImportTarget&) = delete;
    ImportTarget& operator=(const ImportTarget&) = delete;

    CKelvoraDoc& Document() { return *m_document; }

    // Import (every channel unless the filter was given a choice), steps
    // until done or the time limit, finish; then what the trace holds. The
    // limit counts the process's processor time: on a loaded machine a sound
    // import waits for a processor, while one that never ends keeps spinning.
    ImportOutcome Run(CMdfImportFilter& filter, int mode = 1, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        ModeSettings settings(mode);
        filter.SetTarget(&m_document->GetDeviceManager(), m_document, &settings);
        ImportOutcome outcome;
        outcome.started = filter.Import();
        const std::clock_t deadline = std::clock() + static_cast<std::clock_t>(limit.count()) * CLOCKS_PER_SEC;
        outcome.finishedInTime = true;
        if (outcome.started) {
            int percent = 0;
            while (filter.Step(percent)) {
                EXPECT_GE(percent, 0);
                EXPECT_LE(percent, 100);
                if (std::clock() > deadline) {
                    outcome.finishedInTime = false;
                    break;
                }
            }
        }
        filter.Finish(!outcome.finishedInTime);
        for (const auto& [code, message] : *filter.GetMessageLog())
            outcome.messages.emplace(code, message);
        for (CDevice* device : m_document->GetDeviceManager().GetDevices()) {
            DM::Source* source = device->GetSource();
            outcome.sourceNames.push_back(source->GetName());
            for (std::uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot) {
                if (DM::Signal* signal = source->GetSignal(slot))
                    outcome.signals[signal->GetName()] = {source->GetName(), signal->GetSymbol(), ReadStored(signal)};
            }
        }
        return outcome;
    }

    ImportOutcome Import(const std::filesystem::path& file, int mode = 1)
    {
        CMdfImportFilter filter(file.wstring().c_str());
        return Run(filter, mode);
    }

private:
    StringTableLoader m_loader;
    std::filesystem::path m_path;
    CKelvoraDoc* m_document = nullptr;
};

} // namespace mdf4_test
