// The report import as the command line starts it: the request's ids reach
// the filter, the messages reach the log file and the user, and the program
// started on the sample trace and report shows the verdicts and the plot.

#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/shell/CommandLineHandOver.h"
#include "kelvora-app/shell/ImportErrorDisplay.h"
#include "kelvora-app/shell/ReportImport.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "core/LogMessage.h"
#include "core/ResourceString.h"
#include "exchange/CImportMessageLog.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"

#include "DocumentTestSupport.h"
#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "SampleTrace.h"
#include "exchange/TrfReportWriter.h"
#include "importui/ErrorDialogCloser.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include "TestPaths.h"

namespace {

using ::testing::HasSubstr;

// Reads the whole file into a string; the log checks search this text for expected lines.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test writes the program's log to Kelvora.log in its scratch folder and loads resource
// strings with plat::LoadString. TearDown puts back the previous loader and log path in reverse
// order before the profile folder is removed.
class ReportImportTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        m_previousLog = GetLogFilePath();
        SetLogFilePath(Path("Kelvora.log"));
        m_previousStrings = SetStringTableLoader(&plat::LoadString);
    }
    void TearDown() override
    {
        SetStringTableLoader(m_previousStrings);
        SetLogFilePath(m_previousLog);
        ProfileFolder::TearDown();
    }

    // Uses EXPECT_TRUE because ASSERT macros cannot return from a function that returns a value; a
    // parse failure is reported, and whatever the request holds is still returned.
    ReportImportRequest Request(std::vector<std::wstring> arguments)
    {
        ReportImportRequest request;
        EXPECT_TRUE(GetReportImportRequest(arguments, request));
        return request;
    }

private:
    std::filesystem::path m_previousLog;
    StringTableLoader m_previousStrings = nullptr;
};

TEST_F(ReportImportTest, TheRequestChoosesTheItemAndTheMessagesGoToTheLog)
{
    app_test::TestHost host;
    app_test::OpenDocument document;
    const auto trace = Path("trace.kvtrace");
    app_test::WriteTrace(trace, {{L"a", {{1700000000000000000, 1700000300000000000}}}});
    ASSERT_TRUE(document->OnOpenDocument(trace.wstring()));
    const auto report = Path("report.trf");
    const std::string metadata =
        trf_fixture::Metadata({{"ok", "#00FF00"}}, {trf_fixture::Result("r", {trf_fixture::Range("ok", "1", "2"),
                                                                             trf_fixture::Spot("odd", "3")})});
    // Report items 11 and 12 (12 under 11), and plot entity 500 under item 11 holding the
    // metadata: a verdict "ok" with a colour, and a result with an "ok" range and an "odd" spot.
    ASSERT_TRUE(trf_fixture::WriteReport(report, {{{"11", "", "", "TRACE-ANALYSIS"}, {"12", "11", "", "STEP"}},
                                                  {{"500", "11", metadata}}}));

    CImportMessageLog messages;
    // "RIID:" in any case names a report item; the id alone an entity.
    for (const wchar_t* id : {L"riid:12", L"RIID:12", L"500"})
        ASSERT_TRUE(RunReportImport(*document.document, Request({report.wstring(), id}), &messages)) << id;
    std::vector<std::wstring> names;
    for (const CFlag* flag : document->GetFlagList())
        if (!flag->IsCursor())
            names.push_back(flag->GetName());
    // Each of the three runs adds one flag named "range", and cursors are left out of the count.
    // The spot whose verdict has no colour adds none; it only gives the warning checked in the
    // log.
    EXPECT_EQ(names, std::vector<std::wstring>(3, L"range"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages.HasErrors());

    const std::string log = ReadText(Path("Kelvora.log"));
    EXPECT_THAT(log, HasSubstr("(report item 12): read"));
    EXPECT_THAT(log, HasSubstr("Report import warning 1: No color for the following verdict: odd"));

    // Only report databases are imported.
    EXPECT_FALSE(RunReportImport(*document.document, Request({Path("report.db").wstring(), L"500"}), &messages));
    // Closes the document explicitly, since no application owns it here.
    document->OnCloseDocument();
}

// One error with code 0 and one warning with code 1 must open a single error dialog, captioned
// with the report's path and listing both codes, and no message box.
TEST_F(ReportImportTest, ErrorsAreShownWithTheReportsName)
{
    app_test::MessageBoxes boxes;
    CImportMessageLog log;
    log.Add(true, 0, false, L"Failed to open report database, Error 14");
    log.Add(false, 1, false, L"No color for the following verdict: x");
    importui_test::ErrorDialogCloser closer;
    ShowImportErrors(nullptr, log, L"/data/r.trf");
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(closer.caption, L"/data/r.trf");
    EXPECT_EQ(closer.listedCodes, (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(boxes.shown.empty());
}

// The program started in-process on a trace and report arguments, handing
// its command line over as main() does; closed again at the end.
class RunningApp {
    // The application's documents are traces; set before the application exists.
    struct TraceDocuments {
        // m_documents is declared first, so the factory is set before app is constructed and
        // cleared only after app is destroyed.
        TraceDocuments() { CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); }); }
        ~TraceDocuments() { CKelvoraApp::SetDocumentFactory(nullptr); }
    } m_documents;

public:
    // m_host is declared after app, so app already exists when the host is built from it.
    explicit RunningApp(const std::vector<std::wstring>& arguments)
        : m_host(app)
    {
        // Set before InitInstance, which opens the trace from the arguments, so the report
        // arguments are handed over to that document as main() does.
        app.m_onCommandLineDocument = [this](CDocument& document, const CKelvoraCommandLineInfo& commandLine) {
            HandOverCommandLine(app, document, commandLine);
        };
        started = app.InitInstance(arguments);
    }
    ~RunningApp()
    {
        // The window is closed and the loop drained only after a successful start; ExitInstance
        // runs in either case.
        if (started) {
            app.GetMainFrame()->SendMessage(WM_CLOSE);
            plat::PumpMessages();
            plat::RunMessageLoop();
        }
        app.ExitInstance();
    }
    CKelvoraDoc* Document()
    {
        const auto& documents = app.GetDocTemplate()->GetDocuments();
        // Returns the template's first document, or null when none is open.
        return documents.empty() ? nullptr : dynamic_cast<CKelvoraDoc*>(documents.front());
    }

    CKelvoraApp app;
    bool started = false;

private:
    AppDocumentHost m_host;
};

