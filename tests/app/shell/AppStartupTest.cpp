/*
 * Tests the application's start-up and shell behaviour. This covers trimmed menus, the options
 * sheet, default settings copied from the machine profile by revision, and crash reports. It also
 * covers opening documents from paths, from the command line and from another instance, the open
 * and repair file dialogs, and settings read from the profile. Most tests bring the application up
 * with the fixture's Start and end it with CloseAndExit, and opened documents are FakeDoc objects.
 * Some checks reach static state directly: the application's flags, the profile, the colour
 * chooser's custom colours and the import manager. The last test shows that this static state
 * lasts from one start to the next.
 */
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CrashReport.h"
#include "kelvora-app/shell/CopyDataPayload.h"
#include "kelvora-app/dialogs/CMiscOptionPage.h"
#include "exchange/CImportManager.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "ui/CColorChooser.h"
#include "ui/CGuiFontPropertySheet.h"
#include "platform/Resources.h"

#include "AppFixture.h"
#include "../../core/ScopedEnv.h"
#include "ui/DCTextExtent.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/FileDialog.h"
#include "platform/InstanceChannel.h"
#include "PumpUntil.h"

#include <atomic>
#include <thread>

namespace {

using app_test::FakeDoc;
using app_test::FindPopup;
using app_test::MenuHasCommand;

// Start, CloseAndExit, Path, folder, WriteMachineProfile and the app pointer all come from
// AppFixture.
class AppStartup : public app_test::AppFixture {};

} // namespace

TEST_F(AppStartup, MenusAreTrimmedForThisEdition)
{
    Start();
    const plat::Menu& frameMenu = *app->GetFrameMenu();
    const plat::Menu& documentMenu = *app->GetDocumentMenu();
    // None of these command ids may appear in the document menu.
    for (UINT id : {32862u, 32894u, 32817u, 32871u, 57600u, 32867u, 32864u, 57607u, 57606u, 59392u, 32857u, 32805u,
                    32855u, 32844u, 32872u, 32804u})
        EXPECT_FALSE(MenuHasCommand(documentMenu, id)) << id;
    for (UINT id : {32817u, 32871u, 57600u, 32867u, 59392u, 32857u, 32872u})
        EXPECT_FALSE(MenuHasCommand(frameMenu, id)) << id;
    for (UINT id : {57601u, 57602u, 32806u, 32865u, 57616u, 57665u, 32777u, 32893u, 32786u, 32903u, 32882u})
        EXPECT_TRUE(MenuHasCommand(documentMenu, id)) << id;
    EXPECT_EQ(FindPopup(documentMenu, L"&Data Sources"), nullptr);
    // Six top-level entries remain in the document menu.
    EXPECT_EQ(documentMenu.GetMenuItemCount(), 6);

    // File menu of the frame: Open | Import | Options | Recent File | Quit.
    const plat::Menu* file = FindPopup(frameMenu, L"&File");
    ASSERT_NE(file, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < file->GetMenuItemCount(); ++i)
        ids.push_back(file->GetMenuItemID(i));
    // A zero id is a separator.
    EXPECT_EQ(ids, (std::vector<UINT>{57601, 0, 32806, 0, 32865, 0, 57616, 0, 57665}));

    for (const plat::Menu* menu : {&frameMenu, &documentMenu}) {
        const plat::Menu* help = FindPopup(*menu, L"&Help");
        ASSERT_NE(help, nullptr);
        ASSERT_EQ(help->GetMenuItemCount(), 1);
        EXPECT_EQ(help->GetMenuItemID(0), 57664u);
        EXPECT_EQ(help->GetMenuString(0), L"&About Kelvora Viewer...");
    }
    CloseAndExit();
}

namespace {

// Finds the running options sheet through the keyboard focus inside it,
// notes its pages and closes it.
class OptionsSheetWatcher : public plat::Wnd {
public:
    // A message-only window is enough to receive timer 1, which fires with period 20 and looks for
    // the sheet each time.
    OptionsSheetWatcher()
    {
        CreateMessageOnly();
        SetTimer(1, 20);
    }
    ~OptionsSheetWatcher() override { DestroyWindow(); }

