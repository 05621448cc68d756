/*
 * Starts the application in this process on FakeDoc documents and checks its start-up, menus,
 * saved settings and layout, window placement, crash reports, tool boxes, opening of files,
 * hand-over from another instance and posted thread commands. Each case goes through the
 * AppStartup fixture: SetUp installs the document factory and gives the user control, Start builds
 * the app and runs InitInstance, and CloseAndExit closes the main window, consumes the quit
 * request and calls ExitInstance. The document factory and the user-in-control flag are static, so
 * TearDown resets them and shuts down an app that a case left running, keeping each case
 * independent of the ones before.
 */
#include "core/CThread.h"
#include "kelvora-app/CKelvoraApp.h"
#include "kelvora-app/CView.h"
#include "kelvora-app/CMainFrame.h"
#include "kelvora-app/CrashReport.h"
#include "kelvora-app/CopyDataPayload.h"

#include "ProfileFolder.h"
#include "core/ui/DCTextExtent.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/FileDialog.h"
#include "platform/InstanceChannel.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace {

// A document that opens any path but those containing "missing".
class FakeDoc : public CDocument {
public:
    // A blank new document always fails.
    bool OnNewDocument() override { return false; }
    // Notes whether the repair flag was raised while opening, for
    // OpenAndRepairCommandsAskForATraceFile; any path without "missing" succeeds, so
    // "missing.kvtrace" is a file that cannot be opened.
    bool OnOpenDocument(const std::wstring& path) override
    {
        openedForRepair = CKelvoraApp::IsRepairRequested();
        return path.find(L"missing") == std::wstring::npos;
    }
    bool openedForRepair = false;
};

class SpyView : public CView {
public:
    // Keeps every hint in the order the document's updates reach it.
    void OnUpdate(CView*, LPARAM hint, void*) override { hints.push_back(hint); }
    CDocFrame* GetParentFrame() const override { return nullptr; }
    std::vector<LPARAM> hints;
};

// Searches depth first: an item with a submenu is searched rather than compared, so a popup's own
// ID never matches; only leaf items compare by ID.
bool MenuHasCommand(const plat::Menu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const plat::Menu* sub = menu.GetSubMenu(i)) {
            if (MenuHasCommand(*sub, id))
                return true;
        } else if (menu.GetMenuItemID(i) == id) {
            return true;
        }
    }
    return false;
}

// Compares the whole item text, ampersand included ("&File"); the first match wins, and a matching
// item that is no popup gives null as no match does.
const plat::Menu* FindPopup(const plat::Menu& menu, const std::wstring& text)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetMenuString(i) == text)
            return menu.GetSubMenu(i);
    return nullptr;
}

class AppStartup : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        // Every document the app makes in these cases is a FakeDoc.
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<FakeDoc>(); });
        CKelvoraApp::SetUserInControl(true);
    }
    void TearDown() override
    {
        // A case that stopped on a failed assertion still has its app; it is shut down here so
        // that the next case does not start beside it.
        if (app != nullptr) {
            app->ExitInstance();
            app.reset();
        }
        CKelvoraApp::SetDocumentFactory(nullptr);
        CKelvoraApp::SetUserInControl(true);
        ::unsetenv("TMPDIR");
        ProfileFolder::TearDown();
    }
    void Start(const std::vector<std::wstring>& arguments = {})
    {
        app = std::make_unique<CKelvoraApp>();
        ASSERT_TRUE(app->InitInstance(arguments));
        plat::PumpMessages();
    }
    // Closes the main window as the user would and ends the run.
    void CloseAndExit()
    {
        app->GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        int code = -1;
        EXPECT_TRUE(plat::IsQuitPending(&code));
        // Consume the quit request so that later tests start clean.
        plat::RunMessageLoop();
        // ExitInstance runs after the loop, as at the end of a real run; the cases that read the
        // saved layout and placement read them only after this.
        app->ExitInstance();
        app.reset();
    }
    void WriteMachineProfile(const std::string& text)
    {
        // Overwrites the machine-scope profile file with the text as given, making its folder
        // first.
        std::filesystem::path file = plat::Profile::GetFilePath(plat::ProfileScope::Machine);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::unique_ptr<CKelvoraApp> app;
};

} // namespace

