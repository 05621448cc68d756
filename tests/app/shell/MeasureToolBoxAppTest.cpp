/*
 * Starts the program on a freshly written sample trace, with a document factory that makes a plain
 * CKelvoraDoc, focuses the second signal and checks that the Measure tool box's sections read that
 * document's red and blue cursors, blue after red. The box is then floated and hidden, and popped
 * up through the view host at a point. It must show again with its left edge at that x, its bottom
 * above that y and its auto close armed. A picture is saved in both states.
 */
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/measure/CMeasureToolBox.h"
#include "kelvora-app/views/IViewHost.h"

#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "platform/Bitmap.h"
#include "platform/CursorPos.h"
#include "platform/MessageLoop.h"

#include <cstdlib>
#include "TestPaths.h"

namespace {

class MeasureToolBoxApp : public app_test::ProfileFolder {};

// The sample trace with a focused signal fills the Measure box, docked and
// popped up above the pointer by "Measure with Cursors"; both are saved as
// pictures for a person to look at.
TEST_F(MeasureToolBoxApp, TheSampleTraceFillsTheBoxDockedAndPoppedUp)
{
    const auto trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        // InitInstance opens the trace, but the child frame appears later; without this wait the
        // host may have no active document yet.
        ASSERT_TRUE(app_test::PumpUntil([&] { return app.GetActiveChildFrame() != nullptr; }));
        CMainFrame& frame = *app.GetMainFrame();
        auto* box = dynamic_cast<CMeasureToolBox*>(frame.GetToolBox(CMeasureToolBox::kId));
        ASSERT_NE(box, nullptr);
        CKelvoraDoc* document = host.GetActiveDocument();
        ASSERT_NE(document, nullptr);
        // The assert below makes sure the trace has a signal at index 1.
        document->SetFocusSignalIndex(1);
        ASSERT_NE(document->GetCurrentSignal(), nullptr);
        frame.ShowToolBox(CMeasureToolBox::kId);
        frame.UpdateToolBoxes(3001, nullptr, false);
        for (int i = 0; i < 20; ++i)
            plat::PumpMessages();

        const MeasureState& state = box->GetSections()[0]->GetState();
        EXPECT_EQ(state.document, document);
        EXPECT_NE(state.red, nullptr);
        EXPECT_NE(state.blue, nullptr);
        EXPECT_EQ(state.signal, document->GetCurrentSignal());
        EXPECT_GE(state.redIndex, 0);
        EXPECT_GT(state.blueIndex, state.redIndex);
        // Section 2 must read the same blue cursor position as section 0.
        EXPECT_EQ(box->GetSections()[2]->GetState().blueIndex, state.blueIndex);
        plat::Bitmap shot;
        ASSERT_TRUE(frame.Grab(shot));
        EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("measure-toolbox.png")));

        // "Measure with Cursors" on a hidden floating box.
        frame.FloatPane(CMeasureToolBox::kId, POINT{100, 100});
        frame.ShowPane(CMeasureToolBox::kId, false);
        for (int i = 0; i < 5; ++i)
            plat::PumpMessages();
        ASSERT_TRUE(box->IsFloating());
        // The pointer is placed where the pop-up is asked for.
        plat::SetCursorPos(POINT{400, 500});
        GetViewHost()->PopUpMeasureToolBox(POINT{400, 500});
        EXPECT_TRUE(frame.IsPaneVisible(CMeasureToolBox::kId));
        EXPECT_TRUE(box->IsAutoCloseArmed());
        const RECT popped = frame.GetPaneFrameRect(CMeasureToolBox::kId);
        EXPECT_EQ(popped.left, 400);
        // Popped up above the pointer: left edge at x 400, bottom above y 500.
        EXPECT_LT(popped.bottom, 500);
        for (int i = 0; i < 20; ++i)
            plat::PumpMessages();
        plat::Bitmap popup;
        ASSERT_TRUE(box->PrintWindow(popup));
        EXPECT_TRUE(popup.SaveAsPng(kvtest::PicturePath("measure-popup.png")));

        // The closed main frame ends the message loop, and only then is ExitInstance called.
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