// Starts the program on the sample trace and a report of the sample tool, as
// a person would from a test system, and saves a picture of its window.
TEST_F(ReportImportTest, TheProgramShowsTheSampleReportsVerdictsAndPlot)
{
    const std::filesystem::path tools = std::filesystem::path(kvtest::BuildDir()) / "tools";
    const auto trace = Path("sample.kvtrace");
    const auto report = Path("sample.trf");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace, "0.5"));
    // The sample report is made by a tool from the build folder, run on the trace just written; a
    // nonzero exit stops the test.
    ASSERT_EQ(std::system(("'" + (tools / "make-sample-report").string() + "' '" + trace.string() + "' '" +
                           report.string() + "' >/dev/null")
                              .c_str()),
              0);
    app_test::MessageBoxes boxes;
    RunningApp running({trace.wstring(), report.wstring(), L"RIID:4"});
    ASSERT_TRUE(running.started);
    EXPECT_TRUE(boxes.shown.empty()) << "the report reads without error";
    CKelvoraDoc* document = running.Document();
    ASSERT_NE(document, nullptr);
    {

        std::map<std::wstring, int> kinds;
        std::set<std::wstring> groups;
        for (const CFlag* flag : document->GetFlagList()) {
            // Only transient flags are counted, and each is sorted by kind as shading or flag. A
            // flag with no group adds an empty name to the groups.
            if (flag->IsTransient()) {
                ++kinds[flag->GetKind() == FlagKind::Shading ? L"shading" : L"flag"];
                groups.insert(flag->GetGroup() ? flag->GetGroup()->GetName() : L"");
            }
        }
        EXPECT_EQ(kinds[L"shading"], 7);
        EXPECT_EQ(kinds[L"flag"], 3);
        EXPECT_EQ(groups, (std::set<std::wstring>{L"Engine run", L"Limits"}));

        std::vector<std::wstring> shown;
        for (CSignal* signal : document->GetSignals())
            if (signal->IsShown())
                shown.push_back(signal->GetName());
        // The order matters: exactly these four signals are shown, in document order.
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"EngineSpeed", L"Torque", L"Gear", L"OilTemperature"}));

        auto* frame = dynamic_cast<CChildFrame*>(running.app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        auto* graph = dynamic_cast<CVisGraph*>(frame->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
        // The graph must finish its picture before the frame is grabbed, or the saved image could
        // be half drawn.
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
        plat::Bitmap picture;
        ASSERT_TRUE(running.app.GetMainFrame()->Grab(picture));
        EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("report-import.png")));
    }
}

TEST_F(ReportImportTest, AnUnreadableReportLeavesTheTraceAndSaysWhy)
{
    const auto trace = Path("trace.kvtrace");
    app_test::WriteTrace(trace, {{L"a", {{1700000000000000000, 1700000300000000000}}}});
    // A file of plain text, which the report reader must reject.
    std::ofstream(Path("broken.trf")) << "not a database, not at all; not a database, not at all";
    // A sound database whose plot entity holds no metadata.
    ASSERT_TRUE(trf_fixture::WriteReport(Path("empty-plot.trf"), {{}, {{"7", "11", ""}}}));
    const struct {
        const char* report;
        const wchar_t* error;
    } cases[] = {
        {"broken.trf", L"Failed to read table 'entity', Error 26"},
        {"empty-plot.trf", L"The plot entity '7' of the report cannot be read: its metadata is not a JSON object."},
    };
    // A fresh program runs for each case and is destroyed at the end of the iteration, so each
    // starts clean. Each must still start, show one error dialog naming the report file, and leave
    // the trace open without flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        app_test::MessageBoxes boxes;
        importui_test::ErrorDialogCloser closer;
        RunningApp running({trace.wstring(), Path(c.report).wstring(), L"7"});
        ASSERT_TRUE(running.started);
        EXPECT_TRUE(boxes.shown.empty());
        ASSERT_EQ(closer.closed, 1);
        EXPECT_THAT(closer.caption, HasSubstr(Path(c.report).filename().wstring()));
        EXPECT_THAT(closer.listedTexts, testing::Contains(c.error));
        ASSERT_NE(running.Document(), nullptr);
        EXPECT_EQ(running.Document()->GetFlagList().size(), 0u);
    }
    // The log file is not reset between the two cases, so the "not read" line may come from either
    // run.
    EXPECT_THAT(ReadText(Path("Kelvora.log")), HasSubstr("(entity 7): not read"));
}

} // namespace
