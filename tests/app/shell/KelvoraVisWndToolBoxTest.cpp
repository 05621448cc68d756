#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"

#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/shell/CMainFrame.h"

#include <optional>
#include <utility>

namespace {

class VisWndToolBoxes : public app_test::ProfileFolder {};

// The graph of a running program keeps the Properties tool box in step with
// the selection by mode, owner, active view and focus, and the Signals tool
// box copies the selection whenever the window announces a change.
TEST_F(VisWndToolBoxes, PropertiesFollowTheSelectionByModeAndSignalsCopyIt)
{
    const auto trace = Path("boxes.kvtrace");
    app_test::WriteTrace(trace, {{L"a", std::vector<std::vector<std::int64_t>>(3, {10, 20})}});
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        ASSERT_TRUE(app_test::PumpUntil([&] { return app.GetActiveChildFrame() != nullptr; }));
        auto* child = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(child, nullptr);
        CKelvoraView* view = child->GetKelvoraView();
        CKelvoraVisWnd* graph = view->GetActiveVisWnd();
        ASSERT_NE(graph, nullptr);
        graph->SetView(view);
        CKelvoraDoc& document = view->GetDocument();
        document.GetSignals()[0]->SetSelected(true);
        document.GetSignals()[2]->SetSelected(true);

        CMainFrame& frame = *app.GetMainFrame();
        const int other = 0;
        const void* owner = nullptr;
        std::optional<std::pair<const void*, std::size_t>> shown;
        int signalSyncs = 0;
        frame.m_hooks.propertiesOwner = [&] { return owner; };
        frame.m_hooks.setPropertyObjects = [&](const void* newOwner, const std::vector<CSignal*>& signals) {
            owner = newOwner;
            shown = std::make_pair(newOwner, signals.size());
        };
        frame.m_hooks.showSignalSelection = [&](CKelvoraDoc&) { ++signalSyncs; };

        struct Step {
            int mode;
            bool focus;
            const void* ownerBefore;
            std::optional<std::pair<const void*, std::size_t>> expected;
            const char* what;
        };
        const std::pair<const void*, std::size_t> fromGraph{graph, 2};
        const std::pair<const void*, std::size_t> cleared{nullptr, 0};
        const Step steps[] = {
            {2, false, nullptr, std::nullopt, "activation without the focus"},
            {1, false, nullptr, std::nullopt, "a change without the focus, owned by none"},
            {1, true, nullptr, fromGraph, "a change with the focus"},
            {1, false, graph, fromGraph, "the owner follows its changes without the focus"},
            {2, false, graph, std::nullopt, "activation needs the focus even for the owner"},
            {2, true, &other, fromGraph, "activation with the focus takes the box over"},
            {0, false, &other, std::nullopt, "another owner's box is not cleared"},
            {0, true, graph, cleared, "the owner clears the box"},
        };
        for (const Step& step : steps) {
            if (step.focus)
                graph->SetFocus();
            else
                view->GetTabBar().SetFocus();
            plat::PumpMessages();
            ASSERT_EQ(plat::Wnd::GetFocus() == graph, step.focus) << step.what;
            owner = step.ownerBefore;
            shown.reset();
            graph->UpdatePropertyToolBox(step.mode);
            EXPECT_EQ(shown, step.expected) << step.what;
        }

        // A window outside the active view leaves the box alone.
        graph->SetView(nullptr);
        graph->SetFocus();
        owner = nullptr;
        shown.reset();
        graph->UpdatePropertyToolBox(2);
        EXPECT_FALSE(shown.has_value());
        graph->SetView(view);

        app_test::RecordingView recording;
        document.AddView(&recording);
        signalSyncs = 0;
        graph->NotifySelectionChanged(nullptr);
        EXPECT_EQ(recording.hints, std::vector<int>{2});
        EXPECT_EQ(signalSyncs, 1);
        graph->NotifySelectionChanged(&recording);
        EXPECT_EQ(recording.hints, std::vector<int>{2}) << "never told back to the sender";
        EXPECT_EQ(signalSyncs, 2);
        document.RemoveView(&recording);

        frame.m_hooks = ToolBoxHooks{};
        frame.SendMessage(WM_CLOSE);
        plat::PumpMessages();
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
