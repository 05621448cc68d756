/*
 * Drives the bus logging page of the MDF4 import option dialog against a local XML-RPC test
 * server. The fixture writes a one-channel MDF4 file, builds an import filter on a client of that
 * server and installs RunWithBusLogging as the option dialog runner. Each test stores its checks
 * in Body(); ShowSettings then opens the dialog, which runs that body once its pages show and
 * presses OK unless the body closed the dialog. Holding kServerLock makes the page treat the
 * server program as running. Configure rewrites the server's canned answers between steps, and the
 * recorded requests show what the page asked.
 */
#include "../../core/ScratchDir.h"
#include "../../exchange/BusTreeFixture.h"
#include "../../exchange/Mdf4Fixture.h"
#include "../../exchange/Mdf4ImportHarness.h"
#include "../../exchange/XmlRpcTestServer.h"
#include "../dialogs/DialogTestSupport.h"
#include "DrivenOptionDlg.h"

#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "exchange/CXmlRpcClient.h"
#include "kelvora-app/importui/BusLoggingImages.h"
#include "ui/CParamCellButton.h"
#include "ui/CParamEditBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/NamedLock.h"
#include "platform/WinMessages.h"

#include <cstdlib>
#include "TestPaths.h"

using namespace mdf4_test;
using namespace std::chrono_literals;

