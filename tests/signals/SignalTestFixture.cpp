/*
 * Provides the plug-ins and the fixture that the signal tests share. TestRecord describes six test
 * plug-ins (DOUBLE under two sub-ids, STR8, QINT, QWORD and REAL), and RegisterTestPlugins hands
 * them to the plug-in manager through one static container. Each SignalTest opens its own scratch
 * trace file, creates a Bus source on it and installs link as the document link; teardown restores
 * the previous link and deletes the file. AddStored, Append and AppendBytes fill stored signals,
 * Make wraps one in a CSignal, and the GetTestPlugin helpers read what a test plug-in recorded.
 */
#include "SignalTestFixture.h"

#include "core/CXmlArchive.h"
#include "core/TextHelpers.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyGroup.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"

#include <algorithm>
#include <cstring>
#include "TestPaths.h"

namespace {

// A DOUBLE plug-in with a Height property (50, limits 15 to 500) that reads 8-byte doubles. It
// records what its settings load found, so tests can read that back.
class TestDoublePlugin : public CSignalTypePlugin {
public:
    TestDoublePlugin()
    {
        auto* group = new CPropertyGroup(L"Display");
        group->AddProperty(m_height);
        m_propertyTree.AddGroup(group);
    }

    CIntProperty* GetHeightProperty() override { return m_height; }
    std::int32_t GetMinHeight() override { return 15; }
    std::int32_t GetMaxHeight() override { return 500; }
    double GetValue(const void* data, int index) override { return Read(data, index); }
    double GetRawValue(const void* data, int index) override { return Read(data, index); }
    bool HasValueRange() override { return true; }
    void FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t*,
                     const std::uint32_t*) override
    {
        out = std::to_wstring(static_cast<long long>(Read(data, index)));
    }
    void SaveSettings(CXmlArchive& writer) override
    {
        writer.AddElementInt64("Height", m_height->GetValue());
        // A nested list, as list properties write theirs.
        writer.BeginElement("Lines", true);
        // Writes lines values, 0, 0.5, 1, ..., so a later load can count them.
        for (int i = 0; i < lines; ++i)
            writer.AddElementDouble("value", 0.5 * i);
        writer.EndElement(true);
    }
    void LoadSettings(CXmlArchive& reader) override
    {
        std::int64_t value = 0;
        // Each element is optional; a missing Height leaves the property as it was.
        if (reader.FindElement("Height", false, false) && reader.GetInt64(value))
            m_height->SetValue(value);
        std::string extra;
        // Any text in an Extra element is kept for GetTestPluginExtra.
        if (reader.FindElement("Extra", false, false) && reader.GetText(extra))
            extraSeen = extra;
        // The count is reset only when a Lines list is present, and then set to the number of
        // value elements in it.
        if (reader.FindElement("Lines", false, false)) {
            CXmlArchive list = reader.GetElementArchive(true);
            lines = 0;
            for (bool found = list.FindElement("value", false, false); found;
                 found = list.FindElement("value", true, false))
                ++lines;
        }
    }
    // Reports a change at the second point's time whenever the two values differ. Equal values
    // find nothing.
    bool FindValueChange(double v0, std::int64_t, double v1, std::int64_t t1, double, std::int64_t,
                         std::int64_t* featureTime) override
    {
        if (v0 == v1)
            return false;
        *featureTime = t1;
        return true;
    }

    std::string extraSeen;
    // Written by SaveSettings and set by LoadSettings; it stays 2 until a load finds a Lines list.
    int lines = 2;

private:
    static double Read(const void* data, int index)
    {
        double value = 0.0;
        // memcpy reads the sample at byte offset 8 * index without needing the buffer aligned for
        // double.
        std::memcpy(&value, static_cast<const std::uint8_t*>(data) + 8 * index, 8);
        return value;
    }

    CIntProperty* m_height = new CIntProperty(L"Height", L"", 50, false);
};

// A STR8 plug-in that keeps the data size of the last chunk it was asked to draw. It formats
// values from per-sample offsets and lengths.
class TestStringPlugin : public CSignalTypePlugin {
public:
    int DrawChunk(plat::DC&, void*, int, const void*, std::size_t dataSize, const std::int64_t*, int) override
    {
        chunkSize = dataSize;
        return DrawFinished;
    }
    void FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t* lengths,
                     const std::uint32_t* offsets) override
    {
        // Sample index starts offsets[index] bytes in and runs lengths[index] bytes, read as
        // UTF-8.
        const char* bytes = static_cast<const char*>(data) + offsets[index];
        out = Utf8ToWide(std::string(bytes, lengths[index]));
    }

    std::size_t chunkSize = 0;
};

// A plug-in that only sets row height limits; it is used for QINT (15 to 500) and QWORD (60 to
// 80).
template <std::int32_t Min, std::int32_t Max>
class LimitedPlugin : public CSignalTypePlugin {
public:
    std::int32_t GetMinHeight() override { return Min; }
    std::int32_t GetMaxHeight() override { return Max; }
};

// A factory with the signature CPluginInfo takes. Each call makes a new plug-in.
template <class Plugin>
CSignalTypePlugin* Make(const PluginCreationContext*)
{
    return new Plugin;
}