    bool found = false;
    // Per page: whether it is the user-interface page.
    std::vector<bool> userInterface;
    int active = -1;

protected:
    void OnTimer(UINT) override
    {
        // Walks up from the focused window through its parents, because the focus sits on a
        // control inside the sheet rather than on the sheet itself.
        for (plat::Wnd* wnd = plat::Wnd::GetFocus(); wnd != nullptr && !found; wnd = wnd->GetParent())
            if (auto* sheet = dynamic_cast<CGuiFontPropertySheet*>(wnd)) {
                found = true;
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    userInterface.push_back(dynamic_cast<CMiscOptionPage*>(sheet->GetPage(i)) != nullptr);
                active = sheet->GetActiveIndex();
                // Ends the modal sheet, which lets the call that opened it return.
                sheet->EndDialog(plat::IDCANCEL);
            }
        // Stops after the sheet is found, or after 500 ticks if it never appears.
        if (found || ++m_ticks > 500)
            KillTimer(1);
    }

private:
    int m_ticks = 0;
};

} // namespace

// The options sheet holds the user-interface page first and the
// presentation page second, and opens on the page asked for.
TEST_F(AppStartup, ProgramOptionsHoldUserInterfaceThenPresentation)
{
    Start();
    {
        // The watcher must exist before the command is sent, because the sheet runs modally inside
        // SendMessage and only the watcher's timer can reach it.
        OptionsSheetWatcher command;
        app->GetMainFrame()->SendMessage(WM_COMMAND, 32865, 0);
        ASSERT_TRUE(command.found);
        EXPECT_EQ(command.userInterface, (std::vector<bool>{true, false}));
        EXPECT_EQ(command.active, 0);
    }
    OptionsSheetWatcher presentation;
    // Asking for page 1 opens the sheet on the presentation page.
    app->ShowOptionsDialog(1);
    ASSERT_TRUE(presentation.found);
    EXPECT_EQ(presentation.active, 1);
    CloseAndExit();
}

TEST_F(AppStartup, DefaultSettingsCopiedByRevision)
{
    // Sets the two profile names before any profile access.
    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    // The machine profile offers revision 5 and one setting, AutoScroll 0, under its
    // DefaultSettings section.
    WriteMachineProfile("[DefaultSettings]\nDefaultSettingsRevision=5\nSettings\\AutoScroll=0\n");

    // No revision of the user's own: copied, revision included.
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", 1), 0);
    // The empty section name reads the value at the profile's root, which is where the revision is
    // copied.
    EXPECT_EQ(plat::Profile::GetInt(L"", L"DefaultSettingsRevision", -1), 5);

    // The same revision: nothing copied.
    plat::Profile::WriteInt(L"Settings", L"AutoScroll", 1);
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", -1), 1);

    // A text revision prevents the copy; an older number allows it.
    plat::ProfileKey user = plat::Profile::GetRoot(plat::ProfileScope::User);
    plat::ProfileValue text;
    text.text = L"five";
    ASSERT_EQ(user.SetValue(L"DefaultSettingsRevision", text), plat::ERROR_SUCCESS);
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", -1), 1);
    // The text "4" reads as a revision older than 5, so the copy runs and AutoScroll goes back to
    // 0.
    text.text = L"4";
    ASSERT_EQ(user.SetValue(L"DefaultSettingsRevision", text), plat::ERROR_SUCCESS);
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", -1), 0);

    // Newer defaults the user's profile carries itself win over the machine's.
    plat::Profile::WriteInt(L"DefaultSettings", L"DefaultSettingsRevision", 9);
    plat::Profile::WriteInt(L"DefaultSettings/Settings", L"FlagAlignment", 3);
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"FlagAlignment", -1), 3);
    EXPECT_EQ(plat::Profile::GetInt(L"", L"DefaultSettingsRevision", -1), 9);
}