TEST_F(AppStartup, MenusAreTrimmedForThisEdition)
{
    Start();
    const plat::Menu& frameMenu = *app->GetFrameMenu();
    const plat::Menu& documentMenu = *app->GetDocumentMenu();
    // None of these may appear anywhere in the document menu, submenus included; streaming the ID
    // names the one that failed.
    for (UINT id : {32862u, 32894u, 32817u, 32871u, 57600u, 32867u, 32864u, 57607u, 57606u, 59392u, 32857u, 32805u,
                    32855u, 32844u, 32872u, 32804u})
        EXPECT_FALSE(MenuHasCommand(documentMenu, id)) << id;
    for (UINT id : {32817u, 32871u, 57600u, 32867u, 59392u, 32857u, 32872u})
        EXPECT_FALSE(MenuHasCommand(frameMenu, id)) << id;
    // These must survive the trimming.
    for (UINT id : {57601u, 57602u, 32806u, 32865u, 57616u, 57665u, 32777u, 32893u, 32786u, 32903u, 32882u})
        EXPECT_TRUE(MenuHasCommand(documentMenu, id)) << id;
    EXPECT_EQ(FindPopup(documentMenu, L"&Data Sources"), nullptr);
    EXPECT_EQ(documentMenu.GetMenuItemCount(), 6);

    // File menu of the frame: Open | Import | Options | Recent File | Quit.
    const plat::Menu* file = FindPopup(frameMenu, L"&File");
    ASSERT_NE(file, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < file->GetMenuItemCount(); ++i)
        ids.push_back(file->GetMenuItemID(i));
    // Each 0 is a separator, so the five commands stand in the order the comment above gives, with
    // 57616 as the recent-file entry.
    EXPECT_EQ(ids, (std::vector<UINT>{57601, 0, 32806, 0, 32865, 0, 57616, 0, 57665}));

    // Both menus carry their own Help popup, and each must hold only the About item.
    for (const plat::Menu* menu : {&frameMenu, &documentMenu}) {
        const plat::Menu* help = FindPopup(*menu, L"&Help");
        ASSERT_NE(help, nullptr);
        ASSERT_EQ(help->GetMenuItemCount(), 1);
        EXPECT_EQ(help->GetMenuItemID(0), 57664u);
        EXPECT_EQ(help->GetMenuString(0), L"&About Kelvora Viewer...");
    }
    CloseAndExit();
}

TEST_F(AppStartup, DefaultSettingsCopiedByRevision)
{
    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    // Machine defaults of revision 5 holding one value: the key Settings\AutoScroll arrives as
    // AutoScroll in the user's Settings section.
    WriteMachineProfile("[DefaultSettings]\nDefaultSettingsRevision=5\nSettings\\AutoScroll=0\n");

    // No revision of the user's own: copied, revision included.
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", 1), 0);
    // The revision is copied into the user's root section (""), which the next steps compare
    // against.
    EXPECT_EQ(plat::Profile::GetInt(L"", L"DefaultSettingsRevision", -1), 5);

    // The same revision: nothing copied.
    plat::Profile::WriteInt(L"Settings", L"AutoScroll", 1);
    CKelvoraApp::CopyDefaultSettings();
    // The -1 default differs from both 0 and 1, so a missing value fails the check rather than
    // passing it.
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", -1), 1);

    // A text revision prevents the copy; an older number allows it.
    plat::ProfileKey user = plat::Profile::GetRoot(plat::ProfileScope::User);
    // The revision is written as text rather than through WriteInt, so the user's profile holds a
    // string, not a number.
    plat::ProfileValue text;
    text.text = L"five";
    ASSERT_EQ(user.SetValue(L"DefaultSettingsRevision", text), plat::ERROR_SUCCESS);
    CKelvoraApp::CopyDefaultSettings();
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"AutoScroll", -1), 1);
    // Text of digits counts as a number: 4 is below the machine's 5, so the copy runs again and
    // AutoScroll returns to 0.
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
    // tm_year counts from 1900 and tm_mon from 0, so month 2 appears as 03 in the name, whose 14
    // digits run from year to second.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 6;
    time.tm_min = 7;
    time.tm_sec = 8;
    // Version 4.2.7.1234: the low half is 7 × 65536 + 1234; the name keeps the fourth number.
    EXPECT_EQ(MakeCrashDumpPath("/tmp", (7u << 16) | 1234u, time),
              std::filesystem::path("/tmp/Kelvora_1234_20240305060708.dmp"));
    EXPECT_EQ(MakeCrashMessage("/tmp/x.dmp"),
              L"Kelvora is terminated due to a critical error. A crash dump has been saved to:\n\n/tmp/x.dmp");

    ::setenv("TMPDIR", folder.c_str(), 1);
    // The same version word as above, so the dump is named with 1234 as well.
    InstallCrashHandler((7u << 16) | 1234u);
    std::filesystem::path report = WriteCrashDump("test");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.parent_path(), folder);
    // rfind with position 0 looks only at the start, so this is a starts-with test.
    EXPECT_EQ(report.filename().string().rfind("Kelvora_1234_", 0), 0u);
    std::ifstream in(report);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text given to WriteCrashDump appears in the file beside the backtrace.
    EXPECT_NE(contents.find("Backtrace:"), std::string::npos);
    EXPECT_NE(contents.find("test"), std::string::npos);
}

