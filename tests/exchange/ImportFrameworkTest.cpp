/*
 * Tests the import and export framework. It checks how the import message log keeps one message
 * per code and orders the codes. It checks the canned and formatted messages and the default
 * behaviour of CImportFilter. It checks how CImportManager picks a legacy converter slot from a
 * filter's file-filter text, and the version data CDllInfo reads from loaded modules. It also
 * checks which command ids CDynamicMenusManager answers and when CanExport allows an export. Fake
 * loaders, filters and plugins stand in for resources and plugin modules.
 */
#include "DocumentTestSupport.h"
#include "../core/ScratchDir.h"

#include "core/ResourceString.h"
#include "exchange/CDynamicMenusManager.h"
#include "exchange/CExportManager.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "exchange/CImportManager.h"
#include "exchange/IImportDlgSettings.h"
#include "kelvora-app/document/IMenuPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace {

// Both codes have the top bit set, so as signed values they are negative and sort before every
// non-negative code.
constexpr std::int32_t kCanned = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kCannedSignal = static_cast<std::int32_t>(0x80000001u);

// This loader turns a string id into "text <id>", so a test can see which resource id a message
// used.
std::wstring CannedText(UINT id)
{
    return L"text " + std::to_wstring(id);
}

// The canned messages read their texts from the string table.
class CannedStrings {
public:
    // Installs the fake loader for the object's lifetime and puts the previous one back on
    // destruction.
    CannedStrings() : m_previous(SetStringTableLoader(&CannedText)) {}
    ~CannedStrings() { SetStringTableLoader(m_previous); }
    CannedStrings(const CannedStrings&) = delete;
    CannedStrings& operator=(const CannedStrings&) = delete;

private:
    StringTableLoader m_previous;
};

// Exposes the protected target members, so the tests can check what SetTarget stored.
class PlainFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    IDeviceManager* Devices() const { return m_targetDevices; }
    IKelvoraDocument* Document() const { return m_targetDocument; }
    IImportDlgSettings* Settings() const { return m_dlgSettings; }
};

// Holds one call to CImportMessageLog::Add: error or warning, code, whether it replaces, and text.
struct Add {
    bool isError;
    std::int32_t code;
    bool replace;
    const wchar_t* text;
};

struct LogCase {
    const char* name;
    std::vector<Add> adds;
    bool expectError;
    const wchar_t* expectText;
};

TEST(CImportMessageLog, OneMessagePerCodeUnderTheAddAndReplaceRules)
{
    const std::vector<LogCase> cases = {
        {"warning then error", {{false, 7, false, L"w"}, {true, 7, false, L"e"}}, true, L"e"},
        {"error then warning", {{true, 7, false, L"e"}, {false, 7, false, L"w"}}, true, L"e"},
        {"two warnings keep the first", {{false, 7, false, L"w1"}, {false, 7, false, L"w2"}}, false, L"w1"},
        {"two errors keep the first", {{true, 7, false, L"e1"}, {true, 7, false, L"e2"}}, true, L"e1"},
        {"replacing warning", {{false, 7, false, L"w1"}, {false, 7, true, L"w2"}}, false, L"w2"},
        {"replacing error", {{true, 7, false, L"e1"}, {true, 7, true, L"e2"}}, true, L"e2"},
        {"replacing error over warning", {{false, 7, false, L"w"}, {true, 7, true, L"e"}}, true, L"e"},
        // A replacing warning must not turn a failed run into one with warnings.
        {"replacing warning never downgrades", {{true, 7, false, L"e"}, {false, 7, true, L"w"}}, true, L"e"},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImportMessageLog log;
        for (const Add& a : c.adds)
            log.Add(a.isError, a.code, a.replace, a.text);
        // Every case uses code 7, so the log must hold exactly one entry whatever the order of the
        // adds.
        ASSERT_EQ(log.size(), 1u);
        const SImportMessage& stored = log.begin()->second;
        EXPECT_EQ(stored.isError, c.expectError);
        EXPECT_EQ(stored.text, c.expectText);
        EXPECT_EQ(log.HasErrors(), c.expectError);
        // With a single message the log reports either errors or warnings, never both.
        EXPECT_EQ(log.HasWarnings(), !c.expectError);
    }
}

