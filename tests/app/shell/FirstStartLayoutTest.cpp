// The program as a new user first sees it: a fresh profile, the five-minute
// sample trace, the default window and tool-box layout. Every number the
// graph, the table and the Measure box show, and every name of the Signals
// and Flags boxes, must be readable without dragging a divider first: the
// windows are drawn inside a TextCutWatch, which hears of every text the
// shortening helpers had to cut.

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "core/TextCutWatch.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "ui/CScrollBarCtrl.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwctype>
#include <set>
#include <sstream>

namespace {

constexpr UINT kReferenceLinesCheckBox = 3250;

// Digits with the signs, separators and units of numbers, times and dates.
bool IsNumberText(const std::wstring& text)
{
    bool digit = false;
    for (wchar_t c : text) {
        if (std::iswdigit(c))
            digit = true;
        else if (std::wstring_view(L" .,:/+-e").find(c) == std::wstring_view::npos)
            return false;
    }
    return digit;
}

std::string Describe(const std::vector<TextCutWatch::Cut>& cuts)
{
    std::ostringstream out;
    for (const TextCutWatch::Cut& cut : cuts) {
        out << " \"";
        for (wchar_t c : cut.original)
            out << static_cast<char>(c < 128 ? c : '?');
        out << "\" as \"";
        for (wchar_t c : cut.shown)
            out << static_cast<char>(c < 128 ? c : '?');
        out << "\";";
    }
    return out.str();
}

std::vector<TextCutWatch::Cut> Numbers(const std::vector<TextCutWatch::Cut>& cuts)
{
    std::vector<TextCutWatch::Cut> numbers;
    for (const TextCutWatch::Cut& cut : cuts)
        if (IsNumberText(cut.original))
            numbers.push_back(cut);
    return numbers;
}

class FirstStartLayout : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        trace = Path("sample.kvtrace");
        ASSERT_TRUE(app_test::WriteSampleTrace(trace, "5"));
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
        app = std::make_unique<CKelvoraApp>();
        host = std::make_unique<AppDocumentHost>(*app);
        ASSERT_TRUE(app->InitInstance({trace.wstring()}));
        app_test::PumpFor(std::chrono::milliseconds(200));
        frame = dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        document = dynamic_cast<CKelvoraDoc*>(app->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        graph = dynamic_cast<CVisGraph*>(frame->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
    }
    void TearDown() override
    {
        if (app != nullptr) {
            app->GetMainFrame()->SendMessage(WM_CLOSE);
            for (int i = 0; i < 10; ++i)
                plat::PumpMessages();
            app->ExitInstance();
        }
        host.reset();
        app.reset();
        CKelvoraApp::SetDocumentFactory(nullptr);
        ProfileFolder::TearDown();
    }

    // Draws the graph's background anew for every page of rows, from the top.
    void DrawEveryRowPage()
    {
        int previous = -1;
        while (graph->Layout.RowScrollPos != previous) {
            previous = graph->Layout.RowScrollPos;
            graph->InvalidateAll();
            ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
            graph->SendMessage(CScrollBarCtrl::WM_VSCROLL, CScrollBarCtrl::SB_PAGEDOWN, 0);
        }
        graph->SendMessage(CScrollBarCtrl::WM_VSCROLL, CScrollBarCtrl::SB_THUMBPOSITION, 0);
        graph->InvalidateAll();
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
    }

    std::filesystem::path trace;
    std::unique_ptr<CKelvoraApp> app;
    std::unique_ptr<AppDocumentHost> host;
    CChildFrame* frame = nullptr;
    CKelvoraDoc* document = nullptr;
    CVisGraph* graph = nullptr;
};

} // namespace

