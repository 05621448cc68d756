// A termination signal (a log-out, `kill`) that comes while a message box or
// dialog is up ends the program within its close's own time: nothing waits
// for a click, a message the close would show goes to the log and to stderr,
// and the trace is left as a normal close leaves it. Also while a report's
// name of 16 MB is imported and shown.

#include "../../core/FileSizeLimit.h"
#include "../../core/LogCapture.h"
#include "DamagedTrace.h"
#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "SignalRaiser.h"
#include "ModalScript.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "exchange/TrfReportWriter.h"

#include "core/FormatString.h"
#include "core/OutsideText.h"
#include "core/TextHelpers.h"
#include "dm/TraceFileProbe.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/dialogs/CRepairDlg.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/importui/CFastImportDlg.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CommandLineHandOver.h"
#include "platform/Resources.h"

#include <QFileDialog>
#include <QMessageBox>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

using namespace app_test;

namespace {

constexpr UINT kFileOpen = 57601;
constexpr UINT kStorageErrorText = 170;
constexpr UINT kChangesNotKeptText = 175;
constexpr UINT kReplaceTextId = 369;
constexpr UINT kRepairReplaceTextId = 403;

// The program as main() runs it, with the command line's hand-over, in
// this process; each test starts one and ends it with a signal.
class TerminationUnderModalTest : public ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    }
    void TearDown() override
    {
        CKelvoraApp::SetDocumentFactory(nullptr);
        ProfileFolder::TearDown();
    }

    // Runs the program on the arguments until it ends; SIGTERM comes once
    // `ready` holds. Answers the program's exit code.
    int Run(const std::vector<std::wstring>& arguments, const SignalRaiser::Ready& ready)
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        app.m_onCommandLineDocument = [&app, this](CDocument& document, const CKelvoraCommandLineInfo& commandLine) {
            handedOver = true;
            HandOverCommandLine(app, document, commandLine);
        };
        application = &app;
        SignalRaiser raiser(app, SIGTERM, ready);
        const int code = app.Run(arguments);
        // A program whose start-up failed never ran a loop that took the
        // signal's quit request; the next program of this process must not.
        while (plat::IsQuitPending())
            (void)plat::RunMessageLoop();
        application = nullptr;
        raised = raiser.raised;
        rescued = raiser.rescued;
        return code;
    }

    CKelvoraDoc* Document() const
    {
        const auto documents = application->GetDocTemplate()->GetDocuments();
        return documents.empty() ? nullptr : dynamic_cast<CKelvoraDoc*>(documents.front());
    }
    bool ShowsItsTrace() const { return application->GetActiveChildFrame() != nullptr; }
    template <class Box>
    static Box* ModalUp()
    {
        return qobject_cast<Box*>(QApplication::activeModalWidget());
    }

    // A trace as a writer that was killed leaves it; answers its bytes.
    static blockfile_test::Bytes WriteCrashedTrace(const std::filesystem::path& path)
    {
        WriteTrace(path, {{L"a", {{10, 20}, {15, 25}}}});
        blockfile_test::Bytes bytes = blockfile_test::ReadAll(path);
        trace_test::MarkNotClosed(bytes);
        blockfile_test::WriteAll(path, bytes);
        return bytes;
    }

    // A closed trace opens as it was left: without a repair.
    static void ExpectClosedProperly(const std::filesystem::path& path)
    {
        EXPECT_EQ(DM::ProbeTraceFile(path).condition, DM::TraceFileCondition::Closed);
        DM::CSharedTraceFile file;
        EXPECT_EQ(file.Open(path, false, true), 0u);
    }

    CKelvoraApp* application = nullptr;
    bool handedOver = false;
    bool raised = false;
    bool rescued = false;
};

// The damage is found while the command line's trace opens, before the main
// loop runs: its box is up when the signal comes.
TEST_F(TerminationUnderModalTest, TheStartUpsStorageErrorBox)
{
    const std::filesystem::path trace = Path("damaged.kvtrace");
    WriteTwoSignalTrace(trace, Damage::Undecodable);
    DamageDataBlock(trace, 0, 0, Damage::Undecodable);
    bool duringStartUp = false;
    EXPECT_EQ(Run({trace.wstring()},
                  [&](CMainFrame&) {
                      QMessageBox* box = ModalUp<QMessageBox>();
                      if (box == nullptr)
                          return false;
                      duringStartUp = !handedOver;
                      return box->text().toStdWString().starts_with(plat::LoadString(kStorageErrorText));
                  }),
              0);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(duringStartUp) << "the box came while the start-up opened the trace";
    EXPECT_FALSE(rescued) << "the program waited for a click";
    // As a normal close leaves a trace with a damaged block: to be repaired.
    EXPECT_EQ(DM::ProbeTraceFile(trace).condition, DM::TraceFileCondition::NotClosed);
}