TEST(CImportMessageLog, ListsCodesAsSignedNumbers)
{
    CImportMessageLog log;
    EXPECT_FALSE(log.HasMessages());
    log.Add(false, 5, false, L"five");
    log.Add(true, 0, false, L"zero");
    log.Add(false, kCannedSignal, false, L"canned");
    std::vector<std::int32_t> order;
    for (const auto& [code, message] : log)
        order.push_back(message.code);
    // Iteration follows signed code order, so the negative kCannedSignal comes before 0 and 5.
    EXPECT_EQ(order, (std::vector<std::int32_t>{kCannedSignal, 0, 5}));
    EXPECT_TRUE(log.HasMessages());
    EXPECT_TRUE(log.HasErrors());
    // One error and two warnings make both queries true at once.
    EXPECT_TRUE(log.HasWarnings());
    log.Clear();
    EXPECT_FALSE(log.HasMessages());
}

TEST(CImportFilter, CannedMessagesReplaceButNeverDowngradeAnError)
{
    CannedStrings strings;
    PlainFilter filter(nullptr);
    filter.AddSourceLimitMessage(false);
    filter.AddSignalLimitWarning();
    CImportMessageLog& log = *filter.GetMessageLog();
    ASSERT_EQ(log.size(), 2u);
    // The source-limit message sorts first because kCanned is below kCannedSignal.
    EXPECT_EQ(log.begin()->second.text, L"text 10065");
    EXPECT_FALSE(log.HasErrors());

    // The write error shares the kCanned code, so it takes over that entry rather than adding a
    // third.
    filter.AddTargetWriteError();
    EXPECT_EQ(log.begin()->second.code, kCanned);
    EXPECT_EQ(log.begin()->second.text, L"text 10064");
    EXPECT_TRUE(log.begin()->second.isError);

    // The source-limit warning after a write failure leaves the error.
    filter.AddSourceLimitMessage(false);
    EXPECT_EQ(log.begin()->second.text, L"text 10064");
    EXPECT_TRUE(log.HasErrors());
    // As an error it replaces the stored one.
    filter.AddSourceLimitMessage(true);
    EXPECT_EQ(log.begin()->second.text, L"text 10065");
    EXPECT_TRUE(log.begin()->second.isError);
    // The signal-limit warning under kCannedSignal is untouched by the changes to the kCanned
    // entry.
    EXPECT_EQ(std::next(log.begin())->second.code, kCannedSignal);
    EXPECT_EQ(std::next(log.begin())->second.text, L"text 10066");
    EXPECT_FALSE(std::next(log.begin())->second.isError);

    filter.ClearMessages();
    EXPECT_FALSE(log.HasMessages());
}

TEST(CImportFilter, AddMessageFormatsWideTextsOfAnyLength)
{
    PlainFilter filter(nullptr);
    const std::wstring longName(5000, L'x');
    // Here %s takes a wide string, and the 5000-character argument must come through whole.
    filter.AddMessage(true, 3, false, L"Channel %s in group %i", longName.c_str(), 12);
    ASSERT_EQ(filter.GetMessageLog()->size(), 1u);
    EXPECT_EQ(filter.GetMessageLog()->begin()->second.text, L"Channel " + longName + L" in group 12");
    // A null format throws and leaves the log as it was.
    EXPECT_THROW(filter.AddMessage(false, 4, false, nullptr), std::invalid_argument);
    EXPECT_EQ(filter.GetMessageLog()->size(), 1u);
}

