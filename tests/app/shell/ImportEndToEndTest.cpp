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
#include "PumpUntil.h"
#include "platform/Bitmap.h"
#include "platform/FileDialog.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WindowGrab.h"

#include <cmath>
#include <cstdlib>

using namespace mdf4_test;

namespace {

class ImportEndToEnd : public app_test::ProfileFolder {};

// Two channel groups acquired as "Fast" (a sine and a ramp) and "Slow" (a level).
void WriteFixture(const std::filesystem::path& path)
{
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;
    {
        Cg fast{0, 200, 10};
        fast.acquisitionName = w.AddText("TX", "Fast", 1);
        const std::uint64_t cn = AddCnChain(w, {Master(), {"Sine", 0, 0, 0, 0, 8, 8}, {"Ramp", 0, 0, 0, 0, 9, 8}});
        std::vector<Bytes> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(Record()
                               .F64(0.05 * i)
                               .U8(static_cast<std::uint8_t>(128 + 100 * std::sin(i / 10.0)))
                               .U8(static_cast<std::uint8_t>(i))
                               .bytes);
        groups.push_back(AddDg(w, AddCg(w, fast, cn), w.AddDT(Concat(rows))));
    }
    {
        Cg slow{0, 2, 9};
        slow.acquisitionName = w.AddText("TX", "Slow", 1);
        const std::uint64_t cn = AddCnChain(w, {Master(), {"Level", 0, 0, 0, 0, 8, 8}});
        groups.push_back(AddDg(w, AddCg(w, slow, cn), w.AddDT(Concat({Record().F64(0).U8(3).bytes,
                                                                       Record().F64(5).U8(7).bytes}))));
    }
    ChainDataGroups(w, groups);
    w.Save(path);
}

// Plays the user inside the modal dialogs, one step per timer tick: add the
// file, open its settings, uncheck the "Slow" folder, confirm, import, close.
class DialogDriver : public plat::Wnd {
public:
    int stage = 0;
    std::size_t* boxesShown = nullptr;

protected:
    void OnTimer(UINT) override
    {
        CGuiFontDialog* running = CGuiFontDialog::GetRunningDialog();
        if (auto* options = dynamic_cast<COptionDlg*>(running)) {
            if (stage == 2 && options->ArePagesShown()) {
                CCheckboxTreeCtrl& tree = options->GetSignalPage().GetTree();
                for (HTREEITEM item = tree.GetRootItem(); item != nullptr && stage == 2; item = Next(tree, item)) {
                    if (tree.GetItemText(item) == L"Slow") {
                        tree.Toggle(item);
                        stage = 3;
                    }
                }
                Grab(*options, "import_options_dialog_checked.png");
                Click(*options->GetDlgItem(plat::IDOK));
            }
            return;
        }
        auto* dialog = dynamic_cast<CImportDlg*>(running);
        if (dialog == nullptr)
            return;
        if (stage == 0) {
            stage = 1;
            Click(*dialog->GetDlgItem(CImportDlg::IdAdd));
        } else if (stage == 1 && dialog->GetFileList().IsRowButtonEnabled()) {
            stage = 2;
            dialog->GetFileList().ClickRowButton();
        } else if (stage == 3) {
            stage = 4;
            Click(*dialog->GetDlgItem(CImportDlg::IdImport));
        } else if (stage == 4 && !dialog->IsImportRunning() && boxesShown != nullptr && *boxesShown > 0) {
            stage = 5;
            Grab(*dialog, "import_dialog_done.png");
            Click(*dialog->GetDlgItem(plat::IDCANCEL));
        }
    }

private:
    static HTREEITEM Next(const CTreeCtrl& tree, HTREEITEM item)
    {
        if (HTREEITEM child = tree.GetChildItem(item))
            return child;
        for (; item != nullptr; item = tree.GetParentItem(item))
            if (HTREEITEM sibling = tree.GetNextSiblingItem(item))
                return sibling;
        return nullptr;
    }
    static void Click(plat::Wnd& button)
    {
        RECT client;
        button.GetClientRect(&client);
        plat::SimulateClick(button, plat::MouseButton::Left, POINT{client.Width() / 2, client.Height() / 2});
    }
    static void Grab(plat::Wnd& window, const char* name)
    {
        plat::Bitmap picture(1, 1);
        if (PrintWindowTree(window, picture))
            picture.SaveAsPng(std::filesystem::path(KV_TEST_BUILD_DIR) / name);
    }
};

TEST_F(ImportEndToEnd, ControlIImportsTheCheckedChannelsOfAFileIntoTheGraph)
{
    const auto tool = std::filesystem::path(KV_TEST_BUILD_DIR) / "tools" / "make-sample-trace";
    const auto trace = Path("sample.kvtrace");
    ASSERT_EQ(std::system(("'" + tool.string() + "' '" + trace.string() + "' 0.2 > /dev/null").c_str()), 0);
    const auto fixture = Path("measured.mf4");
    WriteFixture(fixture);
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    app_test::MessageBoxes boxes;
    const plat::FileDialogHandler previousFiles = plat::SetFileDialogHandler([&](const plat::FileDialogRequest&) {
        plat::FileDialogResult result;
        result.accepted = true;
        result.files = {fixture};
        return result;
    });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        ASSERT_TRUE(app_test::PumpUntil([&] { return app.GetActiveChildFrame() != nullptr; }));
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetActiveDocument());
        ASSERT_NE(document, nullptr);
        const std::size_t before = document->GetSignals().size();