// The command line's trace was not closed: the repair is offered at once,
// and the signal cancels it; the trace stays as it was, and no copy is left.
TEST_F(TerminationUnderModalTest, TheRepairDialog)
{
    const std::filesystem::path trace = Path("crashed.kvtrace");
    const blockfile_test::Bytes bytes = WriteCrashedTrace(trace);
    // The dialog's modal loop keeps the main window disabled.
    EXPECT_EQ(Run({trace.wstring()}, [](CMainFrame& frame) { return !frame.IsWindowEnabled(); }), 1)
        << "the trace of the command line did not open";
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued) << "the program waited for a click";
    EXPECT_EQ(blockfile_test::ReadAll(trace), bytes);
    EXPECT_FALSE(std::filesystem::exists(Path("crashed_repaired.kvtrace")));
}

// The repair's target exists: the user presses Repair, and the signal comes
// while the dialog asks whether to replace it. Nobody agreed, so no repair
// starts and the file keeps its bytes.
TEST_F(TerminationUnderModalTest, TheRepairDialogsReplaceQuestion)
{
    const std::filesystem::path trace = Path("crashed.kvtrace");
    const blockfile_test::Bytes bytes = WriteCrashedTrace(trace);
    const std::filesystem::path target = Path("crashed_repaired.kvtrace");
    std::ofstream(target, std::ios::binary) << "the user's own trace";
    const blockfile_test::Bytes targetBytes = blockfile_test::ReadAll(target);
    const std::wstring question = FormatString(plat::LoadString(kRepairReplaceTextId).c_str(), target.wstring().c_str());
    const ModalScript user({{[](CGuiFontDialog* running) { return dynamic_cast<CRepairDlg*>(running) != nullptr; },
                             [](CGuiFontDialog& running) { dynamic_cast<CRepairDlg&>(running).OnRepair(); }}});
    std::chrono::steady_clock::time_point signalled;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({trace.wstring()},
                  [&](CMainFrame&) {
                      QMessageBox* box = ModalUp<QMessageBox>();
                      if (box == nullptr || box->text().toStdWString() != question)
                          return false;
                      signalled = std::chrono::steady_clock::now();
                      return true;
                  }),
              1)
        << "the trace of the command line did not open";
    const auto took = std::chrono::steady_clock::now() - signalled;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued) << "the program waited for a click";
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(said.find(WideToUtf8(question)), std::string::npos) << said;
    EXPECT_EQ(blockfile_test::ReadAll(target), targetBytes);
    EXPECT_EQ(blockfile_test::ReadAll(trace), bytes);
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".crashed_repaired"), std::string::npos)
            << "no copy is left beside the target";
}

TEST_F(TerminationUnderModalTest, TheFileDialog)
{
    const std::filesystem::path trace = Path("run.kvtrace");
    WriteTrace(trace, {{L"a", {{10, 20}, {15, 25}}}});
    bool asked = false;
    EXPECT_EQ(Run({trace.wstring()},
                  [&](CMainFrame& frame) {
                      if (ShowsItsTrace() && !std::exchange(asked, true))
                          frame.PostMessage(WM_COMMAND, kFileOpen, 0);
                      return ModalUp<QFileDialog>() != nullptr;
                  }),
              0);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued) << "the program waited for a click";
    ExpectClosedProperly(trace);
}

// A legacy converter that notes whether a conversion was started.
class NotingLegacyFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    static inline int started = 0;
    bool ConvertFile(const std::wstring&, bool) override
    {
        ++started;
        return false;
    }
};

// Runs the convert dialog of a trace of an older format in the program's
// own loop, on a document of its own, as the open path runs it.
class ConvertDialogOpener : public plat::Wnd {
public:
    ConvertDialogOpener(std::filesystem::path source, plat::Wnd& parent) : m_source(std::move(source)), m_parent(parent)
    {
        CreateMessageOnly();
    }
    ~ConvertDialogOpener() override { DestroyWindow(); }
    bool ended = false;
    bool converted = false;

protected:
    bool OnCommand(WPARAM, LPARAM) override
    {
        CImportDllInfo legacy(nullptr, nullptr,
                              [](const wchar_t* path) -> CImportFilter* { return new NotingLegacyFilter(path); });
        CKelvoraDoc document;
        document.m_bAutoDelete = false;
        CFastImportDlg dialog(m_source.wstring(), document, legacy, &m_parent);
        dialog.DoModal();
        converted = dialog.IsConverted();
        ended = true;
        return true;
    }

private:
    std::filesystem::path m_source;
    plat::Wnd& m_parent;
};