TEST_F(AppStartup, CrashReportNameAndContents)
{
    std::tm time{};
    time.tm_year = 2024 - 1900;
    // tm_mon counts months from zero, so 2 appears as 03 in the name.
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 6;
    time.tm_min = 7;
    time.tm_sec = 8;
    // Version 4.2.7.1234: the low half is 7 × 65536 + 1234; the name keeps the fourth number.
    EXPECT_EQ(MakeCrashDumpPath("/tmp", (7u << 16) | 1234u, time),
              std::filesystem::path("/tmp/Kelvora_1234_20240305060708.dmp"));
    // The message ends with two line breaks followed by the path.
    EXPECT_EQ(MakeCrashMessage("/tmp/x.dmp"),
              L"Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n/tmp/x.dmp");

    // TMPDIR points at the fixture's folder so the report lands there, as checked below.
    const ScopedEnv tmpDir("TMPDIR", folder.string());
    InstallCrashHandler((7u << 16) | 1234u);
    // Answers the report's path, or an empty path on failure. The report holds a backtrace and the
    // text passed in.
    std::filesystem::path report = WriteCrashDump("test");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.parent_path(), folder);
    // rfind at position 0 checks that the name starts with the prefix.
    EXPECT_EQ(report.filename().string().rfind("Kelvora_1234_", 0), 0u);
    std::ifstream in(report);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(contents.find("Backtrace:"), std::string::npos);
    EXPECT_NE(contents.find("test"), std::string::npos);
}

TEST_F(AppStartup, OpeningStripsQuotesAndReactivatesOpenDocuments)
{
    // The /delete switch comes before the file path.
    Start({L"/delete", Path("first.kvtrace").wstring()});
    // The delete switch keeps the file out of the recent files.
    EXPECT_EQ(app->GetRecentFile(0), L"");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);

    // Quotes around the whole path are removed before the file is opened.
    CDocument* quoted = app->OpenDocumentFile(L"\"" + Path("b.kvtrace").wstring() + L"\"");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->GetPathName(), Path("b.kvtrace").wstring());
    EXPECT_EQ(app->GetRecentFile(0), Path("b.kvtrace").wstring());
    // A quote only at the start stays part of the path.
    CDocument* halfQuoted = app->OpenDocumentFile(L"\"" + Path("c.kvtrace").wstring());
    ASSERT_NE(halfQuoted, nullptr);
    EXPECT_EQ(halfQuoted->GetPathName().front(), L'"');

    // Two 150-character parts make a path longer than 300 characters, too long for the status bar.
    std::wstring longPath = Path(std::string(150, 'd') + "/" + std::string(150, 'e') + ".kvtrace").wstring();
    CDocument* longDocument = app->OpenDocumentFile(longPath);
    ASSERT_NE(longDocument, nullptr);
    std::wstring otherCase = longPath;
    // Upper-casing every e gives the same path in a different case.
    for (wchar_t& c : otherCase)
        if (c == L'e')
            c = L'E';
    size_t count = app->GetDocTemplate()->GetDocuments().size();
    // Paths compare without regard to case, so the open document is handed back and no new one is
    // made.
    EXPECT_EQ(app->OpenDocumentFile(otherCase), longDocument);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), count);

    // The File menu lists the recent files, newest first.
    const plat::Menu* file = FindPopup(*app->GetDocumentMenu(), L"&File");
    ASSERT_NE(file, nullptr);
    // Three files entered the recent list, newest first: the long path, the half-quoted path and
    // b. first.kvtrace was kept out.
    int first = file->FindCommand(57616);
    ASSERT_GE(first, 0);
    // The &1 prefix gives the entry the access key 1.
    EXPECT_EQ(file->GetMenuString(first), L"&1 " + longPath);
    EXPECT_EQ(file->GetMenuItemID(first + 2), 57618u);
    EXPECT_EQ(file->GetMenuItemID(first + 3), 0u) << "the separator before Quit follows the entries";

    // The status bar's prompt for a recent file is its path, shortened to fit.
    std::wstring prompt = app->GetMainFrame()->GetMessageString(57616);
    // The prompt is shorter than the path and marked with an ellipsis.
    EXPECT_LT(prompt.size(), longPath.size());
    EXPECT_NE(prompt.find(L"..."), std::wstring::npos);
    {
        const RECT bar = app->GetMainFrame()->GetStatusBarRect();
        plat::Bitmap measure;
        ASSERT_TRUE(measure.Create(1, 1));
        plat::DC dc(measure);
        // The shortened prompt must fit in the bar's width minus ten times its height. For a bar
        // 800 wide and 20 high, that leaves 600.
        EXPECT_LE(DCTextExtent(dc).GetTextExtent(prompt).cx, (bar.right - bar.left) - 10 * (bar.bottom - bar.top));
    }
    EXPECT_EQ(app->GetMainFrame()->GetMessageString(57618), Path("b.kvtrace").wstring());
    // There is no fourth entry, so its prompt is empty.
    EXPECT_EQ(app->GetMainFrame()->GetMessageString(57619), L"");

    // A missing file opens nothing and adds neither a document nor a child window.
    EXPECT_EQ(app->OpenDocumentFile(Path("missing.kvtrace").wstring()), nullptr);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), count);
    EXPECT_EQ(app->GetMainFrame()->GetMdiChildren().size(), count);
    CloseAndExit();
}