TEST_F(AppStartup, DefaultLayoutThenSavedLayoutComesBack)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    // The default layout of a fresh profile: four tool boxes on the bottom dock in this order and
    // one on the left, with 3003 hidden and floating.
    EXPECT_EQ(frame.GetPanesAt(plat::DockSide::Bottom), (std::vector<UINT>{3002, 3000, 3004, 3001}));
    EXPECT_EQ(frame.GetPanesAt(plat::DockSide::Left), (std::vector<UINT>{3005}));
    EXPECT_FALSE(frame.IsPaneVisible(3003));
    EXPECT_EQ(frame.GetPaneSide(3003), plat::DockSide::Floating);
    EXPECT_EQ(frame.GetToolBox(3002)->GetWindowText(), L"Properties");
    EXPECT_EQ(frame.GetToolBox(3005)->GetWindowText(), L"Signals");
    EXPECT_EQ(frame.GetToolBox(3006), nullptr);

    // Three changes, each read back from the profile after the second start.
    frame.GetToolBox(3000)->Minimize();
    frame.GetToolBox(3002)->m_horzSize = {250, 140};
    frame.ShowPane(3005, false);
    CloseAndExit();
    std::vector<BYTE> placement;
    ASSERT_TRUE(plat::Profile::GetBinary(L"Settings", L"WindowPlacement", placement));
    // Saved as 44 bytes, the length SavedPlacementIsFittedOntoAMonitorAndNeverMinimised writes; a
    // 40-byte placement is ignored there.
    EXPECT_EQ(placement.size(), 44u);
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3000", L"Minimized", -1), 1);
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"PrintOptions", -1), 119);

    Start();
    CMainFrame& second = *app->GetMainFrame();
    EXPECT_TRUE(second.IsBarStateValid(L"ControlBarState"));
    EXPECT_TRUE(second.GetToolBox(3000)->IsMinimized());
    EXPECT_FALSE(second.GetToolBox(3001)->IsMinimized());
    EXPECT_EQ(second.GetToolBox(3002)->m_horzSize, (SIZE{250, 140}));
    EXPECT_FALSE(second.IsPaneVisible(3005));
    CloseAndExit();

    // A layout naming a bar that no longer exists is rejected.
    plat::Profile::WriteInt(L"ControlBarState-Bar0", L"Bar#0", 3999);
    Start();
    EXPECT_FALSE(app->GetMainFrame()->IsBarStateValid(L"ControlBarState"));
    EXPECT_TRUE(app->GetMainFrame()->IsPaneVisible(3005));
    CloseAndExit();
}