        DialogDriver driver;
        ASSERT_TRUE(driver.CreateMessageOnly());
        driver.boxesShown = nullptr;
        std::size_t shown = 0;
        driver.boxesShown = &shown;
        driver.SetTimer(1, 30);
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
            boxes.shown.push_back(request);
            shown = boxes.shown.size();
            return plat::IDOK;
        });
        plat::SimulateMdiClientKey(*app.GetMainFrame(), 'I', L"", MK_CONTROL);
        driver.KillTimer(1);
        driver.DestroyWindow();
        EXPECT_EQ(driver.stage, 5);

        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"The selected files have been imported successfully.");
        std::vector<std::wstring> added;
        for (std::size_t i = before; i < document->GetSignals().size(); ++i)
            added.push_back(document->GetSignals()[i]->GetName());
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, (std::vector<std::wstring>{L"Ramp", L"Sine"})) << "the unchecked folder stays out";

        auto* child = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        auto* graph = dynamic_cast<CVisGraph*>(child->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
        // The new rows that are in view show their curves.
        plat::Bitmap plot;
        ASSERT_TRUE(graph->PrintClient(plot));
        const RECT area = graph->Layout.GetPlotRect();
        const int right = std::min(static_cast<int>(area.right), plot.Width());
        int newRows = 0;
        graph->MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
            const int top = std::max(row.StackTop, static_cast<int>(area.top));
            const int bottom = std::min({row.StackBottom, static_cast<int>(area.bottom), plot.Height()});
            CSignal* signal = document->GetSignals()[static_cast<std::size_t>(row.Index)];
            if (static_cast<std::size_t>(row.Index) < before || row.StackBottom < 0 || bottom - top < 30)
                return true;
            ++newRows;
            EXPECT_GT(app_test::CurveColumns(plot, signal->GetCurveColor(), static_cast<int>(area.left), right, top, bottom), 20)
                << signal->GetName();
            return true;
        });
        EXPECT_GE(newRows, 1);
        plat::Bitmap picture(1, 1);
        ASSERT_TRUE(plat::GrabWindow(*app.GetMainFrame(), picture));
        picture.SaveAsPng(std::filesystem::path(KV_TEST_BUILD_DIR) / "import_main_window.png");
        app.ExitInstance();
    }
    plat::SetFileDialogHandler(previousFiles);
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