TEST(CImportFilter, BaseBehaviourAndTarget)
{
    // Only GetTargetMode is overridden, since the test checks just that the pointer is stored.
    struct Settings : IImportDlgSettings {
        int GetTargetMode() const override { return 2; }
    } settings;
    // The leading pair of quotes and the trailing quote are stripped and the space inside the name
    // is kept; null and a bare pair of quotes both give an empty path.
    PlainFilter filter(L"\"\"/data/run 1.mf4\"");
    EXPECT_EQ(filter.GetSourcePath(), L"/data/run 1.mf4");
    EXPECT_EQ(PlainFilter(nullptr).GetSourcePath(), L"");
    EXPECT_EQ(PlainFilter(L"\"\"").GetSourcePath(), L"");
    EXPECT_EQ(filter.GetFileFilter(), L"");
    EXPECT_FALSE(filter.HasSettings());
    EXPECT_EQ(filter.ShowSettings(), 0);
    EXPECT_FALSE(filter.AcceptsFile());
    // The base filter reports success for an import but refuses to convert a file.
    EXPECT_TRUE(filter.Import());
    EXPECT_FALSE(filter.ConvertFile(L"/tmp/out.kvtrace", true));
    EXPECT_EQ(filter.Devices(), nullptr);

    filter.SetTarget(nullptr, nullptr, &settings);
    EXPECT_EQ(filter.Settings(), &settings);
    EXPECT_EQ(filter.Document(), nullptr);

    int percent = 0;
    int calls = 0;
    // Step returns true 99 times before stopping, leaving percent at 100.
    while (filter.Step(percent))
        ++calls;
    EXPECT_EQ(calls, 99);
    EXPECT_EQ(percent, 100);
}

// Filters with a given file-filter text, for the legacy-slot rule.
std::wstring g_filterText;

// Its file-filter text is read from the global, so each case sets g_filterText before the filter
// is asked.
class TextFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    std::wstring GetFileFilter() override { return g_filterText; }
};

// A factory of the kind CImportDllInfo takes; it returns a new filter that the caller owns.
CImportFilter* MakeTextFilter(const wchar_t* path)
{
    return new TextFilter(path);
}

TEST(CImportManager, LegacySlotsFollowTheEndOfTheFilterText)
{
    struct Case {
        const wchar_t* text;
        int slot; // 0 none, 1 trc, 2 kv2trace, 3 kv3trace
    };
    // The slot follows the last "*." extension in the text, compared without case. A trailing
    // *.mf4 or a bare .trc without * gives no slot, and in "*.kv3trace;*.trc" the trc wins.
    const Case cases[] = {
        {L"Old traces|*.trc", 1},
        {L"Old traces|*.TRC", 1},
        {L"Kelvora 2|*.KV2TRACE", 2},
        {L"Mixed|*.trc;*.kv2trace", 2},
        {L"Mixed|*.kv3trace;*.trc", 1},
        {L"*.kv3trace", 3},
        {L"*.trc;*.mf4", 0},
        {L".trc", 0},
        {L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        g_filterText = c.text;
        // A fresh manager per case keeps slots from earlier cases out.
        CImportManager manager;
        CImportDllInfo info(nullptr, nullptr, &MakeTextFilter);
        manager.AssignLegacySlot(&info);
        EXPECT_EQ(manager.m_trcConverter, c.slot == 1 ? &info : nullptr);
        EXPECT_EQ(manager.m_kv2traceConverter, c.slot == 2 ? &info : nullptr);
        EXPECT_EQ(manager.m_kv3traceConverter, c.slot == 3 ? &info : nullptr);
    }
}

TEST(CImportManager, DescriptorsAndManagersStartEmpty)
{
    // GetImportManager returns the same process-wide object on each call, and in this test binary
    // nothing has filled its slots or the export list.
    CImportManager& manager = GetImportManager();
    EXPECT_EQ(&manager, &GetImportManager());
    EXPECT_EQ(manager.m_trcConverter, nullptr);
    EXPECT_EQ(manager.m_kv2traceConverter, nullptr);
    EXPECT_EQ(manager.m_kv3traceConverter, nullptr);
    EXPECT_TRUE(GetExportManager().GetDlls().empty());

    g_filterText = L"Text|*.txt";
    CImportDllInfo info(nullptr, nullptr, &MakeTextFilter);
    EXPECT_EQ(info.m_kindCode, static_cast<int>(0xA513B077u));
    // CreateFilter goes through the factory, and the path comes back without its surrounding
    // quotes.
    const std::unique_ptr<CImportFilter> filter(info.CreateFilter(L"\"a.txt\""));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFileFilter(), L"Text|*.txt");
    EXPECT_EQ(filter->GetSourcePath(), L"a.txt");
    // The built-in descriptor carries the program's own version strings.
    EXPECT_EQ(info.m_internalName, L"kelvora");
    EXPECT_EQ(info.m_productName, L"Kelvora Viewer");
    // The module name is that of the test executable itself.
    EXPECT_EQ(info.m_moduleFileName, L"exchange_tests");
    EXPECT_NE(info.m_fileVersionMS, 0u);
}