TEST_F(AppStartup, SavedPlacementIsFittedOntoAMonitorAndNeverMinimised)
{
    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    std::vector<BYTE> placement(44, 0);
    // Eleven 32-bit fields fill the 44 bytes; the last four are the normal rectangle, 90400 −
    // 90000 = 400 wide and far off any monitor, and the show state 2 is minimised in the Windows
    // placement layout.
    const std::int32_t values[] = {44, 0, 2, 0, 0, 0, 0, 90000, 90000, 90400, 90300};
    std::memcpy(placement.data(), values, sizeof values);
    ASSERT_TRUE(plat::Profile::WriteBinary(L"Settings", L"WindowPlacement", placement));
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    EXPECT_EQ(frame.GetShowState(), SW_SHOWNORMAL);
    RECT window = frame.GetNormalRect();
    RECT area = plat::GetMonitorRect(POINT{0, 0}, true);
    EXPECT_GE(window.left, area.left);
    EXPECT_LE(window.right, area.right);
    EXPECT_GE(window.top, area.top);
    EXPECT_LE(window.bottom, area.bottom);
    // The window is moved onto the monitor, not shrunk: it stays 400 wide.
    EXPECT_EQ(window.right - window.left, 400);
    CloseAndExit();

    // A placement of another length is ignored.
    ASSERT_TRUE(plat::Profile::WriteBinary(L"Settings", L"WindowPlacement", std::vector<BYTE>(40, 0)));
    Start();
    // 1200 is the width of a first start, the main window the test main's offscreen screen is made
    // large enough for.
    EXPECT_EQ(app->GetMainFrame()->GetNormalRect().right - app->GetMainFrame()->GetNormalRect().left, 1200);
    CloseAndExit();
}

TEST_F(AppStartup, ClosingUnderAutomationWritesNothing)
{
    Start();
    // Switched after Start, so only the closing runs without the user, and it writes neither the
    // placement nor the bar state.
    CKelvoraApp::SetUserInControl(false);
    CloseAndExit();
    std::vector<BYTE> placement;
    EXPECT_FALSE(plat::Profile::GetBinary(L"Settings", L"WindowPlacement", placement));
    // The -1 default comes back, so the key was never written.
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Summary", L"Bars", -1), -1);
}

