#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "platform/MessageLoop.h"
#include "signals/CSignal.h"

#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"

#include <chrono>
#include <cstdlib>

namespace {

class SignalsToolBoxApp : public app_test::ProfileFolder {};

int RowOf(CSignalListCtrl& list, const CSignal* signal)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetRowSignal(row) == signal)
            return row;
    return -1;
}

// The started program shows the sample trace in the Signals window grouped
// by data source; unchecking a signal hides it in the views, a selection
// made in a view shows in the list, and closing the document while the box
// shows it (with groups off) lets go of everything.
TEST_F(SignalsToolBoxApp, FollowsTheDocumentInTheStartedProgram)
{
    const std::filesystem::path trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));

    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        app_test::PumpFor(std::chrono::milliseconds(200));
        CMainFrame& frame = *app.GetMainFrame();
        auto* box = dynamic_cast<CSignalToolBox*>(frame.GetToolBox(3005));
        ASSERT_NE(box, nullptr);
        if (!frame.IsPaneVisible(3005))
            frame.SendMessage(WM_COMMAND, 32786, 0);
        box->Sync(false, true);
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetActiveDocument());
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(box->GetDocument(), document);
        CSignalListCtrl& list = box->GetList();
        ASSERT_GT(list.GetItemCount(), 0);
        ASSERT_NE(list.GetRowGroup(0), nullptr);
        EXPECT_TRUE(list.GetRowGroup(0)->IsDataSource());

        // Unchecking hides the signal in the graph.
        CSignal* torque = nullptr;
        for (CSignal* signal : document->GetSignals())
            if (signal->GetName() == L"Torque")
                torque = signal;
        ASSERT_NE(torque, nullptr);
        ASSERT_TRUE(torque->IsShown());
        list.ToggleCheck(RowOf(list, torque), CSignalListCtrlItem::Mixed);
        plat::PumpMessages();
        EXPECT_FALSE(torque->IsShown());

        // A selection changed by a view shows in the list.
        CSignal* speed = document->GetSignals().front();
        document->SelectSignals(-4, 0);
        speed->SetSelected(true);
        auto* child = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(child, nullptr);
        auto* window = dynamic_cast<CKelvoraVisWnd*>(child->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(window, nullptr);
        window->NotifySelectionChanged(nullptr);
        EXPECT_NE(list.GetItemState(RowOf(list, speed), LVIS_SELECTED), 0u);

        // Groups off, then the window closes with the box showing the document.
        document->GetSignalListSettings().IncludeGroups = false;
        box->Sync(false, false);
        frame.SendMessage(WM_CLOSE);
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        EXPECT_EQ(list.GetItemCount(), 0);
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
