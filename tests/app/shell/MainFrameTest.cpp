#include "core/TextHelpers.h"
#include "core/CThread.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"

#include "AppFixture.h"
#include "ui/CGuiFontDialog.h"
#include "ui/InputScript.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageBox.h"
#include "platform/SystemColors.h"
#include "platform/Monitor.h"

#include <cstring>
#include <thread>

namespace {

using app_test::FakeDoc;
using app_test::SpyView;

class MainFrame : public app_test::AppFixture {};

} // namespace

TEST_F(MainFrame, DefaultLayoutThenSavedLayoutComesBack)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    EXPECT_EQ(frame.GetPanesAt(plat::DockSide::Bottom), (std::vector<UINT>{3002, 3000, 3004, 3001}));
    EXPECT_EQ(frame.GetPanesAt(plat::DockSide::Left), (std::vector<UINT>{3005}));
    EXPECT_FALSE(frame.IsPaneVisible(3003));
    EXPECT_EQ(frame.GetPaneSide(3003), plat::DockSide::Floating);
    EXPECT_EQ(frame.GetToolBox(3002)->GetWindowText(), L"Properties");
    EXPECT_EQ(frame.GetToolBox(3005)->GetWindowText(), L"Signals");
    EXPECT_EQ(frame.GetToolBox(3006), nullptr);

    frame.GetToolBox(3000)->Minimize();
    // What the boxes hold comes back; their panes show it from then on.
    frame.GetToolBox(3002)->m_preferredHorzSize = {250, 210};
    frame.ShowPane(3005, false);
    CloseAndExit();
    std::vector<BYTE> placement;
    ASSERT_TRUE(plat::Profile::GetBinary(L"Settings", L"WindowPlacement", placement));
    EXPECT_EQ(placement.size(), 44u);
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3000", L"Minimized", -1), 1);
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"PrintOptions", -1), 119);

    Start();
    CMainFrame& second = *app->GetMainFrame();
    EXPECT_TRUE(second.IsBarStateValid(L"ControlBarState"));
    EXPECT_TRUE(second.GetToolBox(3000)->IsMinimized());
    EXPECT_FALSE(second.GetToolBox(3001)->IsMinimized());
    EXPECT_EQ(second.GetToolBox(3002)->m_preferredHorzSize, (SIZE{250, 210}));
    EXPECT_FALSE(second.IsPaneVisible(3005));
    CloseAndExit();

    // A layout naming a bar that no longer exists is rejected.
    plat::Profile::WriteInt(L"ControlBarState-Bar0", L"Bar#0", 3999);
    Start();
    EXPECT_FALSE(app->GetMainFrame()->IsBarStateValid(L"ControlBarState"));
    EXPECT_TRUE(app->GetMainFrame()->IsPaneVisible(3005));
    CloseAndExit();
}

TEST_F(MainFrame, SavedPlacementIsFittedOntoAMonitorAndNeverMinimised)
{
    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    std::vector<BYTE> placement(44, 0);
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
    EXPECT_EQ(window.right - window.left, 400);
    CloseAndExit();

    // A placement of another length is ignored.
    ASSERT_TRUE(plat::Profile::WriteBinary(L"Settings", L"WindowPlacement", std::vector<BYTE>(40, 0)));
    Start();
    EXPECT_EQ(app->GetMainFrame()->GetNormalRect().right - app->GetMainFrame()->GetNormalRect().left, 1200);
    CloseAndExit();
}

TEST_F(MainFrame, ClosingUnderAutomationWritesNothing)
{
    Start();
    CKelvoraApp::SetUserInControl(false);
    CloseAndExit();
    std::vector<BYTE> placement;
    EXPECT_FALSE(plat::Profile::GetBinary(L"Settings", L"WindowPlacement", placement));
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Summary", L"Bars", -1), -1);
}

