#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"

#include "core/TextHelpers.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/views/CTabTool.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/ForegroundWindow.h"
#include "platform/InputSimulator.h"
#include "signals/CSignal.h"

#include <chrono>
#include <optional>
#include <utility>

namespace {

constexpr UINT kFileClose = 57602;

// The program on real traces: the main window's title, the tool-box letters
// and what the view does when the desktop's settings change.
class MainWindowTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        first = Path("first.kvtrace");
        second = Path("second.kvtrace");
        app_test::WriteTrace(first, {{L"a", {{10, 20}, {15, 25}}}});
        app_test::WriteTrace(second, {{L"b", {{10, 20}}}});
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
        app = std::make_unique<CKelvoraApp>();
        host = std::make_unique<AppDocumentHost>(*app);
        ASSERT_TRUE(app->InitInstance({first.wstring()}));
        ASSERT_TRUE(app_test::PumpUntil([&] { return app->GetActiveChildFrame() != nullptr; }));
        frame = app->GetMainFrame();
    }
    void TearDown() override
    {
        if (frame != nullptr) {
            frame->m_hooks = ToolBoxHooks{};
            frame->SendMessage(WM_CLOSE);
            plat::PumpMessages();
            plat::RunMessageLoop();
        }
        if (app != nullptr)
            app->ExitInstance();
        host.reset();
        app.reset();
        CKelvoraApp::SetDocumentFactory(nullptr);
        ProfileFolder::TearDown();
    }
    CKelvoraView* ActiveView() const
    {
        auto* child = dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
        return child != nullptr ? child->GetKelvoraView() : nullptr;
    }
    bool TitleBecomes(const std::wstring& title)
    {
        return app_test::PumpUntil([&] { return frame->GetWindowText() == title; });
    }

    std::filesystem::path first, second;
    std::unique_ptr<CKelvoraApp> app;
    std::unique_ptr<AppDocumentHost> host;
    CMainFrame* frame = nullptr;
};

TEST_F(MainWindowTest, TitleNamesTheActiveDocument)
{
    EXPECT_TRUE(TitleBecomes(L"Kelvora Viewer - first.kvtrace")) << frame->GetWindowText();
    ASSERT_NE(app->OpenDocumentFile(second.wstring()), nullptr);
    EXPECT_TRUE(TitleBecomes(L"Kelvora Viewer - second.kvtrace")) << frame->GetWindowText();
    frame->SendMessage(WM_COMMAND, kFileClose, 0);
    EXPECT_TRUE(TitleBecomes(L"Kelvora Viewer - first.kvtrace")) << frame->GetWindowText();
    frame->SendMessage(WM_COMMAND, kFileClose, 0);
    ASSERT_TRUE(app_test::PumpUntil([&] { return app->GetActiveChildFrame() == nullptr; }));
    EXPECT_TRUE(TitleBecomes(L"Kelvora Viewer")) << frame->GetWindowText();
}

TEST_F(MainWindowTest, ToolBoxLettersWorkInTheGraphAndOnTheBackground)
{
    CKelvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CKelvoraVisWnd* graph = view->GetActiveVisWnd();
    ASSERT_NE(graph, nullptr);

    frame->ShowPane(kPropertiesToolBox, false);
    graph->SetFocus();
    plat::SimulateKey(*graph, 'P', L"P", MK_SHIFT);
    EXPECT_FALSE(frame->IsPaneVisible(kPropertiesToolBox)) << "not with Shift";
    graph->SetFocus();
    plat::SimulateKey(*graph, 'P', L"p");
    EXPECT_TRUE(frame->IsPaneVisible(kPropertiesToolBox));

    frame->ShowPane(kMeasureToolBox, false);
    graph->SetFocus();
    plat::SimulateKey(*graph, 'M', L"m");
    EXPECT_TRUE(frame->IsPaneVisible(kMeasureToolBox));

    // The MDI background, once no document is left.
    frame->SendMessage(WM_COMMAND, kFileClose, 0);
    ASSERT_TRUE(app_test::PumpUntil([&] { return app->GetActiveChildFrame() == nullptr; }));
    frame->ShowPane(kFlagsToolBox, false);
    plat::SimulateMdiClientKey(*frame, 'F', L"F", MK_CONTROL);
    EXPECT_FALSE(frame->IsPaneVisible(kFlagsToolBox)) << "not with Ctrl";
    plat::SimulateMdiClientKey(*frame, 'F', L"f");
    EXPECT_TRUE(frame->IsPaneVisible(kFlagsToolBox));
}