TEST_F(AppStartup, ToolBoxNotificationsReachTheHooks)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    std::vector<std::string> calls;
    // Each hook appends a label, so the order in which the frame calls the hooks is compared as a
    // whole list.
    frame.m_hooks.refreshFlags = [&](bool noDocument) { calls.push_back(noDocument ? "flags(no doc)" : "flags"); };
    frame.m_hooks.updateDescriptionEditor = [&] { calls.push_back("description"); };
    frame.m_hooks.syncVideo = [&](bool) { calls.push_back("video"); };
    frame.m_hooks.syncSignals = [&](bool, bool) { calls.push_back("signals"); };

    // Tool box 3000 with no document: the flags hook gets noDocument true, then the description
    // and video hooks follow.
    frame.UpdateToolBoxes(3000, nullptr, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"flags(no doc)", "description", "video"}));
    calls.clear();
    frame.UpdateToolBoxes(3005, frame.GetToolBox(3004), false);
    EXPECT_EQ(calls, (std::vector<std::string>{"signals", "video"}));
    calls.clear();
    frame.ShowPane(3004, false);
    // With 3004 hidden, this update calls no hook, where the update for 3000 above called three.
    frame.UpdateToolBoxes(3001, nullptr, false);
    EXPECT_TRUE(calls.empty());

    // Hot keys: not with Ctrl or Shift; "V" shows the video tool box and syncs it.
    EXPECT_FALSE(frame.HandleToolBoxHotKey(false, true, 'V'));
    EXPECT_FALSE(frame.IsPaneVisible(3004));
    // A plain V shows 3004 and calls only the video hook.
    EXPECT_TRUE(frame.HandleToolBoxHotKey(false, false, 'V'));
    EXPECT_TRUE(frame.IsPaneVisible(3004));
    EXPECT_EQ(calls, (std::vector<std::string>{"video"}));
    EXPECT_FALSE(frame.HandleToolBoxHotKey(false, false, 'Q'));

    // "ExternalUpdateAllViews": the views always, the tool boxes for hints 0 and 2 only.
    CDocument* document = app->OpenDocumentFile(Path("a.kvtrace").wstring());
    ASSERT_NE(document, nullptr);
    SpyView spy;
    document->AddView(&spy);
    calls.clear();
    // RegisterWindowMessage answers the same number for the same name, so this is the message any
    // sender registering that name posts.
    UINT external = RegisterWindowMessage(L"ExternalUpdateAllViews");
    // Hint 4 reaches the spy view but no hook.
    frame.SendMessage(external, reinterpret_cast<WPARAM>(document), 4);
    EXPECT_TRUE(calls.empty());
    frame.SendMessage(external, reinterpret_cast<WPARAM>(document), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"signals", "video"}));
    // A document that is not open is not touched.
    FakeDoc stray;
    // The stray FakeDoc was never opened, so the spy's hints stay {4, 2} and no update follows.
    frame.SendMessage(external, reinterpret_cast<WPARAM>(&stray), 2);
    EXPECT_EQ(spy.hints, (std::vector<LPARAM>{4, 2}));

    // A value committed in the property grid refreshes the active document's views.
    NMHDR header;
    header.idFrom = 3351;
    header.code = 0xF000;
    // Together the two notifications add a single update, hint 0, to the active document's views.
    EXPECT_EQ(frame.SendMessage(WM_NOTIFY, 3351, reinterpret_cast<LPARAM>(&header)), 0);
    header.code = 0xF001;
    frame.SendMessage(WM_NOTIFY, 3351, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(spy.hints, (std::vector<LPARAM>{4, 2, 0}));
    // The spy lives on this stack frame, so it is detached before the document can outlive it.
    document->RemoveView(&spy);
    CloseAndExit();
}

TEST_F(AppStartup, TaskbarProgressHasOneOwner)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    int a = 0;
    int b = 0;
    // The addresses of a and b serve as owner tokens: a takes the progress first, and b's 70 does
    // not take it over.
    frame.SetTaskbarProgress(&a, 50);
    frame.SetTaskbarProgress(&b, 70);
    EXPECT_EQ(frame.GetProgressOwner(), &a);
    // -1 from the owner releases the progress, after which b can take it.
    frame.SetTaskbarProgress(&a, -1);
    EXPECT_EQ(frame.GetProgressOwner(), nullptr);
    frame.SetTaskbarProgress(&b, 70);
    EXPECT_EQ(frame.GetProgressOwner(), &b);
    CloseAndExit();
}