namespace {

// Named lock the page checks to decide whether the server program runs. Tests hold it through
// HoldServerLock for running and release it otherwise; with it released, the page sends no
// requests.
const wchar_t* const kServerLock = L"Global\\VARDELIX Hauptprogramm";

// The body of the dialog run under way: it sees the dialog once its pages
// show; OK follows unless the body closed the dialog.
std::function<void(DrivenOptionDlg&, CBusLoggingPage&)>& Body()
{
    // One shared body for the whole process. The fixture destructor resets it to empty, so a later
    // dialog never calls a lambda that captured a finished test's locals.
    static std::function<void(DrivenOptionDlg&, CBusLoggingPage&)> body;
    return body;
}

int RunWithBusLogging(CMdfImportFilter& filter, DM::SourceRef* target)
{
    bool done = false;
    // The callback may fire many times. The done flag and the ArePagesShown check make the body
    // run once, and only after the pages exist.
    DrivenOptionDlg dialog(filter, target, true, [&done](DrivenOptionDlg& d, int) {
        if (done || !d.ArePagesShown())
            return;
        done = true;
        Body()(d, d.GetBusLoggingPage());
        // A body that pressed Cancel has already ended the run, so OK is pressed only while the
        // dialog still runs. ShowSettings returns whichever button ended it.
        if (d.IsRunning())
            d.Press(plat::IDOK);
    });
    return dialog.DoModal();
}

// Key, device name and check of every row, as "key|device|x" (x: checked).
std::vector<std::wstring> Rows(CBusLoggingPage& page)
{
    std::vector<std::wstring> rows;
    CParamListCtrl& list = page.GetList();
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(list.GetItemText(row, 0) + L"|" + list.GetItemText(row, 1) + (list.GetCheck(row) ? L"|x" : L"|"));
    return rows;
}

std::vector<std::wstring> Tabs(COptionDlg& dialog)
{
    std::vector<std::wstring> tabs;
    CSheetTabCtrl* control = dialog.GetSheet().GetTabControl();
    for (int i = 0; i < control->GetItemCount(); ++i)
        tabs.push_back(control->GetItemText(i, COptionDlg::TabTextBuffer));
    return tabs;
}

void Press(CBusLoggingPage& page, UINT id)
{
    // Sends the command a click on the button with this id would send: the id in wParam and no
    // control handle.
    page.SendMessage(WM_COMMAND, id, 0);
}

// A server holding the bus keys BusA, BusB, BusC and offering the device
// names "CAN 1" and "Lin-B"; a document and an MDF4 file of one channel
// to import; lock files of this test case only (CTest runs cases side by
// side).
class BusLoggingPageTest : public ::testing::Test {
protected:
    BusLoggingPageTest() : m_previousRunner(SetMdf4OptionDialogRunner(&RunWithBusLogging))
    {
        // Remembers any outer XDG_RUNTIME_DIR and points the variable at this case's scratch
        // directory, which keeps the lock files apart from other cases running side by side. The
        // destructor puts the old value back, or unsets the variable if there was none.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_previousRuntime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
        // Writes the MDF4 file the filter opens; its path is what GetInitialFormatDetails later
        // receives.
        Mdf4Writer w;
        const std::uint64_t cn = AddCnChain(w, {Master(), {"V", 0, 0, 0, 0, 8, 8}});
        ChainDataGroups(w, {AddDg(w, AddCg(w, {0, 2, 9}, cn), w.AddDT(Record().F64(0).U8(1).bytes))});
        w.Save(mdf);
        // The filter talks to the test server through client, so every call the page makes is
        // recorded by server.
        filter = std::make_unique<CMdfImportFilter>(mdf.wstring().c_str(), &client);
        // Each test starts from the default answers and calls Configure again to change them.
        Configure("");
    }
    ~BusLoggingPageTest() override
    {
        // Undoes the constructor's changes: the runner, the body, then the environment variable.
        SetMdf4OptionDialogRunner(m_previousRunner);
        Body() = nullptr;
        if (m_previousRuntime)
            setenv("XDG_RUNTIME_DIR", m_previousRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // The default answers with more entries of "answers" and other keys.
    void Configure(const std::string& answers, const std::string& more = "")
    {
        // Entries in answers go inside the answers object after the defaults, so they must not
        // start with a comma. more goes after that object and must start with one, as the
        // namespaces string does. A repeated key such as GetAllBusKeys follows the default, and
        // the tests expect the later value to be served.
        server.SetConfig(R"({"answers": {"GetInitialFormatDetails": {"value": "Lin-B=2##CAN 1=1"},
            "GetAllBusKeys": {"value": ["BusA", "BusB", "BusC"]})" +
                         (answers.empty() ? "" : ", " + answers) + "}" + more + "}");
    }
    // ASSERT_TRUE inside a void helper returns only from this helper; the calling test carries on,
    // marked as failed.
    void HoldServerLock() { ASSERT_TRUE(serverLock.Acquire(kServerLock)); }
    std::vector<std::string> Methods() const
    {
        std::vector<std::string> methods;
        // Method names of every recorded request, in arrival order.
        for (const RecordedRequest& request : server.Requests())
            methods.push_back(request.method);
        return methods;
    }

    ImportTarget target;
    dialog_test::UiStrings strings;
    // Members start in declaration order: scratch comes before mdf, which is built from it, and
    // server comes before client, which connects to server.Port().
    std::filesystem::path scratch = MakeScratchDir("importui");
    std::filesystem::path mdf = scratch / "bus.mf4";
    XmlRpcTestServer server;
    CXmlRpcClient client{"Kelvora", "127.0.0.1", server.Port(), 1, {30s, 30s}};
    std::unique_ptr<CMdfImportFilter> filter;
    plat::NamedLock serverLock;

private:
    Mdf4OptionDialogRunner m_previousRunner;
    std::optional<std::string> m_previousRuntime;
};

TEST_F(BusLoggingPageTest, StatusLinesFollowTheServerAndItsConfiguration)
{
    ModeSettings mode(1);
    // Gives the filter a document whose attachment list the cases below rewrite.
    filter->SetTarget(&target.Document().GetDeviceManager(), &target.Document(), &mode);
    const std::string otherFile = R"("CurrentTestConfiguration.GetFilename": {"value": "C:\\Tests\\Bench.tcf"})";
    const struct {
        bool running;
        std::string answers;
        std::vector<std::wstring> attachments;
        const wchar_t* serverText;
        const wchar_t* configText;
        int configIcon;
    } cases[] = {
        {false, "", {}, L"VARDELIX is not running.", L"No test configuration is activated.", BusStatusBad},
        {true, R"("IsConfigStarted": {"value": false})", {}, L"VARDELIX is running.",
         L"No test configuration is activated.", BusStatusBad},
        {true, R"("IsConfigStarted": {"fault": "down"})", {}, L"VARDELIX is running.",
         L"No test configuration is activated.", BusStatusBad},
        {true, "", {L"/data/notes.txt"}, L"VARDELIX is running.", L"A test configuration is activated.",
         BusStatusGood},
        {true, otherFile, {L"/data/notes.txt", L"c:/tests/BENCH.TCF", L"/data/second.tcf"}, L"VARDELIX is running.",
         L"The original test configuration is activated.", BusStatusGood},
        {true, otherFile, {L"c:/tests/other.tcf"}, L"VARDELIX is running.",
         L"Another test configuration is activated.", BusStatusBad},
    };
    // Each case sets the lock, the answers and the document's attachments, then calls UpdateStatus
    // once. IsConfigStarted answered false or with a fault both count as no activated
    // configuration, while the default answers give an activated one. Once the server names its
    // configuration file, a matching attachment decides between the original and another; the
    // uppercase, forward-slash case shows the match ignores case and slash direction.
    Body() = [&](DrivenOptionDlg&, CBusLoggingPage& page) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.configText);
            if (c.running)
                HoldServerLock();
            else
                serverLock.Release();
            Configure(c.answers);
            // Cleared each time, so the attachments of an earlier case cannot decide a later one.
            target.Document().GetAttachments().clear();
            for (const std::wstring& path : c.attachments)
                target.Document().GetAttachments().push_back({path, L"", 0});
            // Taken before UpdateStatus, so the not-running case can prove the page asked nothing.
            const std::size_t callsBefore = server.Requests().size();
            page.UpdateStatus();
            EXPECT_EQ(page.GetDlgItem(CBusLoggingPage::IdServerText)->GetWindowText(), c.serverText);
            EXPECT_EQ(page.GetDlgItem(CBusLoggingPage::IdConfigText)->GetWindowText(), c.configText);
            auto* serverIcon = dynamic_cast<CStaticIcon*>(page.GetDlgItem(CBusLoggingPage::IdServerIcon));
            auto* configIcon = dynamic_cast<CStaticIcon*>(page.GetDlgItem(CBusLoggingPage::IdConfigIcon));
            ASSERT_TRUE(serverIcon && configIcon);
            EXPECT_EQ(serverIcon->GetIconIndex(), c.running ? BusStatusGood : BusStatusBad);
            EXPECT_EQ(configIcon->GetIconIndex(), c.configIcon);
            // Start is offered only while the server is not running, and Load only while it runs.
            EXPECT_EQ(page.GetDlgItem(CBusLoggingPage::IdStart)->IsWindowEnabled(), !c.running);
            EXPECT_EQ(page.GetDlgItem(CBusLoggingPage::IdLoad)->IsWindowEnabled(), c.running);
            // Not running: the server is not asked at all.
            if (!c.running) {
                EXPECT_EQ(server.Requests().size(), callsBefore);
            }
        }
    };
    EXPECT_EQ(filter->ShowSettings(), plat::IDOK);
}