// The signal comes while the convert dialog asks whether to replace the
// file at the target: nobody agreed, so the file keeps its bytes, nothing is
// written beside it, the question goes to stderr, and the program ends
// within seconds.
TEST_F(TerminationUnderModalTest, TheConvertDialogsReplaceQuestion)
{
    const std::filesystem::path trace = Path("run.kvtrace");
    WriteTrace(trace, {{L"a", {{10, 20}, {15, 25}}}});
    const std::filesystem::path folder = Path("convert");
    std::filesystem::create_directories(folder);
    const std::filesystem::path source = folder / "old.kv2trace";
    const std::filesystem::path target = folder / "taken.kvtrace";
    std::ofstream(source, std::ios::binary) << "legacy bytes";
    std::ofstream(target, std::ios::binary) << "the user's own trace";
    const blockfile_test::Bytes sourceBytes = blockfile_test::ReadAll(source);
    const blockfile_test::Bytes targetBytes = blockfile_test::ReadAll(target);
    const std::wstring question = FormatString(plat::LoadString(kReplaceTextId).c_str(), target.wstring().c_str());
    NotingLegacyFilter::started = 0;
    std::optional<ConvertDialogOpener> opener;
    const ModalScript user({{[](CGuiFontDialog* running) { return dynamic_cast<CFastImportDlg*>(running) != nullptr; },
                             [&](CGuiFontDialog& running) {
                                 auto& dialog = dynamic_cast<CFastImportDlg&>(running);
                                 dialog.SetTargetPath(target.wstring());
                                 dialog.OnConvert();
                             }}});
    std::chrono::steady_clock::time_point signalled;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({trace.wstring()},
                  [&](CMainFrame& frame) {
                      if (!ShowsItsTrace())
                          return false;
                      if (!opener) {
                          opener.emplace(source, frame);
                          opener->PostMessage(WM_COMMAND, 1, 0);
                      }
                      QMessageBox* box = ModalUp<QMessageBox>();
                      if (box == nullptr || box->text().toStdWString() != question)
                          return false;
                      signalled = std::chrono::steady_clock::now();
                      return true;
                  }),
              0);
    const auto took = std::chrono::steady_clock::now() - signalled;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued) << "the program waited for a click";
    EXPECT_LT(took, std::chrono::seconds(10));
    ASSERT_TRUE(opener);
    EXPECT_TRUE(opener->ended);
    EXPECT_FALSE(opener->converted);
    EXPECT_EQ(NotingLegacyFilter::started, 0) << "nobody agreed to replace the file";
    EXPECT_NE(said.find(WideToUtf8(question)), std::string::npos) << said;
    EXPECT_EQ(blockfile_test::ReadAll(target), targetBytes);
    EXPECT_EQ(blockfile_test::ReadAll(source), sourceBytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    ExpectClosedProperly(trace);
}

// The disk fills up while the trace is shown: the close the signal starts
// cannot save, puts the file back as it was, and says so in the log and on
// stderr instead of in a box nobody would click.
TEST_F(TerminationUnderModalTest, TheWarningOfACloseThatCannotSave)
{
    const LogCapture log(1);
    const std::filesystem::path trace = Path("full.kvtrace");
    trace_test::WriteTrace(trace, {8, 8}, 20000);
    const auto size = std::filesystem::file_size(trace);
    std::optional<FileSizeLimit> fullDisk;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({trace.wstring()},
                  [&](CMainFrame&) {
                      CKelvoraDoc* document = ShowsItsTrace() ? Document() : nullptr;
                      if (document == nullptr)
                          return false;
                      // More than the free space the file lists could take.
                      for (int flag = 0; flag < 500; ++flag)
                          document->GetFlagList().AddFlag(L"Flag " + std::to_wstring(flag), 10 + flag);
                      fullDisk.emplace(size);
                      return true;
                  }),
              0);
    fullDisk.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued) << "the program waited for a click";
    const std::string warning =
        WideToUtf8(FormatString(plat::LoadString(kChangesNotKeptText).c_str(), trace.wstring().c_str()));
    EXPECT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_NE(log.Bytes().find(warning), std::string::npos);
    ExpectClosedProperly(trace);
}

// A report whose result name is 16 MB imports with the name cut: the window
// keeps answering (the signal comes from its timer, after a paint of the
// whole window), and the signal ends the program with the trace closed.
TEST_F(TerminationUnderModalTest, AReportWithAHugeResultName)
{
    const LogCapture log(1);
    const std::filesystem::path trace = Path("run.kvtrace");
    WriteTrace(trace, {{L"a", {{1700000000000000000, 1700000300000000000}}}});
    const std::filesystem::path report = Path("report.trf");
    const std::string result =
        R"({"name":")" + std::string(16u << 20, 'r') + R"(","children":[)" + trf_fixture::Range("ok", "1", "2") + "]}";
    const std::string metadata = trf_fixture::Metadata({{"ok", "#00FF00"}}, {result});
    ASSERT_TRUE(trf_fixture::WriteReport(report, {{}, {{"500", "11", metadata}}}));
    std::size_t longestGroupName = 0;
    EXPECT_EQ(Run({trace.wstring(), report.wstring(), L"500"},
                  [&](CMainFrame& frame) {
                      CKelvoraDoc* document = ShowsItsTrace() ? Document() : nullptr;
                      if (document == nullptr)
                          return false;
                      for (const CFlag* flag : document->GetFlagList())
                          if (flag->GetGroup() != nullptr)
                              longestGroupName = std::max(longestGroupName, flag->GetGroup()->GetName().size());
                      frame.UpdateWindow();
                      return true;
                  }),
              0);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(longestGroupName, kMaxOutsideNameLength);
    EXPECT_NE(log.Bytes().find("Report name of 16777216 bytes cut to 4096 characters"), std::string::npos);
    ExpectClosedProperly(trace);
}

} // namespace