TEST_F(AppStartup, OpeningStripsQuotesAndReactivatesOpenDocuments)
{
    // /delete comes before the path, and the path opens without entering the recent files.
    Start({L"/delete", Path("first.kvtrace").wstring()});
    // The delete switch keeps the file out of the recent files.
    EXPECT_EQ(app->GetRecentFile(0), L"");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);

    // A path quoted at both ends opens without its quotes.
    CDocument* quoted = app->OpenDocumentFile(L"\"" + Path("b.kvtrace").wstring() + L"\"");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->GetPathName(), Path("b.kvtrace").wstring());
    EXPECT_EQ(app->GetRecentFile(0), Path("b.kvtrace").wstring());
    // A quote only at the start stays part of the path.
    CDocument* halfQuoted = app->OpenDocumentFile(L"\"" + Path("c.kvtrace").wstring());
    ASSERT_NE(halfQuoted, nullptr);
    EXPECT_EQ(halfQuoted->GetPathName().front(), L'"');

    // Two names of 150 characters make the path long enough that the status bar's prompt must be
    // shortened.
    std::wstring longPath = Path(std::string(150, 'd') + "/" + std::string(150, 'e') + ".kvtrace").wstring();
    CDocument* longDocument = app->OpenDocumentFile(longPath);
    ASSERT_NE(longDocument, nullptr);
    // Every e becomes E, the fixture's own folders and the extension included; opening that path
    // returns the open document and adds none, so paths compare without regard to case.
    std::wstring otherCase = longPath;
    for (wchar_t& c : otherCase)
        if (c == L'e')
            c = L'E';
    size_t count = app->GetDocTemplate()->GetDocuments().size();
    EXPECT_EQ(app->OpenDocumentFile(otherCase), longDocument);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), count);

    // The File menu lists the recent files, newest first.
    const plat::Menu* file = FindPopup(*app->GetDocumentMenu(), L"&File");
    ASSERT_NE(file, nullptr);
    // Recent files, newest first: the long path at 57616, the half-quoted c at 57617 and b at
    // 57618; /delete kept first.kvtrace out, so there are three entries.
    int first = file->FindCommand(57616);
    ASSERT_GE(first, 0);
    EXPECT_EQ(file->GetMenuString(first), L"&1 " + longPath);
    EXPECT_EQ(file->GetMenuItemID(first + 2), 57618u);
    EXPECT_EQ(file->GetMenuItemID(first + 3), 0u) << "the separator before Quit follows the entries";

    // The status bar's prompt for a recent file is its path, shortened to fit.
    std::wstring prompt = app->GetMainFrame()->GetMessageString(57616);
    // The prompt must be shorter than the path and show where text was dropped.
    EXPECT_LT(prompt.size(), longPath.size());
    EXPECT_NE(prompt.find(L"..."), std::wstring::npos);
    {
        const RECT bar = app->GetMainFrame()->GetStatusBarRect();
        plat::Bitmap measure;
        ASSERT_TRUE(measure.Create(1, 1));
        plat::DC dc(measure);
        // Measured on a 1 × 1 bitmap's DC, the prompt's width must fit the status bar's width less
        // ten times its height.
        EXPECT_LE(DCTextExtent(dc).GetTextExtent(prompt).cx, (bar.right - bar.left) - 10 * (bar.bottom - bar.top));
    }
    // 57618 is the third entry, b; 57619 has no entry and gives an empty prompt.
    EXPECT_EQ(app->GetMainFrame()->GetMessageString(57618), Path("b.kvtrace").wstring());
    EXPECT_EQ(app->GetMainFrame()->GetMessageString(57619), L"");

    // A failed open adds neither a document nor an MDI child window.
    EXPECT_EQ(app->OpenDocumentFile(Path("missing.kvtrace").wstring()), nullptr);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), count);
    EXPECT_EQ(app->GetMainFrame()->GetMdiChildren().size(), count);
    CloseAndExit();
}

TEST_F(AppStartup, CommandLineFileThatCannotBeOpenedEndsStartUp)
{
    app = std::make_unique<CKelvoraApp>();
    // TearDown still runs ExitInstance on the app that failed to start.
    EXPECT_FALSE(app->InitInstance({Path("missing.kvtrace").wstring()}));
}

TEST_F(AppStartup, AnotherInstanceHandsOverAPath)
{
    // A runtime folder of this test's own: no other running instance answers.
    const std::filesystem::path runtime = std::filesystem::temp_directory_path() / ("kvr" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const std::string savedRuntime = oldRuntime != nullptr ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Start();
    std::wstring path = Path("handed.kvtrace").wstring();
    bool sent = false;
    // Send blocks in the other thread while this one pumps messages, which is what delivers the
    // path to the main window.
    std::thread sender([&] { sent = plat::InstanceChannel::Send(kMainWindowClassName, kCopyDataOpenFile,
                                                                 MakeCopyDataPath(path)); });
    // Waits up to 400 × 5 ms, two seconds, for the handed-over document to open.
    for (int i = 0; i < 400 && app->GetDocTemplate()->GetDocuments().empty(); ++i) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Let the sender see the hang-up.
    for (int i = 0; i < 20; ++i) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sender.join();
    EXPECT_TRUE(sent);
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().front()->GetPathName(), path);
    EXPECT_EQ(app->GetRecentFile(0), path);

    // An unterminated payload opens nothing.
    COPYDATASTRUCT data;
    std::vector<BYTE> bad = {'/', 0, 'x', 0};
    data.dwData = kCopyDataOpenFile;
    // No terminating zero within the four bytes, so the payload is rejected.
    data.cbData = DWORD(bad.size());
    data.lpData = bad.data();
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);

    // The take-control word hands the window to the user; other words do nothing.
    CKelvoraApp::SetUserInControl(false);
    // An unknown word leaves the user out of control.
    data.dwData = 0x12345678;
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_FALSE(CKelvoraApp::IsUserInControl());
    data.dwData = kCopyDataTakeControl;
    app->GetMainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_TRUE(CKelvoraApp::IsUserInControl());
    CloseAndExit();
    // Restores the runtime folder the test main set, or its absence, for later cases.
    if (oldRuntime != nullptr)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
}