// The frame's keys (Ctrl+T table, Ctrl+G graph) pressed in the view or on
// the MDI background, as the window system delivers them: through Qt's
// shortcut map, which only serves shortcuts of the active window. (From the
// tool boxes: FrameAcceleratorsTest.)
TEST_F(MainWindowTest, FrameKeysReachTheFrameFromTheViewAndTheBackground)
{
    CKelvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    auto activeTab = [&] { return view->GetTabBar().GetCurSel(); };
    ASSERT_EQ(activeTab(), 0);
    // The activation arrives as an event of the window system.
    plat::SetForegroundWindow(*frame);
    plat::PumpMessages();

    view->GetActiveVisWnd()->SetFocus();
    plat::SimulateKey(*view->GetActiveVisWnd(), 'T', {}, MK_CONTROL);
    ASSERT_TRUE(app_test::PumpUntil([&] { return activeTab() == 1; })) << "Ctrl+T in the graph";

    view->GetActiveVisWnd()->SetFocus();
    plat::SimulateKey(*view->GetActiveVisWnd(), 'G', {}, MK_CONTROL);
    EXPECT_TRUE(app_test::PumpUntil([&] { return activeTab() == 0; })) << "Ctrl+G in the table";

    plat::SimulateMdiClientKey(*frame, 'T', {}, MK_CONTROL);
    EXPECT_TRUE(app_test::PumpUntil([&] { return activeTab() == 1; })) << "Ctrl+T on the MDI background";
}

// The window a tab shows takes the keys at once: after Ctrl+T Page Down
// moves the table's row, and after a click on a tab its window has them.
TEST_F(MainWindowTest, TheShownWindowTakesTheKeys)
{
    CKelvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CKelvoraVisWnd* graph = view->GetVisWnd(0);
    auto* table = dynamic_cast<CVisTable*>(view->GetVisWnd(1));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(table, nullptr);
    plat::SetForegroundWindow(*frame);
    plat::PumpMessages();
    const auto keysAt = [](const plat::Wnd* window) {
        return app_test::PumpUntil([&] { return plat::Wnd::GetFocus() == window; }, std::chrono::seconds(5));
    };

    graph->SetFocus();
    ASSERT_TRUE(keysAt(graph));
    plat::SimulateKey(*graph, 'T', {}, MK_CONTROL);
    ASSERT_TRUE(app_test::PumpUntil([&] { return view->GetTabBar().GetCurSel() == 1; }));
    ASSERT_TRUE(keysAt(table)) << "Ctrl+T";
    // The user's next key goes where the focus is.
    ASSERT_FALSE(table->HasMarkedRow);
    plat::SimulateKey(*plat::Wnd::GetFocus(), VK_NEXT);
    EXPECT_TRUE(table->HasMarkedRow);

    CTabTool& tabs = view->GetTabBar();
    plat::SimulateClick(tabs, plat::MouseButton::Left, POINT{3, 5});
    ASSERT_EQ(tabs.GetCurSel(), 0);
    EXPECT_TRUE(keysAt(graph)) << "a click on the Graph tab";
    plat::SimulateClick(tabs, plat::MouseButton::Left, POINT{tabs.GetHeight() + 60, 5});
    ASSERT_EQ(tabs.GetCurSel(), 1);
    EXPECT_TRUE(keysAt(table)) << "a click on the Table tab";
}