TEST_F(MainFrame, ToolBoxNotificationsReachTheHooks)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    std::vector<std::string> calls;
    frame.m_hooks.refreshFlags = [&](bool noDocument) { calls.push_back(noDocument ? "flags(no doc)" : "flags"); };
    frame.m_hooks.updateDescriptionEditor = [&] { calls.push_back("description"); };
    frame.m_hooks.syncVideo = [&](bool) { calls.push_back("video"); };
    frame.m_hooks.syncSignals = [&](bool, bool) { calls.push_back("signals"); };

    frame.UpdateToolBoxes(3000, nullptr, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"flags(no doc)", "description", "video"}));
    calls.clear();
    frame.UpdateToolBoxes(3005, frame.GetToolBox(3004), false);
    EXPECT_EQ(calls, (std::vector<std::string>{"signals", "video"}));
    calls.clear();
    frame.ShowPane(3004, false);
    frame.UpdateToolBoxes(3001, nullptr, false);
    EXPECT_TRUE(calls.empty());

    // Hot keys: not with Ctrl or Shift; "V" shows the video tool box and syncs it.
    EXPECT_FALSE(frame.HandleToolBoxHotKey(false, true, 'V'));
    EXPECT_FALSE(frame.IsPaneVisible(3004));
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
    UINT external = RegisterWindowMessage(L"ExternalUpdateAllViews");
    frame.SendMessage(external, reinterpret_cast<WPARAM>(document), 4);
    EXPECT_TRUE(calls.empty());
    frame.SendMessage(external, reinterpret_cast<WPARAM>(document), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"signals", "video"}));
    // A document that is not open is not touched.
    FakeDoc stray;
    frame.SendMessage(external, reinterpret_cast<WPARAM>(&stray), 2);
    EXPECT_EQ(spy.hints, (std::vector<LPARAM>{4, 2}));

    // Commands go to the Signals tool box first, then to a visible Properties tool box.
    std::vector<std::string> routed;
    frame.m_hooks.signalsCmdMsg = [&](UINT id, plat::CommandState*) {
        routed.push_back("signals " + std::to_string(id));
        return id == 32906;
    };
    frame.m_hooks.propertiesCmdMsg = [&](UINT id, plat::CommandState*) {
        routed.push_back("properties " + std::to_string(id));
        return id == 32870;
    };
    frame.SendMessage(WM_COMMAND, 32906);
    frame.SendMessage(WM_COMMAND, 32870);
    frame.ShowPane(3002, false);
    frame.SendMessage(WM_COMMAND, 32870);
    EXPECT_EQ(routed, (std::vector<std::string>{"signals 32906", "signals 32870", "properties 32870", "signals 32870"}));

    // A value committed in the property grid refreshes the active document's views.
    NMHDR header;
    header.idFrom = 3351;
    header.code = 0xF000;
    EXPECT_EQ(frame.SendMessage(WM_NOTIFY, 3351, reinterpret_cast<LPARAM>(&header)), 0);
    header.code = 0xF001;
    frame.SendMessage(WM_NOTIFY, 3351, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(spy.hints, (std::vector<LPARAM>{4, 2, 0}));
    document->RemoveView(&spy);
    CloseAndExit();
}

TEST_F(MainFrame, TaskbarProgressHasOneOwner)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    int a = 0;
    int b = 0;
    frame.SetTaskbarProgress(&a, 50);
    frame.SetTaskbarProgress(&b, 70);
    EXPECT_EQ(frame.GetProgressOwner(), &a);
    frame.SetTaskbarProgress(&a, -1);
    EXPECT_EQ(frame.GetProgressOwner(), nullptr);
    frame.SetTaskbarProgress(&b, 70);
    EXPECT_EQ(frame.GetProgressOwner(), &b);
    CloseAndExit();
}

TEST_F(MainFrame, ThreadCommandsRunOnTheMainWindowAndAreDeleted)
{
    Start();
    struct Command : CKelvoraCommand {
        Command(std::vector<std::string>& log) : log(log) {}
        ~Command() override { log.push_back("deleted"); }
        void Execute() override { log.push_back(plat::IsUiThread() ? "ran on UI thread" : "ran elsewhere"); }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    HWND frame = app->GetMainFrame()->GetSafeHwnd();
    auto postFromThread = [&] {
        std::thread poster([&] { EXPECT_TRUE(PostThreadCommand(frame, new Command(log))); });
        poster.join();
    };
    postFromThread();
    EXPECT_TRUE(log.empty());
    plat::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"ran on UI thread", "deleted"}));

    // Draining runs the waiting commands, or only deletes them.
    log.clear();
    postFromThread();
    app->GetMainFrame()->DrainThreadCommands(true);
    EXPECT_EQ(log, (std::vector<std::string>{"ran on UI thread", "deleted"}));
    log.clear();
    postFromThread();
    app->GetMainFrame()->DrainThreadCommands(false);
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));

    // Commands still waiting when the window goes are deleted without running.
    log.clear();
    postFromThread();
    CloseAndExit();
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));
}