CPluginInfo* TestRecord(int index, CPluginDllInfo* container)
{
    // Records 0 to 5 match the count of six given to the container. Any other index gives null.
    switch (index) {
    case 0:
        return new CPluginInfo(container, L"Test", L"DOUBLE", 1, SDT_DOUBLE, &Make<TestDoublePlugin>);
    case 1:
        // The same plug-in under a second sub-id, so tests can choose DOUBLE sub-ids 1 and 2.
        return new CPluginInfo(container, L"Test", L"DOUBLE", 2, SDT_DOUBLE, &Make<TestDoublePlugin>);
    case 2:
        return new CPluginInfo(container, L"Test", L"STR8", 1, SDT_STR8, &Make<TestStringPlugin>);
    case 3:
        return new CPluginInfo(container, L"Test", L"QINT", 1, SDT_QINT, &Make<LimitedPlugin<15, 500>>);
    case 4:
        return new CPluginInfo(container, L"Test", L"QWORD", 1, SDT_QWORD, &Make<LimitedPlugin<60, 80>>);
    case 5:
        return new CPluginInfo(container, L"Test", L"REAL", 1, SDT_REAL, &Make<TestRangePlugin>);
    default:
        return nullptr;
    }
}

} // namespace

// Min 0 and Max 10 make the default range. Display, with Autoformat off, is added before Value
// Range.
TestRangePlugin::TestRangePlugin()
    : m_range(new CPropertyGroup(L"Value Range")), m_min(new CFloatProperty(L"Min", L"", 0.0, false)),
      m_max(new CFloatProperty(L"Max", L"", 10.0, false)), m_autoFormat(new CBooleanProperty(L"Autoformat", L"", false, false))
{
    m_range->AddProperty(m_min);
    m_range->AddProperty(m_max);
    auto* display = new CPropertyGroup(L"Display");
    display->AddProperty(m_autoFormat);
    m_propertyTree.AddGroup(display);
    m_propertyTree.AddGroup(m_range);
}

// Each getter answers only for its own plug-in type. Otherwise it returns an empty string, -1 or
// 0.
std::string GetTestPluginExtra(CSignalTypePlugin& plugin)
{
    const auto* test = dynamic_cast<TestDoublePlugin*>(&plugin);
    return test ? test->extraSeen : std::string();
}

int GetTestPluginLines(CSignalTypePlugin& plugin)
{
    const auto* test = dynamic_cast<TestDoublePlugin*>(&plugin);
    return test ? test->lines : -1;
}

std::size_t GetTestPluginChunkSize(CSignalTypePlugin& plugin)
{
    const auto* test = dynamic_cast<TestStringPlugin*>(&plugin);
    return test ? test->chunkSize : 0;
}

void RegisterTestPlugins()
{
    // Static so the manager can keep the pointer for the whole run. It is registered from every
    // fixture constructor.
    static CPluginDllInfo container(nullptr, nullptr, 6, &TestRecord);
    GetPluginManager().RegisterContainer(&container);
}

SignalTest::SignalTest(const std::wstring& sourceType)
{
    RegisterTestPlugins();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The file name is built from the suite and test names, so each test gets its own file.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised test names contain '/', which cannot be part of a file name.
    std::replace(name.begin(), name.end(), '/', '_'); // parameterised names
    path = kvtest::ScratchDir() / ("kv_signal_" + name + ".kvtrace");
    // A non-zero code fails the test without stopping setup.
    EXPECT_EQ(blocks->Open(path, true, false), 0u);
    source = std::make_unique<DM::Source>(L"Bus", sourceType, 1, &context, 0);
    // The previous link is kept so the destructor can restore it.
    m_previousLink = SetSignalDocumentLink(&link);
}

SignalTest::~SignalTest()
{
    SetSignalDocumentLink(m_previousLink);
    // The source is released before the block store is closed, the reverse of setup.
    source.reset();
    (void)blocks->Close(); // teardown: the tests check their own codes
    std::filesystem::remove(path);
    // Restores DataBlockTarget to 1048576 in case a test changed it.
    DM::DataBlockTarget = 1048576;
}

DM::Signal* SignalTest::AddStored(const wchar_t* name, std::uint32_t type, std::int64_t sampleSize, bool eventStream)
{
    DM::Signal* signal = nullptr;
    // On a non-zero code the test fails. The function returns whatever AddSignal left in signal,
    // which is null if AddSignal set nothing.
    EXPECT_EQ(source->AddSignal(signal, name, type, sampleSize, eventStream), 0u);
    return signal;
}

// Each pair is a time and an optional value. An empty value stores a sample with a null data
// pointer.
void SignalTest::Append(DM::Signal* signal, const std::vector<std::pair<std::int64_t, std::optional<double>>>& samples)
{
    const std::uint32_t size = signal->GetSampleSize();
    for (const auto& [time, value] : samples) {
        std::uint8_t bytes[8] = {};
        if (value) {
            // An 8-byte sample takes the double's bytes. Any other size gets the value converted
            // into the first byte (3.0 becomes 3), with the rest zero.
            if (size == 8)
                std::memcpy(bytes, &*value, 8);
            else
                bytes[0] = static_cast<std::uint8_t>(*value);
        }
        // A failing ASSERT returns only from Append, so the calling test continues.
        ASSERT_EQ(signal->AddSample(value ? bytes : nullptr, size, time), 0u);
    }
}

// Stores the bytes as given, with the size taken from the vector. Tests can therefore write sizes
// a type does not expect.
void SignalTest::AppendBytes(DM::Signal* signal, std::int64_t time, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_EQ(signal->AddSample(bytes.data(), static_cast<std::uint32_t>(bytes.size()), time), 0u);
}

std::unique_ptr<CSignal> SignalTest::Make(DM::Signal* stored)
{
    // Built on the fixture's creation context, with null as the second argument.
    return std::make_unique<CSignal>(stored, nullptr, &creation);
}
