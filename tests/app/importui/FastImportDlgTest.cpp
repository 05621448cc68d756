#include "DocumentTestSupport.h"

#include "../../core/ScratchDir.h"
#include "../dialogs/DialogTestSupport.h"
#include "ErrorDialogCloser.h"
#include "kelvora-app/importui/CFastImportDlg.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace app_test;
using namespace importui_test;

namespace {

// A legacy converter that writes nothing itself, converts in three steps
// and logs the warning when asked to.
bool& LogsWarning()
{
    static bool warn = false;
    return warn;
}

class LegacyFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    std::wstring GetFileFilter() override { return L"Old Trace|*.kv2trace"; }
    bool Step(int& percent) override
    {
        percent += 34;
        if (percent < 100)
            return true;
        percent = 100;
        if (LogsWarning())
            AddMessage(false, 3, false, L"Some samples were left out.");
        return false;
    }
};

CImportFilter* MakeLegacy(const wchar_t* path)
{
    return new LegacyFilter(path);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DrivenConvertDlg : public CFastImportDlg {
public:
    DrivenConvertDlg(const std::wstring& source, CKelvoraDoc& document, CImportDllInfo& info)
        : CFastImportDlg(source, document, info, nullptr, [this] { return m_clock += 60; })
    {
    }
    std::function<void(DrivenConvertDlg&)> script;
    bool OnKickIdle() override
    {
        if (++m_turns == 1 && script)
            script(*this);
        if (m_turns > 10000)
            EndDialog(-2);
        return CFastImportDlg::OnKickIdle();
    }
    void Press(UINT id) { OnDialogCommand(id, 0); }

private:
    std::uint32_t m_clock = 0;
    int m_turns = 0;
};

class FastImportDlgTest : public ::testing::Test {
protected:
    // As the open path runs it: the document has not opened a trace yet.
    FastImportDlgTest() { LogsWarning() = false; }
    ~FastImportDlgTest() override { document->OnCloseDocument(); }

    dialog_test::UiStrings strings;
    TestHost host;
    MessageBoxes boxes{plat::IDNO};
    std::filesystem::path folder = MakeScratchDir("importui");
    OpenDocument document;
    CImportDllInfo legacy{nullptr, nullptr, &MakeLegacy};
};

TEST_F(FastImportDlgTest, ATargetThatIsTheSourceIsRefusedBeforeAnythingIsTouched)
{
    const auto source = folder / "old.kvtrace";
    std::ofstream(source) << "legacy bytes";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool stillOpen = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        d.Press(CFastImportDlg::IdConvert);
        stillOpen = d.IsRunning() && !d.IsConversionRunning();
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, plat::LoadString(162));
    EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog.IsConverted());
    EXPECT_EQ(ReadAll(source), "legacy bytes");
    EXPECT_FALSE(document->GetTraceFile().IsOpen());

    const std::wstring dotted = (folder / "." / "old.kvtrace").wstring();
    DrivenConvertDlg second(source.wstring(), *document.document, legacy);
    second.script = [&](DrivenConvertDlg& d) {
        d.SetTargetPath(dotted);
        d.Press(CFastImportDlg::IdConvert);
        d.EndDialog(plat::IDCANCEL);
    };
    second.DoModal();
    EXPECT_EQ(boxes.shown.size(), 2u) << "another spelling of the same path is refused as well";
    EXPECT_EQ(ReadAll(source), "legacy bytes");
}

TEST_F(FastImportDlgTest, ModeZeroWithAWarningConvertsAndKeepsTheSource)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    LogsWarning() = true;
    ErrorDialogCloser closer;
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool editEnabled = true;
    bool convertEnabled = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        d.SetTargetPath(L"");
        editEnabled = d.GetDlgItem(CFastImportDlg::IdTarget)->IsWindowEnabled();
        convertEnabled = d.GetDlgItem(CFastImportDlg::IdConvert)->IsWindowEnabled();
        d.Press(CFastImportDlg::IdConvert);
    };
    dialog.DoModal();
    EXPECT_FALSE(editEnabled);
    EXPECT_TRUE(convertEnabled) << "mode 0 needs no target text";
    EXPECT_TRUE(dialog.IsConverted());
    EXPECT_FALSE(dialog.IsConvertedDirectly());
    EXPECT_EQ(dialog.GetTargetPath(), (folder / "old.kvtrace").wstring());
    EXPECT_TRUE(std::filesystem::exists(folder / "old.kvtrace"));
    EXPECT_TRUE(document->GetTraceFile().IsOpen()) << "the document holds the new trace";
    EXPECT_EQ(ReadAll(source), "legacy bytes") << "a warning keeps the source";
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(closer.listedCodes, std::vector<std::int32_t>{3});
    EXPECT_EQ(closer.caption, L"Warnings occured during import. The imported data might be incomplete.");
}

TEST_F(FastImportDlgTest, ModeZeroWithoutMessagesDeletesTheSource)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        d.Press(CFastImportDlg::IdConvert);
    };
    dialog.DoModal();
    EXPECT_TRUE(dialog.IsConverted());
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(std::filesystem::exists(folder / "old.kvtrace"));
}

TEST_F(FastImportDlgTest, NoToReplaceKeepsTheExistingFileAndTheDialogOpen)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    const auto existing = folder / "taken.kvtrace";
    std::ofstream(existing) << "keep me";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool stillOpen = false;
    bool emptyRefused = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetTargetPath(L"");
        emptyRefused = !d.GetDlgItem(CFastImportDlg::IdConvert)->IsWindowEnabled();
        d.SetTargetPath(existing.wstring());
        d.Press(CFastImportDlg::IdConvert);
        stillOpen = d.IsRunning() && !d.IsConversionRunning();
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    EXPECT_TRUE(emptyRefused) << "mode 1 needs a target";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].type, plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
    EXPECT_NE(boxes.shown[0].text.find(existing.wstring()), std::wstring::npos);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ReadAll(existing), "keep me");
    EXPECT_FALSE(dialog.IsConverted());
    EXPECT_FALSE(document->GetTraceFile().IsOpen()) << "nothing was started";
}

} // namespace