TEST_F(BusLoggingPageTest, RowsTakeTheServersBusesAndTheNearestDeviceNames)
{
    HoldServerLock();
    // Stored mapping of bus key to device name, as the attachment carries it. The expected rows
    // show each stored name replaced by the nearest server device name, can1 by CAN 1 and LNI-B by
    // Lin-B, while BusB, which is not in it, stays empty.
    DM::TraceAttachment attachment{L"/records/bus.mf4", L"BusA=can1##BusC=LNI-B", 0};
    filter->SetAttachment(&attachment);
    Body() = [&](DrivenOptionDlg& d, CBusLoggingPage& page) {
        // Opened without stored buses, the page asked the server.
        EXPECT_EQ(Rows(page), (std::vector<std::wstring>{L"BusA|CAN 1|", L"BusB||", L"BusC|Lin-B|"}));
        EXPECT_EQ(page.GetDropDown().GetChoices(), (std::vector<std::wstring>{L"CAN 1", L"Lin-B"}));
        const auto requests = server.Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "GetInitialFormatDetails");
        // The first call names the MDF4 file being imported.
        EXPECT_NE(requests[0].body.find("<string>" + mdf.string() + "</string>"), std::string::npos);
        EXPECT_EQ(requests[1].method, "GetAllBusKeys");
        // Shows the bus logging page with a checked row for the picture below; the check is taken
        // back afterwards, so later steps start unchecked.
        d.GetSheet().SetActivePage(1);
        page.GetList().SetCheck(2, true);
        plat::Bitmap picture(1, 1);
        // The picture is saved only when the window tree could be printed.
        if (PrintWindowTree(d, picture))
            picture.SaveAsPng(kvtest::PicturePath("bus_logging_page.png"));
        page.GetList().SetCheck(2, false);

        // Names the user gave are kept for buses still there, made the nearest choice.
        page.GetList().SetItemText(1, 1, L"lin b");
        page.GetList().SetItemText(0, 1, L"");
        // Keys now come in another order, with BusC gone and BusD new. Rows follow the server's
        // order: BusB's typed name becomes Lin-B, BusA gets CAN 1 again and BusD starts empty.
        Configure(R"("GetAllBusKeys": {"value": ["BusB", "BusA", "BusD"]})");
        EXPECT_TRUE(page.Refresh());
        EXPECT_EQ(Rows(page), (std::vector<std::wstring>{L"BusB|Lin-B|", L"BusA|CAN 1|", L"BusD||"}));

        // A failed call leaves no rows; a server that is gone leaves them as they are.
        Configure(R"("GetAllBusKeys": {"fault": "no configuration"})");
        // Refresh still returns true here; only a server that is not running makes it return false
        // below.
        EXPECT_TRUE(page.Refresh());
        EXPECT_TRUE(Rows(page).empty());
        // The default answers bring back three rows before the lock is dropped, so the last check
        // can see them kept.
        Configure("");
        ASSERT_TRUE(page.Refresh());
        serverLock.Release();
        const std::size_t callsBefore = server.Requests().size();
        EXPECT_FALSE(page.Refresh());
        EXPECT_EQ(Rows(page).size(), 3u);
        EXPECT_EQ(server.Requests().size(), callsBefore);
    };
    EXPECT_EQ(filter->ShowSettings(), plat::IDOK);
}

