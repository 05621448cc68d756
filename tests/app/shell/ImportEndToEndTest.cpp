#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/importui/CImportDlg.h"
#include "kelvora-app/importui/COptionDlg.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "signals/CSignal.h"

#include "../../exchange/Mdf4Fixture.h"
#include "../../ui/GuiTestSupport.h"
#include "DocumentTestSupport.h"
#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "ModalScript.h"
#include "PumpUntil.h"
#include "platform/Bitmap.h"
#include "platform/FileDialog.h"
#include "platform/ForegroundWindow.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WindowGrab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>
#include "TestPaths.h"

using namespace mdf4_test;

namespace {

// Everything the test needs comes from ProfileFolder; the subclass only gives the suite its own
// name.
class ImportEndToEnd : public app_test::ProfileFolder {};

// Two channel groups acquired as "Fast" (a sine and a ramp) and "Slow" (a level).
void WriteFixture(const std::filesystem::path& path)
{
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;
    {
        // 200 records of 10 bytes each: an 8-byte master time followed by two one-byte values.
        Cg fast{0, 200, 10};
        fast.acquisitionName = w.AddText("TX", "Fast", 1);
        // The fields 8 and 9 match the byte at which each one-byte value follows the 8-byte master
        // in a record.
        const std::uint64_t cn = AddCnChain(w, {Master(), {"Sine", 0, 0, 0, 0, 8, 8}, {"Ramp", 0, 0, 0, 0, 9, 8}});
        std::vector<Bytes> rows;
        // Times run 0, 0.05 … 9.95. The sine value 128 + 100·sin(i/10) stays within 28…228 and the
        // ramp within 0…199, so both fit a uint8 without wrapping.
        for (int i = 0; i < 200; ++i)
            rows.push_back(Record()
                               .F64(0.05 * i)
                               .U8(static_cast<std::uint8_t>(128 + 100 * std::sin(i / 10.0)))
                               .U8(static_cast<std::uint8_t>(i))
                               .bytes);
        groups.push_back(AddDg(w, AddCg(w, fast, cn), w.AddDT(Concat(rows))));
    }
    {
        // Two records of 9 bytes: the master plus one level byte.
        Cg slow{0, 2, 9};
        slow.acquisitionName = w.AddText("TX", "Slow", 1);
        const std::uint64_t cn = AddCnChain(w, {Master(), {"Level", 0, 0, 0, 0, 8, 8}});
        // Level 3 at time 0 and level 7 at time 5.
        groups.push_back(AddDg(w, AddCg(w, slow, cn), w.AddDT(Concat({Record().F64(0).U8(3).bytes,
                                                                       Record().F64(5).U8(7).bytes}))));
    }
    // Links the groups in the order they were added, Fast then Slow, before the file is saved.
    ChainDataGroups(w, groups);
    w.Save(path);
}

// Depth-first pre-order step. It returns the first child if there is one, otherwise the next
// sibling of the item or of its nearest ancestor that has one. After the last item it returns
// nullptr, which ends the loop that uses it.
HTREEITEM NextItem(const CTreeCtrl& tree, HTREEITEM item)
{
    if (HTREEITEM child = tree.GetChildItem(item))
        return child;
    for (; item != nullptr; item = tree.GetParentItem(item))
        if (HTREEITEM sibling = tree.GetNextSiblingItem(item))
            return sibling;
    return nullptr;
}

// Clicks the middle of the control's client area; the point is in client coordinates, for example
// (40, 12) for an 80×24 button.
void ClickCenter(plat::Wnd& button)
{
    RECT client;
    button.GetClientRect(&client);
    plat::SimulateClick(button, plat::MouseButton::Left, POINT{client.Width() / 2, client.Height() / 2});
}

// PrintWindowTree fills the 1×1 bitmap. The PNG is written only when that succeeds, so a failed
// capture leaves no file and does not fail the test.
void Grab(plat::Wnd& window, const char* name)
{
    plat::Bitmap picture(1, 1);
    if (PrintWindowTree(window, picture))
        picture.SaveAsPng(kvtest::PicturePath(name));
}

// Yields nullptr when the running dialog is of another type, so it doubles as a step predicate
// meaning "this dialog is up".
template <class Dialog>
Dialog* As(CGuiFontDialog* running)
{
    return dynamic_cast<Dialog*>(running);
}

TEST_F(ImportEndToEnd, TheImportCommandImportsTheCheckedChannelsOfAFileIntoTheGraph)
{
    // The external tool writes the trace given by the second argument. Paths are single-quoted for
    // the shell, and a non-zero exit stops the test.
    const auto tool = std::filesystem::path(kvtest::BuildDir()) / "tools" / "make-sample-trace";
    const auto trace = Path("sample.kvtrace");
    ASSERT_EQ(std::system(("'" + tool.string() + "' '" + trace.string() + "' 0.2 > /dev/null").c_str()), 0);
    const auto fixture = Path("measured.mf4");
    WriteFixture(fixture);
    // The app builds a plain CKelvoraDoc for each document; the factory is cleared again at the
    // end.
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    app_test::MessageBoxes boxes;
    // Every file dialog is accepted with the fixture, so the Add button picks it without UI. The
    // previous handler is kept and restored after the app's scope ends.
    const plat::FileDialogHandler previousFiles = plat::SetFileDialogHandler([&](const plat::FileDialogRequest&) {
        plat::FileDialogResult result;
        result.accepted = true;
        result.files = {fixture};
        return result;
    });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        // The trace is passed as the command line, so the app opens it as the active document.
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        ASSERT_TRUE(app_test::PumpUntil([&] { return app.GetActiveChildFrame() != nullptr; }));
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetActiveDocument());
        ASSERT_NE(document, nullptr);
        // Signals from the trace occupy indexes below this count; imported signals are appended
        // after it.
        const std::size_t before = document->GetSignals().size();