// Ctrl+A in the Signals filter selects its text, as in every edit field,
// and leaves the signals' selection alone.
TEST_F(MainWindowTest, CtrlAInTheSignalsFilterSelectsItsText)
{
    auto* box = dynamic_cast<CSignalToolBox*>(frame->GetToolBox(kSignalsToolBox));
    ASSERT_NE(box, nullptr);
    frame->ShowPane(kSignalsToolBox, true);
    plat::SetForegroundWindow(*frame);
    plat::PumpMessages();
    CSignalFilterEdit& filter = box->GetFilterEdit();
    filter.SetFocus();
    ASSERT_TRUE(app_test::PumpUntil([&] { return plat::Wnd::GetFocus() == &filter; }));
    filter.SetText(L"eng");
    filter.SetSel(3, 3);
    CKelvoraDoc& document = ActiveView()->GetDocument();
    for (CSignal* signal : document.GetSignals())
        signal->SetSelected(false);

    plat::SimulateKey(filter, 'A', {}, MK_CONTROL);
    plat::PumpMessages();
    EXPECT_EQ(filter.GetEditText(), L"eng");
    EXPECT_EQ(filter.GetSelectedText(), L"eng");
    for (CSignal* signal : document.GetSignals())
        EXPECT_FALSE(signal->IsSelected()) << WideToUtf8(signal->GetName());
}

// No help documents come with the program: F1, in the view or on the
// background, neither opens anything nor complains.
TEST_F(MainWindowTest, F1DoesNothing)
{
    CKelvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    app_test::MessageBoxes boxes;
    // The command the key sends passes here first on its way through the frame.
    int arrived = 0;
    frame->m_hooks.signalsCmdMsg = [&](UINT id, plat::CommandState* state) {
        arrived += state == nullptr && id == 32871;
        return false;
    };
    plat::SetForegroundWindow(*frame);
    plat::PumpMessages();
    view->GetActiveVisWnd()->SetFocus();
    plat::SimulateKey(*view->GetActiveVisWnd(), VK_F1);
    ASSERT_TRUE(app_test::PumpUntil([&] { return arrived == 1; })) << "F1 in the view";
    plat::SimulateMdiClientKey(*frame, VK_F1);
    ASSERT_TRUE(app_test::PumpUntil([&] { return arrived == 2; })) << "F1 on the background";
    plat::PumpMessages();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : WideToUtf8(boxes.shown[0].text));
}

// A change of the desktop's colours or settings, and rows shown or hidden,
// show the selection in the Properties tool box again for its owner.
TEST_F(MainWindowTest, RefreshesShowTheSelectionToThePropertiesOwner)
{
    CKelvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CKelvoraVisWnd* graph = view->GetActiveVisWnd();
    ASSERT_NE(graph, nullptr);
    CKelvoraDoc& document = view->GetDocument();
    document.GetSignals()[1]->SetSelected(true);

    const void* owner = graph;
    std::vector<std::pair<const void*, std::size_t>> shown;
    frame->m_hooks.propertiesOwner = [&] { return owner; };
    frame->m_hooks.setPropertyObjects = [&](const void* newOwner, const std::vector<CSignal*>& signals) {
        owner = newOwner;
        shown.emplace_back(newOwner, signals.size());
    };
    const std::vector<std::pair<const void*, std::size_t>> once{{graph, 1}};

    for (const UINT message : {WM_SYSCOLORCHANGE, WM_SETTINGCHANGE}) {
        shown.clear();
        view->SendMessage(message);
        EXPECT_EQ(shown, once) << message;
    }
    shown.clear();
    document.UpdateAllViews(nullptr, 7, nullptr);
    EXPECT_EQ(shown, once) << "rows shown or hidden";
    shown.clear();
    view->Refresh();
    EXPECT_EQ(shown, once) << "Refresh";
}

} // namespace