TEST_F(BusLoggingPageTest, OnlyTheDeviceNameIsEditedAndBecomesTheNearestChoice)
{
    HoldServerLock();
    Body() = [&](DrivenOptionDlg& d, CBusLoggingPage& page) {
        d.GetSheet().SetActivePage(1);
        CParamListCtrl& list = page.GetList();
        // Column 0 holds the bus key; only column 1 may open an editor.
        list.BeginEdit(0, 0);
        EXPECT_FALSE(list.IsEditing()) << "the bus key is not editable";
        list.BeginEdit(0, 1);
        ASSERT_TRUE(list.IsEditing());
        // Typed: the nearest choice, ignoring case.
        for (wchar_t c : std::wstring(L"lin b"))
            list.GetEditBox()->SendMessage(WM_CHAR, c, 0);
        EXPECT_EQ(list.GetEditBox()->GetEditText(), L"lin b");
        // The edit box keeps the raw text while typing; only EndEdit(true) swaps in the choice.
        list.EndEdit(true);
        EXPECT_EQ(list.GetItemText(0, 1), L"Lin-B");

        // The cell button opens the choices on the one nearest the cell.
        list.SetItemText(1, 1, L"can");
        list.BeginEdit(1, 1);
        ASSERT_TRUE(list.GetCellButton());
        // The command carries CParamCellButton::Id, as a click on the cell button would. With
        // "can" in the cell, the list opens on index 0, which is CAN 1 in the default choices.
        list.SendMessage(WM_COMMAND, CParamCellButton::Id, 0);
        EXPECT_TRUE(page.GetDropDown().IsOpen());
        EXPECT_EQ(page.GetDropDown().GetCurSel(), 0);
        page.GetDropDown().Close();
        list.EndEdit(false);
    };
    EXPECT_EQ(filter->ShowSettings(), plat::IDOK);
}

