#pragma once
// A fresh block file with one data source, signals appended sample by sample,
// test plug-ins for the data types whose own plug-ins a test needs, and a
// document link that records the flag shifts it is asked for.

#include "dm/BlockManager.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"
#include "ui/CBooleanProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CPropertyGroup.h"
#include "signals/CSignal.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/ISignalDocumentLink.h"
#include "signals/PluginCreationContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// Plug-ins that read DOUBLE samples, keep a "Height" setting and find a value
// change where the middle sample differs from the first; registered for
// DOUBLE sub-ids 1 and 2. STR8 samples are formatted from their bytes; QINT
// rows are 15 to 500 pixels high, QWORD rows 60 to 80, without Height; REAL
// signals get a TestRangePlugin.
void RegisterTestPlugins();
// The "Extra" key the DOUBLE test plug-in last loaded; empty for other plug-ins.
std::string GetTestPluginExtra(CSignalTypePlugin& plugin);
// The number of entries of the nested "Lines" list the DOUBLE test plug-in
// last loaded (it saves two until it loads another count).
int GetTestPluginLines(CSignalTypePlugin& plugin);
// The byte size the STR8 test plug-in's last DrawChunk was given.
std::size_t GetTestPluginChunkSize(CSignalTypePlugin& plugin);

// The REAL test plug-in: "Min" and "Max" in a "Value Range" group, an
// "Autoformat" switch, and a record of the calls the signal makes.
class TestRangePlugin : public CSignalTypePlugin {
public:
    TestRangePlugin();

    CPropertyGroup* GetValueRangeGroup() override { return m_range; }
    CFloatProperty* GetMinProperty() override { return m_min; }
    CFloatProperty* GetMaxProperty() override { return m_max; }
    CBooleanProperty* GetAutoFormatProperty() override { return m_autoFormat; }
    bool HasValueRange() override { return true; }
    void SetDataRange(double min, double max) override { dataRanges.push_back({min, max}); }
    void UpdateStates() override { ++stateUpdates; }
    void ApplyAutoFormat(int* styleIndex, IKelvoraDocument*) override
    {
        ++autoFormats;
        *styleIndex = 7;
    }

    std::vector<std::pair<double, double>> dataRanges;
    int stateUpdates = 0;
    int autoFormats = 0;

private:
    CPropertyGroup* m_range;
    CFloatProperty* m_min;
    CFloatProperty* m_max;
    CBooleanProperty* m_autoFormat;
};

struct FlagShift {
    CSignal* signal;
    std::int64_t delta;
};

class RecordingDocumentLink : public ISignalDocumentLink {
public:
    IKelvoraDocument* GetActiveDocument() override { return nullptr; }
    void ShiftSignalFlags(CSignal& signal, std::int64_t delta) override { shifts.push_back({&signal, delta}); }

    std::vector<FlagShift> shifts;
};

class SignalTest : public ::testing::Test {
protected:
    explicit SignalTest(const std::wstring& sourceType = L"MDF4 Import");
    ~SignalTest() override;

    // sampleSize −1 makes a signal of varying sample size.
    DM::Signal* AddStored(const wchar_t* name, std::uint32_t type, std::int64_t sampleSize, bool eventStream = false);
    // Appends samples; a missing value appends a sample without value.
    static void Append(DM::Signal* signal, const std::vector<std::pair<std::int64_t, std::optional<double>>>& samples);
    static void AppendBytes(DM::Signal* signal, std::int64_t time, const std::vector<std::uint8_t>& bytes);
    std::unique_ptr<CSignal> Make(DM::Signal* stored);

    std::filesystem::path path;
    std::unique_ptr<DM::BlockManager> blocks = std::make_unique<DM::BlockManager>();
    DM::StandaloneTraceContext context{*blocks};
    std::unique_ptr<DM::Source> source;
    PluginCreationContext creation;
    RecordingDocumentLink link;

private:
    ISignalDocumentLink* m_previousLink;
};