const std::filesystem::path kModules = std::filesystem::path(kvtest::BuildDir()) / "tests" / "modules";

TEST(CDllInfo, ModulesWithAndWithoutVersionResource)
{
    // The two test modules differ in that only the versioned one carries a version resource;
    // RTLD_NOW resolves all symbols at load.
    void* bare = dlopen((kModules / "wrong_code.kvmod").c_str(), RTLD_NOW);
    void* versioned = dlopen((kModules / "single_import.kvmod").c_str(), RTLD_NOW);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(versioned, nullptr);
    {
        // With the bare module as both handles, every version number and string is zero or empty.
        // The file names still come from the module path, and the descriptor starts enabled.
        CDllInfo info(0x1234, reinterpret_cast<HMODULE>(bare), reinterpret_cast<HMODULE>(bare));
        EXPECT_EQ(info.m_kindCode, 0x1234);
        EXPECT_EQ(info.m_moduleFileName, L"wrong_code.kvmod");
        EXPECT_EQ(info.m_resourceFileName, L"wrong_code.kvmod");
        EXPECT_EQ(info.m_fileVersionMS, 0u);
        EXPECT_EQ(info.m_fileVersionLS, 0u);
        EXPECT_EQ(info.m_productVersionMS, 0u);
        EXPECT_EQ(info.m_productVersionLS, 0u);
        for (const std::wstring* s : {&info.m_comments, &info.m_companyName, &info.m_fileDescription,
                                      &info.m_internalName, &info.m_legalCopyright, &info.m_productName})
            EXPECT_EQ(*s, L"");
        EXPECT_TRUE(info.m_bEnabled);
    }
    {
        // Strings come from the resource module, versions from the module.
        CDllInfo info(0x1234, reinterpret_cast<HMODULE>(bare), reinterpret_cast<HMODULE>(versioned));
        EXPECT_EQ(info.m_productName, L"Einzelfilter");
        EXPECT_EQ(info.m_fileVersionMS, 0u);
        EXPECT_EQ(info.m_resourceFileName, L"single_import.kvmod");
        // Swapping the handles swaps the outcome: the version numbers appear and the product name
        // is empty.
        CDllInfo swapped(0x1234, reinterpret_cast<HMODULE>(versioned), reinterpret_cast<HMODULE>(bare));
        EXPECT_EQ(swapped.m_productName, L"");
        EXPECT_EQ(swapped.m_fileVersionMS, 0x00020003u);
        EXPECT_EQ(swapped.m_fileVersionLS, 0x00040005u);
        EXPECT_EQ(swapped.m_productVersionMS, 0x00020003u);
    }
    // The modules are unloaded in reverse order of loading, after every descriptor using the
    // handles has left its scope.
    dlclose(versioned);
    dlclose(bare);
}