TEST_F(BusLoggingPageTest, ChecksAddAndRemoveBusPagesAndUpdateKeepsThem)
{
    HoldServerLock();
    // BusB has one signal.
    const std::string namespaces =
        R"(, "namespaces": {"BusB": "{\"bus\": {\"key\": \"BusB\", \"children\": [{\"name\": \"S\", \"type\": \"BusSignal\"}]}}"})";
    Configure("", namespaces);
    Body() = [&](DrivenOptionDlg& d, CBusLoggingPage& page) {
        CParamListCtrl& list = page.GetList();
        // Each check adds a bus page after the two fixed pages, in the order checked, and an
        // uncheck removes it; BusB, checked after BusC, therefore comes last.
        list.SetCheck(0, true);
        list.SetCheck(2, true);
        EXPECT_EQ(Tabs(d), (std::vector<std::wstring>{L"Signals", L"Bus Logging", L"BusA", L"BusC"}));
        list.SetCheck(0, false);
        list.SetCheck(1, true);
        EXPECT_EQ(Tabs(d), (std::vector<std::wstring>{L"Signals", L"Bus Logging", L"BusC", L"BusB"}));
        ASSERT_EQ(d.GetSheet().GetPageCount(), 4);
        // Page 2 is the first bus page: BusC, now that BusA has been removed.
        auto* busC = dynamic_cast<CBusSignalPage*>(d.GetSheet().GetPage(2));
        ASSERT_TRUE(busC);
        EXPECT_EQ(busC->GetBusKey(), L"BusC");
        // Added pages take trees from the cache or the settings only.
        for (const std::string& method : Methods())
            EXPECT_NE(method, "GetBusNamespace");

        // BusC is gone from the configuration; BusB stays checked and is read anew.
        Configure(R"("GetAllBusKeys": {"value": ["BusB", "BusD"]})", namespaces);
        // Update reads the keys again. BusC vanishes along with its page, while BusB keeps its
        // check and its tree is fetched with GetBusNamespace, giving the one leaf from namespaces.
        Press(page, CBusLoggingPage::IdUpdate);
        EXPECT_EQ(Rows(page), (std::vector<std::wstring>{L"BusB||x", L"BusD||"}));
        EXPECT_EQ(Tabs(d), (std::vector<std::wstring>{L"Signals", L"Bus Logging", L"BusB"}));
        auto* busB = dynamic_cast<CBusSignalPage*>(d.GetSheet().GetPage(2));
        ASSERT_TRUE(busB);
        ASSERT_TRUE(busB->GetRoot());
        EXPECT_EQ(busB->GetRoot()->GetLeafCount(), 1);
        EXPECT_EQ(Methods().back(), "GetBusNamespace");
        // Cancel ends the run, so the runner presses no OK.
        d.Press(plat::IDCANCEL);
    };
    EXPECT_EQ(filter->ShowSettings(), plat::IDCANCEL);
    // Cancel stores nothing of the page.
    EXPECT_TRUE(filter->GetBusLogging().GetSettings().busKeys.empty());
}

TEST_F(BusLoggingPageTest, OkStoresTheRowsAndAnUncheckedBusIsNotConverted)
{
    BusLoggingSettings& settings = filter->GetBusLogging().GetSettings();
    // Stored settings hold trees for BusA and BusB only, and those trees are what check their rows
    // on opening. No lock is held, so the page must build everything from these settings.
    settings.busKeys = {L"BusA", L"BusB", L"BusC"};
    settings.deviceNames = {L"CAN 1", L"Lin-B"};
    settings.deviceMap = {{L"BusA", L"CAN 1"}, {L"BusB", L"Lin-B"}};
    settings.signalTrees = {{L"BusA", MakeBusTree(L"BusA", {L"Ecu/S1"})},
                            {L"BusB", MakeBusTree(L"BusB", {L"Ecu/S2"})}};
    Body() = [&](DrivenOptionDlg& d, CBusLoggingPage& page) {
        // Opened again: the stored rows, checked where a tree is stored, without asking.
        EXPECT_EQ(Rows(page), (std::vector<std::wstring>{L"BusA|CAN 1|x", L"BusB|Lin-B|x", L"BusC||"}));
        EXPECT_EQ(Tabs(d), (std::vector<std::wstring>{L"Signals", L"Bus Logging", L"BusA", L"BusB"}));
        EXPECT_EQ(page.GetDropDown().GetChoices(), settings.deviceNames);
        EXPECT_TRUE(server.Requests().empty()) << "the server does not run";
        page.GetList().SetCheck(1, false);
    };
    ASSERT_EQ(filter->ShowSettings(), plat::IDOK);
    // OK keeps every row's key and writes a device entry for each, an empty one for BusC, but
    // keeps trees only for checked rows.
    EXPECT_EQ(settings.busKeys, (std::vector<std::wstring>{L"BusA", L"BusB", L"BusC"}));
    EXPECT_EQ(settings.deviceMap, (std::map<std::wstring, std::wstring>{
                                      {L"BusA", L"CAN 1"}, {L"BusB", L"Lin-B"}, {L"BusC", L""}}));
    EXPECT_EQ(settings.signalTrees.size(), 1u);
    ASSERT_EQ(settings.signalTrees.count(L"BusA"), 1u);
    EXPECT_EQ(settings.signalTrees[L"BusA"]->CollectSelectedLeafPaths(), std::vector<std::string>{"BusA/Ecu/S1"});

    // Running the import converts only checked buses: one write call, carrying the pair CAN 1=BusA
    // and the selected leaf path of BusA's tree.
    const ImportOutcome outcome = target.Run(*filter);
    ASSERT_TRUE(outcome.started);
    std::vector<std::string> written;
    for (const RecordedRequest& request : server.Requests())
        if (request.method == "WriteBusSignalsToKvtrace")
            written.push_back(request.body);
    ASSERT_EQ(written.size(), 1u) << "BusB was unchecked";
    EXPECT_NE(written[0].find("<string>CAN 1=BusA</string>"), std::string::npos);
    EXPECT_NE(written[0].find("<string>BusA/Ecu/S1</string>"), std::string::npos);
}