TEST_F(AppStartup, ThreadCommandsRunOnTheMainWindowAndAreDeleted)
{
    Start();
    // Logs where it ran and when it is destroyed, so the log shows who ran it and who deleted it.
    struct Command : CKelvoraCommand {
        Command(std::vector<std::string>& log) : log(log) {}
        ~Command() override { log.push_back("deleted"); }
        void Execute() override { log.push_back(plat::IsUiThread() ? "ran on UI thread" : "ran elsewhere"); }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    HWND frame = app->GetMainFrame()->GetSafeHwnd();
    // Posted from another thread; the poster never deletes the command, so it is handed over with
    // it.
    std::thread poster([&] { EXPECT_TRUE(PostThreadCommand(frame, new Command(log))); });
    poster.join();
    // Nothing runs until the UI thread pumps its messages.
    EXPECT_TRUE(log.empty());
    plat::PumpMessages();
    // Executed on the UI thread, then deleted by the receiver.
    EXPECT_EQ(log, (std::vector<std::string>{"ran on UI thread", "deleted"}));
    CloseAndExit();
}

TEST_F(AppStartup, ToolBoxCaptionButtons)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    CToolBox& flags = *frame.GetToolBox(3000);
    // A caption 200 pixels wide, as tall as the tool box reports.
    const RECT caption{0, 0, 200, flags.GetCaptionHeight()};
    struct Case {
        POINT point;
        UINT hit;
    };
    // At y 8, x 190 is the close button and x 170 the minimise button, while x 50 and x 199 at the
    // right edge are client; y 0, the top row, is client too.
    for (const Case& c : {Case{{190, 8}, plat::HTCLOSE}, Case{{170, 8}, plat::HTMINBUTTON}, Case{{50, 8}, plat::HTCLIENT},
                          Case{{199, 8}, plat::HTCLIENT}, Case{{190, 0}, plat::HTCLIENT}})
        EXPECT_EQ(flags.HitTestCaption(c.point, caption), c.hit) << c.point.x << "," << c.point.y;

    // Ctrl: every visible tool box of the same dock bar; the left one stays.
    flags.OnCaptionButton(plat::HTMINBUTTON, MK_CONTROL);
    for (UINT id : {3000u, 3001u, 3002u, 3004u})
        EXPECT_TRUE(frame.GetToolBox(id)->IsMinimized()) << id;
    EXPECT_FALSE(frame.GetToolBox(3005)->IsMinimized());
    // Every dock now has a minimised box, so the next step can restore all five.
    frame.GetToolBox(3005)->Minimize();
    // Ctrl and Shift: all four dock bars.
    flags.OnCaptionButton(plat::HTMINBUTTON, MK_CONTROL | MK_SHIFT);
    for (UINT id : {3000u, 3001u, 3002u, 3004u, 3005u})
        EXPECT_FALSE(frame.GetToolBox(id)->IsMinimized()) << id;
    // Without Ctrl only this one; a double click restores it.
    flags.OnCaptionButton(plat::HTMINBUTTON, 0);
    EXPECT_TRUE(flags.IsMinimized());
    EXPECT_FALSE(frame.GetToolBox(3002)->IsMinimized());
    EXPECT_TRUE(flags.OnCaptionDoubleClick());
    EXPECT_FALSE(flags.IsMinimized());
    EXPECT_FALSE(flags.OnCaptionDoubleClick()) << "docking and floating are left to the pane";

    // Close hides the pane rather than minimising it.
    flags.OnCaptionButton(plat::HTCLOSE, 0);
    EXPECT_FALSE(frame.IsPaneVisible(3000));
    CloseAndExit();
}