TEST_F(FirstStartLayout, GraphShowsEveryAxisLabelAndSampleBarValueWhole)
{
    ASSERT_NE(document->GetFlagList().GetRedCursor(), nullptr) << "the sample places the cursors";
    ASSERT_NE(document->GetFlagList().GetBlueCursor(), nullptr);
    ASSERT_GT(graph->Layout.SampleBarWidth, 0);
    TextCutWatch watch;
    DrawEveryRowPage();
    const std::vector<TextCutWatch::Cut> numbers = Numbers(watch.GetCuts());
    EXPECT_TRUE(numbers.empty()) << "cut numbers:" << Describe(numbers);

    plat::Bitmap picture;
    ASSERT_TRUE(graph->PrintClient(picture));
    EXPECT_TRUE(picture.SaveAsPng(std::filesystem::path(kvtest::BuildDir()) / "first-start-graph.png"));
    // The first time label is centred on the plot's left edge: its left half
    // stands under the value-axis column instead of being cut off.
    const int labelBottom = graph->Layout.GetClientHeight() - graph->Layout.BottomBarHeight -
                            graph->Layout.GetOverviewStripHeight();
    const int labelTop = labelBottom - GetFontMetrics(*GetBoldFont()).tmHeight;
    int ink = 0;
    for (int y = labelTop; y < labelBottom; ++y)
        for (int x = graph->Layout.NameColumnWidth; x < graph->Layout.GetPlotLeft(); ++x)
            ink += app_test::Near(picture.GetPixel(x, y), RGB(0, 0, 0)) ? 1 : 0;
    EXPECT_GT(ink, 10) << "the left half of the first time label";
}

TEST_F(FirstStartLayout, TableShowsTimesAndValuesWhole)
{
    app->GetMainFrame()->SendMessage(WM_COMMAND, CKelvoraView::CmdShowTable);
    auto* table = dynamic_cast<CVisTable*>(frame->GetKelvoraView()->GetActiveVisWnd());
    ASSERT_NE(table, nullptr);
    TextCutWatch watch;
    plat::Bitmap picture;
    ASSERT_TRUE(table->PrintClient(picture));
    EXPECT_TRUE(picture.SaveAsPng(std::filesystem::path(kvtest::BuildDir()) / "first-start-table.png"));
    ASSERT_GT(table->RowsDrawn, 0);
    const std::vector<TextCutWatch::Cut> numbers = Numbers(watch.GetCuts());
    EXPECT_TRUE(numbers.empty()) << "cut numbers:" << Describe(numbers);
}

TEST_F(FirstStartLayout, ToolBoxesShowNamesNumbersAndTheirCheckBoxWhole)
{
    // A focused signal fills the Measure box's value section.
    document->SetFocusSignalIndex(0);
    CMainFrame& main = *app->GetMainFrame();
    main.UpdateToolBoxes(kMeasureToolBox, nullptr, false);
    app_test::PumpFor(std::chrono::milliseconds(100));
    TextCutWatch watch;
    plat::Bitmap picture;
    ASSERT_TRUE(main.Grab(picture));
    EXPECT_TRUE(picture.SaveAsPng(std::filesystem::path(kvtest::BuildDir()) / "first-start.png"));

    std::set<std::wstring> names;
    for (CSignal* signal : document->GetSignals())
        names.insert(signal->GetName());
    for (const CFlag* flag : document->GetFlagList())
        names.insert(flag->GetName());
    std::vector<TextCutWatch::Cut> wrong;
    for (const TextCutWatch::Cut& cut : watch.GetCuts())
        if (names.count(cut.original) != 0 || IsNumberText(cut.original))
            wrong.push_back(cut);
    EXPECT_TRUE(wrong.empty()) << "cut names and numbers:" << Describe(wrong);

    plat::Wnd* checkBox = main.GetToolBox(kMeasureToolBox)->GetDlgItem(kReferenceLinesCheckBox);
    ASSERT_NE(checkBox, nullptr);
    RECT box;
    checkBox->GetClientRect(&box);
    // The box, its gap and the text.
    EXPECT_GE(box.Width(), 13 + 4 + GetTextExtentIn(*GetDefaultFont(), checkBox->GetWindowText()).cx);
}