TEST_F(AppStartup, CommandLineFileThatCannotBeOpenedEndsStartUp)
{
    app = std::make_unique<CKelvoraApp>();
    // Start-up fails when the file named on the command line cannot be opened. ExitInstance still
    // runs afterwards.
    EXPECT_FALSE(app->InitInstance({Path("missing.kvtrace").wstring()}));
    app->ExitInstance();
    app = std::make_unique<CKelvoraApp>();
    // Run answers 1 for the same command line.
    EXPECT_EQ(app->Run({Path("missing.kvtrace").wstring()}), 1) << "the program reports the failure";
    // The application is destroyed here, before the fixture's own teardown.
    app.reset();
}

TEST_F(AppStartup, AnotherInstanceHandsOverAPath)
{
    // The runtime folder is this test process's own (the test main's): no
    // other running instance answers. (A folder of the case would make the
    // socket's path longer than a socket's address may be.)
    Start();
    std::wstring path = Path("handed.kvtrace").wstring();
    std::atomic<bool> sent{false};
    std::atomic<bool> returned{false};
    // Send does not return until the main window has handled the message, so it runs on another
    // thread while this thread pumps messages.
    std::thread sender([&] {
        sent = plat::InstanceChannel::Send(kMainWindowClassName, kCopyDataOpenFile, MakeCopyDataPath(path));
        returned = true;
    });
    // The first pump waits for the handed-over path to open, and the second waits for Send to
    // return.
    EXPECT_TRUE(app_test::PumpUntil([&] { return !app->GetDocTemplate()->GetDocuments().empty(); }));
    EXPECT_TRUE(app_test::PumpUntil([&] { return returned.load(); })) << "the sender saw the hang-up";
    sender.join();
    EXPECT_TRUE(sent);
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().front()->GetPathName(), path);
    EXPECT_EQ(app->GetRecentFile(0), path);

    // An unterminated payload opens nothing.
    COPYDATASTRUCT data;
    // Two wide characters, '/' and 'x', with no zero after them.
    std::vector<BYTE> bad = {'/', 0, 'x', 0};
    data.dwData = kCopyDataOpenFile;
    data.cbData = DWORD(bad.size());
    data.lpData = bad.data();
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);

    // The take-control word hands the window to the user; other words do nothing.
    CKelvoraApp::SetUserInControl(false);
    // An arbitrary word, sent while the flag is cleared, must leave the flag cleared.
    data.dwData = 0x12345678;
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_FALSE(CKelvoraApp::IsUserInControl());
    data.dwData = kCopyDataTakeControl;
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_TRUE(CKelvoraApp::IsUserInControl());
    CloseAndExit();
}