TEST_F(AppStartup, RemovedCommandsStillArriveThroughTheirKeys)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    std::vector<std::wstring> boxes;
    // Each message box is recorded and answered with OK, so no dialog waits for a person.
    plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return plat::IDOK;
    });
    // F1 (First Steps) runs its guide, which this installation lacks: the shell's error says so.
    frame.SendMessage(WM_COMMAND, 32871);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"OpenDoc.exe"), std::wstring::npos) << boxes[0];
    // Ctrl+N (New) makes no document.
    frame.SendMessage(WM_COMMAND, 57600);
    EXPECT_TRUE(app->GetDocTemplate()->GetDocuments().empty());
    // The previous handler goes back before the next part of the case.
    plat::SetMessageBoxHandler(previous);

    ASSERT_NE(app->OpenDocumentFile(Path("a.kvtrace").wstring()), nullptr);
    ASSERT_NE(app->OpenDocumentFile(Path("b.kvtrace").wstring()), nullptr);
    // New document windows run off the area; tiling fits them side by side.
    frame.SendMessage(WM_COMMAND, 57651);
    plat::PumpMessages();
    std::vector<plat::Wnd*> children = frame.GetMdiChildren();
    ASSERT_EQ(children.size(), 2u);
    RECT a;
    RECT b;
    children[0]->GetWindowRect(&a);
    children[1]->GetWindowRect(&b);
    // Two rectangles overlap only when each starts before the other ends on both axes.
    const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    EXPECT_FALSE(overlap);
    const RECT window = frame.GetNormalRect();
    EXPECT_LE(std::max(a.right, b.right), window.right);
    // Tiling gives both windows the same height.
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
    CloseAndExit();
}

TEST_F(AppStartup, OpenAndRepairCommandsAskForATraceFile)
{
    Start();
    std::vector<plat::FileDialogRequest> requests;
    std::filesystem::path answer = Path("chosen.kvtrace");
    // Stands in for the file dialog: records each request and answers with answer, or cancels when
    // answer is empty.
    plat::FileDialogHandler previous = plat::SetFileDialogHandler([&](const plat::FileDialogRequest& request) {
        requests.push_back(request);
        plat::FileDialogResult result;
        result.accepted = !answer.empty();
        if (result.accepted)
            result.files = {answer};
        return result;
    });
    app->GetMainFrame()->SendMessage(WM_COMMAND, 57601);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"Open");
    ASSERT_FALSE(requests[0].filters.empty());
    EXPECT_EQ(requests[0].filters[0].name, L"Kelvora Trace Files");
    EXPECT_EQ(requests[0].filters[0].pattern, L"*.kvtrace");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 1u);
    auto* opened = dynamic_cast<FakeDoc*>(app->GetDocTemplate()->GetDocuments()[0]);
    ASSERT_NE(opened, nullptr);
    // A document opened through Open is not opened for repair.
    EXPECT_FALSE(opened->openedForRepair);
    EXPECT_EQ(app->GetRecentFile(0), answer.wstring());

    answer = Path("damaged.kvtrace");
    app->GetMainFrame()->SendMessage(WM_COMMAND, 32867);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].title, L"Repair");
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 2u);
    // The repair command opens with the repair flag raised and lowers it again afterwards.
    EXPECT_TRUE(dynamic_cast<FakeDoc*>(app->GetDocTemplate()->GetDocuments()[1])->openedForRepair);
    EXPECT_FALSE(CKelvoraApp::IsRepairRequested());

    // A cancelled dialog opens nothing.
    answer.clear();
    app->GetMainFrame()->SendMessage(WM_COMMAND, 57601);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), 2u);
    plat::SetFileDialogHandler(previous);
    CloseAndExit();
}