TEST_F(BusLoggingPageTest, ButtonsStartTheServerOrLoadATestConfiguration)
{
    std::vector<plat::MessageBoxRequest> boxes;
    // Message boxes and file dialogs go to these handlers. Each box is recorded and answered with
    // OK. Each file dialog is recorded and answered with the current value of answer, which starts
    // default-constructed. The earlier handlers are put back after ShowSettings.
    const auto previousBoxes = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
        boxes.push_back(request);
        return plat::IDOK;
    });
    std::vector<plat::FileDialogRequest> fileDialogs;
    plat::FileDialogResult answer;
    const auto previousFiles = plat::SetFileDialogHandler([&](const plat::FileDialogRequest& request) {
        fileDialogs.push_back(request);
        return answer;
    });
    Body() = [&](DrivenOptionDlg&, CBusLoggingPage& page) {
        // Start with no lock held tries to launch the program that sits beside the module folder,
        // in its parent; the test expects one error box whose text begins with that program's
        // path.
        Press(page, CBusLoggingPage::IdStart);
        ASSERT_EQ(boxes.size(), 1u);
        const std::wstring program = (GetModuleFolder().parent_path() / "vardelix.exe").wstring();
        EXPECT_EQ(boxes[0].text.rfind(L"An error occured while accessing \"" + program + L"\".", 0), 0u)
            << WideToUtf8(boxes[0].text);
        EXPECT_EQ(boxes[0].caption, L"MDF4 Import");
        EXPECT_EQ(boxes[0].type & plat::MB_ICONERROR, plat::MB_ICONERROR);

        HoldServerLock();
        // The default answer cancels the file dialog, and the request count below shows that a
        // cancelled load sends nothing.
        Press(page, CBusLoggingPage::IdLoad); // cancelled
        // Choosing a file then sends four calls in order: Stop, opening the chosen test
        // configuration, opening the test bench configuration with ~None~, and Start.
        answer = {true, {"/configs/Bench Test.tcf"}, 1};
        Press(page, CBusLoggingPage::IdLoad);
        ASSERT_EQ(fileDialogs.size(), 2u);
        EXPECT_EQ(fileDialogs[1].title, L"Load Test Configuration");
        ASSERT_GE(fileDialogs[1].filters.size(), 1u); // "All Files" follows
        EXPECT_EQ(fileDialogs[1].filters[0].name, L"Test configuration");
        EXPECT_EQ(fileDialogs[1].filters[0].pattern, L"*.tcf");
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(Methods(), (std::vector<std::string>{"Stop", "OpenTestConfiguration", "OpenTestbenchConfiguration",
                                                       "Start"}));
        EXPECT_NE(requests[1].body.find("<string>/configs/Bench Test.tcf</string>"), std::string::npos);
        EXPECT_NE(requests[2].body.find("<string>~None~</string>"), std::string::npos);
    };
    EXPECT_EQ(filter->ShowSettings(), plat::IDOK);
    plat::SetMessageBoxHandler(previousBoxes);
    plat::SetFileDialogHandler(previousFiles);
}

} // namespace