        std::size_t shown = 0;
        // Every message box is recorded and answered with OK. The count in shown lets the last
        // script step wait until the result message has appeared.
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
            boxes.shown.push_back(request);
            shown = boxes.shown.size();
            return plat::IDOK;
        });
        bool slowUnchecked = false;
        using Step = app_test::ModalScript::Step;
        // Steps run in order, each waiting for its predicate: click Add; once the listed file's
        // row button is enabled, click it to open the options; uncheck Slow and confirm; click
        // Import; when the import has finished and a box was shown, capture the dialog and cancel
        // it.
        app_test::ModalScript user({
            Step{As<CImportDlg>, [](CGuiFontDialog& d) { ClickCenter(*d.GetDlgItem(CImportDlg::IdAdd)); }},
            Step{[](CGuiFontDialog* d) { return As<CImportDlg>(d) && As<CImportDlg>(d)->GetFileList().IsRowButtonEnabled(); },
                 [](CGuiFontDialog& d) { static_cast<CImportDlg&>(d).GetFileList().ClickRowButton(); }},
            Step{[](CGuiFontDialog* d) { return As<COptionDlg>(d) && As<COptionDlg>(d)->ArePagesShown(); },
                 [&](CGuiFontDialog& d) {
                     auto& options = static_cast<COptionDlg&>(d);
                     CCheckboxTreeCtrl& tree = options.GetSignalPage().GetTree();
                     for (HTREEITEM item = tree.GetRootItem(); item != nullptr && !slowUnchecked; item = NextItem(tree, item))
                         if (tree.GetItemText(item) == L"Slow") {
                             // Toggle flips the group's check, and the expected result (only Sine
                             // and Ramp) requires it to end up unchecked.
                             tree.Toggle(item);
                             slowUnchecked = true;
                         }
                     Grab(options, "import_options_dialog_checked.png");
                     // OK closes the options and returns to the import dialog, where the next step
                     // clicks Import.
                     ClickCenter(*options.GetDlgItem(plat::IDOK));
                 }},
            Step{As<CImportDlg>, [](CGuiFontDialog& d) { ClickCenter(*d.GetDlgItem(CImportDlg::IdImport)); }},
            Step{[&](CGuiFontDialog* d) { return As<CImportDlg>(d) && !As<CImportDlg>(d)->IsImportRunning() && shown > 0; },
                 [](CGuiFontDialog& d) {
                     Grab(d, "import_dialog_done.png");
                     ClickCenter(*d.GetDlgItem(plat::IDCANCEL));
                 }},
        });

        // Ctrl+I typed into the graph, through the frame's keys; the dialogs
        // run while the command's message is served.
        auto* child = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(child, nullptr);
        auto* graph = dynamic_cast<CVisGraph*>(child->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
        // The main frame is raised and its messages pumped before focus moves to the graph, so the
        // simulated key reaches the graph.
        plat::SetForegroundWindow(*app.GetMainFrame());
        plat::PumpMessages();
        graph->SetFocus();
        plat::SimulateKey(*graph, 'I', {}, MK_CONTROL);
        // Waits up to 90 s for all steps and for no dialog to remain open; the failure message
        // shows how far the script got.
        EXPECT_TRUE(app_test::PumpUntil([&] { return user.Finished() && CGuiFontDialog::GetRunningDialog() == nullptr; },
                                        std::chrono::seconds(90)))
            << user.StepsDone() << " steps done";
        ASSERT_FALSE(user.TimedOut()) << user.StepsDone() << " steps done";
        EXPECT_TRUE(slowUnchecked);

        // Exactly one box: an error or a second message would change the count.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"The selected files have been imported successfully.");
        std::vector<std::wstring> added;
        // Only the appended signals are collected, and they are sorted so the check does not
        // depend on the order of the import.
        for (std::size_t i = before; i < document->GetSignals().size(); ++i)
            added.push_back(document->GetSignals()[i]->GetName());
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, (std::vector<std::wstring>{L"Ramp", L"Sine"})) << "the unchecked folder stays out";

        // The new rows come last: the wheel scrolls them into view.
        const RECT plotArea = graph->Layout.GetPlotRect();
        const POINT inPlot{(plotArea.left + plotArea.right) / 2, (plotArea.top + plotArea.bottom) / 2};
        // Each -120 wheel step scrolls one notch down. The loop ends once RowScrollPos stops
        // changing or after 50 turns. last starts at -1, so the first turn always runs.
        for (int turn = 0, last = -1; turn < 50 && graph->Layout.RowScrollPos != last; ++turn) {
            last = graph->Layout.RowScrollPos;
            plat::SimulateWheel(*graph, inPlot, -120);
        }
        // The new rows that are in view show their curves (their data may
        // still be on its way when the first picture is done).
        const RECT area = graph->Layout.GetPlotRect();
        // Returns an empty list while the picture is unfinished or cannot be printed, which makes
        // the wait loop below try again.
        auto curvesOfNewRows = [&] {
            std::vector<std::pair<std::wstring, int>> columns;
            plat::Bitmap plot;
            if (!app_test::WaitForFinishedPicture(*graph) || !graph->PrintClient(plot))
                return columns;
            // Clipped to the bitmap so the pixel scan stays inside it.
            const int right = std::min(static_cast<int>(area.right), plot.Width());
            graph->MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
                const int top = std::max(row.StackTop, static_cast<int>(area.top));
                const int bottom = std::min({row.StackBottom, static_cast<int>(area.bottom), plot.Height()});
                // Skips trace rows (index below before), rows above the window, and rows with
                // fewer than 30 visible pixels. Returning true continues the visit.
                if (static_cast<std::size_t>(row.Index) < before || row.StackBottom < 0 || bottom - top < 30)
                    return true;
                CSignal& signal = *document->GetSignals()[static_cast<std::size_t>(row.Index)];
                columns.emplace_back(signal.GetName(), app_test::CurveColumns(plot, signal.GetCurveColor(),
                                                                              static_cast<int>(area.left), right, top, bottom));
                return true;
            });
            return columns;
        };
        std::vector<std::pair<std::wstring, int>> columns;
        // Retries until every visible new row shows more than 20 curve columns. The result is not
        // checked here; the assertions below report the last attempt.
        app_test::PumpUntil([&] {
            columns = curvesOfNewRows();
            return !columns.empty() && std::all_of(columns.begin(), columns.end(), [](const auto& c) { return c.second > 20; });
        });
        ASSERT_FALSE(columns.empty()) << "a new row in view";
        for (const auto& [name, count] : columns)
            EXPECT_GT(count, 20) << name;
        plat::Bitmap picture(1, 1);
        ASSERT_TRUE(plat::GrabWindow(*app.GetMainFrame(), picture));
        picture.SaveAsPng(kvtest::PicturePath("import_main_window.png"));
        // ExitInstance runs before the app object is destroyed at the end of the scope.
        app.ExitInstance();
    }
    plat::SetFileDialogHandler(previousFiles);
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