class PromptPlugin : public IMenuPlugin {
public:
    bool OnCmdMsg(UINT, plat::CommandState*) override { return false; }
    int OnMenuCommand(unsigned) override { return 0; }
    // Puts the local id into the prompt, so a test can see which mapping answered.
    void GetCommandPrompt(unsigned localId, std::wstring& prompt) override
    {
        prompt = L"prompt " + std::to_wstring(localId);
    }
};

TEST(CDynamicMenusManager, AnswersOnlyOccupiedIdsOfItsRange)
{
    // Only 32910 and 33909 are expected to be accepted, so these two ids bound the manager's range
    // and their neighbours fall outside it.
    CDynamicMenusManager manager(CDynamicMenusManager::kFirstId, CDynamicMenusManager::kCount);
    PromptPlugin plugin;
    for (unsigned id : {32909u, 32910u, 33909u, 33910u}) {
        auto mapping = std::make_unique<SIdMapping>();
        // localId is the id less 32000, which gives the prompts 910 and 1909 below.
        mapping->localId = id - 32000;
        mapping->owner = &plugin;
        EXPECT_EQ(manager.SetMapping(id, std::move(mapping)), id == 32910u || id == 33909u) << id;
    }
    struct Case {
        unsigned id;
        bool answered;
        const wchar_t* prompt;
    };
    // 33000 lies within the range but has no mapping, so it goes unanswered and the text stays
    // empty.
    for (const Case& c : {Case{32909, false, L""}, Case{32910, true, L"prompt 910"}, Case{33909, true, L"prompt 1909"},
                          Case{33910, false, L""}, Case{33000, false, L""}}) {
        std::wstring text;
        EXPECT_EQ(manager.GetMessageString(c.id, text), c.answered) << c.id;
        EXPECT_EQ(text, c.prompt) << c.id;
    }
    // The process-wide manager has nothing registered.
    std::wstring text;
    // Mappings set on a local manager do not reach the one from GetDynamicMenusManager.
    for (unsigned id : {32910u, 33909u})
        EXPECT_FALSE(GetDynamicMenusManager().GetMessageString(id, text));
}

} // namespace

namespace {

// An export list that a test fills; the descriptors stay the test's.
class ListedExports : public CExportManager {
public:
    // Adds a descriptor that the test owns; m_dlls holds raw pointers.
    void List(CDllInfo* descriptor) { m_dlls.push_back(descriptor); }
    // Empties the list before the base destructor runs, so the stack descriptors are not left in
    // it.
    ~ListedExports() override { m_dlls.clear(); }
};

TEST(CExportManager, ExportNeedsAListedFilterAndADocumentRange)
{
    app_test::TestHost host;
    const auto folder = MakeScratchDir("exchange");
    // data.kvtrace gets one signal, a, so its document is not empty, while empty.kvtrace gets
    // none.
    app_test::WriteTrace(folder / "data.kvtrace", {{L"a", {{10, 20}}}});
    app_test::WriteTrace(folder / "empty.kvtrace", {});
    app_test::OpenDocument data, empty;
    ASSERT_TRUE(data->OnOpenDocument((folder / "data.kvtrace").wstring()));
    ASSERT_TRUE(empty->OnOpenDocument((folder / "empty.kvtrace").wstring()));
    ASSERT_FALSE(data->IsEmpty());
    ASSERT_TRUE(empty->IsEmpty());

    ListedExports exports;
    EXPECT_FALSE(CanExport(exports, data.document.get())) << "no export filter";
    // Listing one descriptor with no module behind it is enough for the data document.
    CDllInfo descriptor(static_cast<int>(0xA5A5E003u), nullptr, nullptr);
    exports.List(&descriptor);
    EXPECT_TRUE(CanExport(exports, data.document.get()));
    EXPECT_FALSE(CanExport(exports, empty.document.get())) << "start not before end";
    // A null document is refused even with a filter listed.
    EXPECT_FALSE(CanExport(exports, nullptr));
    data->OnCloseDocument();
    empty->OnCloseDocument();
}

} // namespace
