/*
 * Starts the program on the sample trace, shows the property tool box and selects three graph rows
 * by clicking their names; the tool box then holds those three signals. Typing a width into the
 * grid's Line Width row and pressing Return must set it on all three. After a screenshot the
 * program closes, and the trace is opened again with no application, through the test host, to
 * check that the three rows kept the width in the file. LineWidthOf reads the width back from a
 * signal's property tree.
 */
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/CPropertyToolBox.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "ui/CFloatProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/PropertyEditing.h"

#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <cstdlib>
#include "TestPaths.h"

namespace {

class PropertiesEndToEnd : public app_test::ProfileFolder {};

// Looks up Display / Line Width in the signal's property tree and returns -1 when the group or
// property is missing or is not a float property, so the 4.0 checks fail instead of crashing.
double LineWidthOf(CSignal* signal)
{
    const CPropertyGroup* display = signal->GetPropertyTree()->FindGroup(L"Display");
    auto* width = display != nullptr ? dynamic_cast<CFloatProperty*>(display->FindProperty(L"Line Width")) : nullptr;
    return width != nullptr ? width->GetValue() : -1;
}

// Three rows selected in the graph show their common properties; a width
// typed into the box reaches all three rows, is drawn, and is in the trace
// when it is opened again.
TEST_F(PropertiesEndToEnd, ALineWidthTypedForThreeGraphRowsReachesThemAndIsSaved)
{
    const auto trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    std::vector<std::wstring> names;
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        ASSERT_TRUE(app_test::PumpUntil([&] { return app.GetActiveChildFrame() != nullptr; }));
        CMainFrame& frame = *app.GetMainFrame();
        frame.ShowToolBox(3002);
        auto* properties = dynamic_cast<CPropertyToolBox*>(frame.GetToolBox(3002));
        ASSERT_NE(properties, nullptr);
        auto* child = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        auto* graph = dynamic_cast<CVisGraph*>(child->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
        // The name column's width sets where the clicks land, so the test waits until layout has
        // given it a width.
        ASSERT_TRUE(app_test::PumpUntil([&] { return graph->Layout.NameColumnWidth > 0; }));

        std::vector<POINT> cells;
        graph->MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
            // Only rows more than 10 pixels tall are used, so a click in the middle of the name
            // column lands clearly inside the row; the first three such rows are taken.
            if (cells.size() < 3 && row.StackBottom - row.StackTop > 10)
                cells.push_back(POINT{graph->Layout.NameColumnWidth / 2, (row.StackTop + row.StackBottom) / 2});
            return true;
        });
        ASSERT_EQ(cells.size(), 3u);
        graph->SetFocus();
        plat::SimulateClick(*graph, plat::MouseButton::Left, cells[0]);
        // MK_CONTROL adds the row to the selection, so the second and third clicks extend it
        // instead of replacing the first.
        plat::SimulateClick(*graph, plat::MouseButton::Left, cells[1], MK_CONTROL);
        plat::SimulateClick(*graph, plat::MouseButton::Left, cells[2], MK_CONTROL);
        // The selection reaches the tool box through messages, so the test pumps until it lists
        // exactly three objects.
        ASSERT_TRUE(app_test::PumpUntil([&] {
            return properties->GetObjects() != nullptr && properties->GetObjects()->size() == 3;
        }));
        EXPECT_EQ(properties->GetOwner(), graph);
        // The list is copied because it belongs to the tool box, and the names are kept for the
        // check after reopening.
        std::vector<CSignal*> selected = *properties->GetObjects();
        for (CSignal* signal : selected)
            names.push_back(signal->GetName());

        CPropertyCtrl& grid = properties->GetGrid();
        grid.SelectRow(grid.FindRow(L"Display", L"Line Width"), true);
        grid.SetFocus();
        // The key goes to the selected row, and the in-place editor is expected to open from it;
        // the editor is found as the grid's child with InPlaceEditorId, and Return in it commits
        // the value.
        plat::SimulateKey(grid, '4', L"4");
        ASSERT_TRUE(app_test::PumpUntil([&] { return grid.GetDlgItem(InPlaceEditorId) != nullptr; }));
        plat::PumpMessages();
        plat::SimulateKey(*grid.GetDlgItem(InPlaceEditorId), VK_RETURN, L"\r");
        plat::PumpMessages();
        for (CSignal* signal : selected)
            EXPECT_EQ(LineWidthOf(signal), 4.0) << signal->GetName();
        // The description pane names the selected property.
        EXPECT_EQ(grid.GetSelectedProperty()->GetName(), L"Line Width");

        // Extra pumping lets repaints finish before the frame is grabbed for the picture.
        for (int i = 0; i < 20; ++i)
            plat::PumpMessages();
        plat::Bitmap shot;
        ASSERT_TRUE(frame.Grab(shot));
        EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("properties-toolbox.png")));
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        // Closing the main frame must close the document, and the later reopen checks that the
        // width reached the file by then.
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    // Clears the factory so later tests do not create documents through it.
    CKelvoraApp::SetDocumentFactory(nullptr);
    ASSERT_EQ(names.size(), 3u);

    app_test::TestHost documentHost;
    app_test::OpenDocument reopened;
    ASSERT_TRUE(reopened->OnOpenDocument(trace.wstring()));
    // Counts the matches so that a renamed or missing signal fails the test, rather than passing
    // because no width was checked.
    int found = 0;
    for (CSignal* signal : reopened->GetSignals())
        if (std::find(names.begin(), names.end(), signal->GetName()) != names.end()) {
            ++found;
            EXPECT_EQ(LineWidthOf(signal), 4.0) << signal->GetName();
        }
    EXPECT_EQ(found, 3);
}

} // namespace