TEST_F(AppStartup, OpenAndRepairCommandsAskForATraceFile)
{
    Start();
    std::vector<plat::FileDialogRequest> requests;
    std::filesystem::path answer = Path("chosen.kvtrace");
    // Answers every file dialog with the current answer, or with a cancel when the answer is
    // empty, and keeps each request for the checks. The previous handler is kept so it can be
    // restored.
    plat::FileDialogHandler previous = plat::SetFileDialogHandler([&](const plat::FileDialogRequest& request) {
        requests.push_back(request);
        plat::FileDialogResult result;
        result.accepted = !answer.empty();
        if (result.accepted)
            result.files = {answer};
        return result;
    });
    // Sends the Open command, and the handler stands in for the dialog.
    app->GetMainFrame()->SendMessage(WM_COMMAND, 57601);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"Open");
    ASSERT_FALSE(requests[0].filters.empty());
    EXPECT_EQ(requests[0].filters[0].name, L"Kelvora Trace Files");
    EXPECT_EQ(requests[0].filters[0].pattern, L"*.kvtrace");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);
    auto* opened = dynamic_cast<FakeDoc*>(app->GetDocTemplate()->GetDocuments()[0]);
    ASSERT_NE(opened, nullptr);
    // A plain Open does not ask for repair.
    EXPECT_FALSE(opened->openedForRepair);
    EXPECT_EQ(app->GetRecentFile(0), answer.wstring());

    answer = Path("damaged.kvtrace");
    // This command asks with the title Repair and opens the chosen file for repair.
    app->GetMainFrame()->SendMessage(WM_COMMAND, 32867);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].title, L"Repair");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 2u);
    EXPECT_TRUE(dynamic_cast<FakeDoc*>(app->GetDocTemplate()->GetDocuments()[1])->openedForRepair);
    // No repair request is left set once the document has been opened.
    EXPECT_FALSE(CKelvoraApp::IsRepairRequested());

    // A cancelled dialog opens nothing.
    answer.clear();
    // The empty answer makes the handler report a cancel.
    app->GetMainFrame()->SendMessage(WM_COMMAND, 57601);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), 2u);
    // Restores the handler saved at the start.
    plat::SetFileDialogHandler(previous);
    CloseAndExit();
}

TEST_F(AppStartup, SettingsFollowTheProfileAndTheMdf4FilterIsRegisteredOnce)
{
    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    // Eight bytes cover exactly two COLORREF values.
    ASSERT_TRUE(plat::Profile::WriteBinary(L"Settings", L"CustomColors", std::vector<BYTE>(8, 0x11)));
    ASSERT_TRUE(plat::Profile::WriteInt(L"Settings", L"AutoScroll", 0));
    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"deu"));
    // The colour array is static and outlives starts, so a value set before Start shows whether
    // the profile overwrote it.
    COLORREF* colours = CColorChooser::GetCustomColors();
    colours[2] = 0x00ABCDEF;
    Start();
    plat::SetResourceLanguage(L"eng");
    // 8 bytes change the first two colours only.
    EXPECT_EQ(colours[0], 0x11111111u);
    EXPECT_EQ(colours[1], 0x11111111u);
    EXPECT_EQ(colours[2], 0x00ABCDEFu);
    EXPECT_FALSE(app->GetSettings().autoScroll);
    // printOptions is not written to the profile here, and it answers 119.
    EXPECT_EQ(app->GetSettings().printOptions, 119);
    // The built-in MDF4 filter is registered once, however often the program starts.
    CImportDllInfo* mdf4 = nullptr;
    // Looks up the built-in descriptor so the manager's list can be compared with it.
    GetBuiltinMdf4ImportDllInfo(&mdf4, 0);
    EXPECT_EQ(GetImportManager().GetDlls(), std::vector<CDllInfo*>{mdf4});
    CloseAndExit();

    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"eng"));
    // The second start sees the language eng and 100 bytes of colours.
    ASSERT_TRUE(plat::Profile::WriteBinary(L"Settings", L"CustomColors", std::vector<BYTE>(100, 0x22)));
    Start();
    // The second start does not register the filter again.
    EXPECT_EQ(GetImportManager().GetDlls(), std::vector<CDllInfo*>{mdf4});
    // 100 bytes: the 16 colours from the first 64.
    EXPECT_EQ(colours[15], 0x22222222u);
    CloseAndExit();
}