TEST_F(MainFrame, ToolBoxCaptionButtons)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    CToolBox& flags = *frame.GetToolBox(3000);
    const RECT caption{0, 0, 200, flags.GetCaptionHeight()};
    struct Case {
        POINT point;
        UINT hit;
    };
    for (const Case& c : {Case{{190, 8}, plat::HTCLOSE}, Case{{170, 8}, plat::HTMINBUTTON}, Case{{50, 8}, plat::HTCLIENT},
                          Case{{199, 8}, plat::HTCLIENT}, Case{{190, 0}, plat::HTCLIENT}})
        EXPECT_EQ(flags.HitTestCaption(c.point, caption), c.hit) << c.point.x << "," << c.point.y;

    // Hover and press states: told only when they change, drawn as raised and sunken frames.
    const RECT close = flags.GetCaptionButtonRect(plat::HTCLOSE, caption);
    EXPECT_TRUE(flags.OnCaptionMouse(POINT{190, 8}, caption, true, false));
    EXPECT_FALSE(flags.OnCaptionMouse(POINT{191, 9}, caption, true, false));
    plat::Bitmap picture;
    ASSERT_TRUE(picture.Create(200, caption.bottom));
    {
        plat::DC dc(picture);
        flags.PaintCaption(dc, caption);
    }
    EXPECT_EQ(picture.GetPixel(close.left, close.top), plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_TRUE(flags.OnCaptionMouse(POINT{190, 8}, caption, true, true));
    {
        plat::DC dc(picture);
        flags.PaintCaption(dc, caption);
    }
    EXPECT_EQ(picture.GetPixel(close.left, close.top), plat::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(flags.OnCaptionMouse(POINT{-1, -1}, caption, false, false));

    // Ctrl: every visible tool box of the same dock bar; the left one stays.
    flags.OnCaptionButton(plat::HTMINBUTTON, MK_CONTROL);
    for (UINT id : {3000u, 3001u, 3002u, 3004u})
        EXPECT_TRUE(frame.GetToolBox(id)->IsMinimized()) << id;
    EXPECT_FALSE(frame.GetToolBox(3005)->IsMinimized());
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

    flags.OnCaptionButton(plat::HTCLOSE, 0);
    EXPECT_FALSE(frame.IsPaneVisible(3000));
    CloseAndExit();
}

TEST_F(MainFrame, RemovedCommandsStillArriveThroughTheirKeys)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    std::vector<std::wstring> boxes;
    plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return plat::IDOK;
    });
    // F1 (First Steps) shows nothing: no help documents come with the
    // program. Ctrl+N (New) makes no document.
    frame.SendMessage(WM_COMMAND, 32871);
    frame.SendMessage(WM_COMMAND, 57600);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : WideToUtf8(boxes[0]));
    EXPECT_TRUE(app->GetDocTemplate()->GetDocuments().empty());
    plat::SetMessageBoxHandler(previous);
    // The plug-in list has left the menus but still opens on its command.
    InputScript script;
    std::wstring opened;
    script.Start({[&] {
        if (CGuiFontDialog* dialog = CGuiFontDialog::GetRunningDialog()) {
            opened = dialog->GetWindowText();
            dialog->EndDialog(plat::IDOK);
        }
    }});
    frame.SendMessage(WM_COMMAND, 32872);
    EXPECT_EQ(opened, L"Plugins");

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
    const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    EXPECT_FALSE(overlap);
    const RECT window = frame.GetNormalRect();
    EXPECT_LE(std::max(a.right, b.right), window.right);
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
    CloseAndExit();
}
