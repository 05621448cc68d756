// The program as a new user first sees it: a fresh profile, a trace, the
// default tool-box layout, in the first start's window of 1200 x 800 and in
// one of 1600 x 1000. The traces are the five-minute sample trace and an
// MDF4 file of another writer with large integer values, converted by
// kvimport. Every number the graph, the table and the Measure box show, and
// every name and symbol of the Signals box, the table's header and the Flags
// box, must be readable without dragging a divider first: the windows are
// drawn inside a TextCutWatch, which hears of every text the shortening
// helpers had to cut. Every line of the Measure box can be scrolled to.

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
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
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "ui/CScrollBarCtrl.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include "CutTextSupport.h"
#include "FirstStartApp.h"
#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "TestPaths.h"
#include "../../exchange/Mdf4SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <set>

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

std::vector<TextCutWatch::Cut> Numbers(const std::vector<TextCutWatch::Cut>& cuts)
{
    std::vector<TextCutWatch::Cut> numbers;
    for (const TextCutWatch::Cut& cut : cuts)
        if (IsNumberText(cut.original))
            numbers.push_back(cut);
    return numbers;
}

enum class FirstTrace { Sample, Mdf4Integers };

struct FirstStart {
    FirstTrace trace;
    int width;
    int height;
    // Stem of the saved pictures' names.
    const char* name;
};

// An MDF4 file of another writer: an unsigned 32-bit channel of 100000
// records over about five minutes, whose values run to six digits.
constexpr const char* kMdf4Sample = "mdf410-hl-dz-transposed.mf4";

class FirstStartLayout : public app_test::FirstStartApp, public ::testing::WithParamInterface<FirstStart> {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        trace = Path("first.kvtrace");
        if (GetParam().trace == FirstTrace::Sample) {
            ASSERT_TRUE(app_test::WriteSampleTrace(trace, "5"));
        } else {
            const std::filesystem::path source = mdf4_test::Mdf4SampleFolder() / kMdf4Sample;
            if (!std::filesystem::exists(source))
                GTEST_SKIP() << source << " is missing";
            const std::string command = "'" + kvtest::BuildDir() + "/tools/kvimport' '" + source.string() + "' '" +
                                        trace.string() + "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        // As the program's entry does: the start-up's fonts come from the window system.
        plat::InitUi();
        Start();
        if (HasFatalFailure())
            return;
        RECT window;
        app->GetMainFrame()->GetWindowRect(&window);
        ASSERT_EQ(window.Width(), 1200) << "the first start's window";
        ASSERT_EQ(window.Height(), 800);
        if (GetParam().width != window.Width() || GetParam().height != window.Height()) {
            app->GetMainFrame()->MoveWindow(0, 0, GetParam().width, GetParam().height);
            app_test::PumpFor(std::chrono::milliseconds(200));
        }
        PlaceCursorsIfMissing();
        graph->InvalidateAll();
        ASSERT_TRUE(app_test::WaitForFinishedPicture(*graph));
    }
    // A trace without cursors gets them at a third and two thirds of its
    // time, where they show values in the sample bar and the Measure box.
    void PlaceCursorsIfMissing()
    {
        CFlagList& flags = document->GetFlagList();
        if (flags.GetRedCursor() != nullptr && flags.GetBlueCursor() != nullptr)
            return;
        const std::int64_t start = document->GetStartTime();
        const std::int64_t span = document->GetEndTime() - start;
        ASSERT_TRUE(flags.AddFlag(new CFlag(kRedCursorName, start + span / 3, kRedCursorColor, FlagKind::Flag, true,
                                            L"(red cursor)")));
        ASSERT_TRUE(flags.AddFlag(new CFlag(kBlueCursorName, start + 2 * span / 3, kBlueCursorColor, FlagKind::Flag,
                                            true, L"(blue cursor)")));
        document->UpdateAllViews(nullptr, 4, nullptr);
        app->GetMainFrame()->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
    }

    std::vector<TextCutWatch::Cut> NamesAndNumbers(const std::vector<TextCutWatch::Cut>& cuts) const
    {
        const std::set<std::wstring> names = app_test::NamesAndSymbols(*document);
        std::vector<TextCutWatch::Cut> wrong;
        for (const TextCutWatch::Cut& cut : cuts)
            if (names.count(cut.original) != 0 || IsNumberText(cut.original))
                wrong.push_back(cut);
        return wrong;
    }
    std::filesystem::path PicturePath(const char* what) const
    {
        return kvtest::PicturePath(std::string(GetParam().name) + what + ".png");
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

};

} // namespace

TEST_P(FirstStartLayout, GraphShowsEveryAxisLabelAndSampleBarValueWhole)
{
    ASSERT_GT(graph->Layout.SampleBarWidth, 0);
    TextCutWatch watch;
    DrawEveryRowPage();
    const std::vector<TextCutWatch::Cut> numbers = Numbers(watch.GetCuts());
    EXPECT_TRUE(numbers.empty()) << "cut numbers:" << app_test::Describe(numbers);

    plat::Bitmap picture;
    ASSERT_TRUE(graph->PrintClient(picture));
    EXPECT_TRUE(picture.SaveAsPng(PicturePath("-graph")));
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

    // The time labels, as runs of ink in their line with gaps of 8 px or
    // more, all have the width of a whole label: none is cut at the right.
    std::vector<std::pair<int, int>> labels;
    for (int x = graph->Layout.NameColumnWidth; x < graph->Layout.GetClientWidth(); ++x) {
        bool inked = false;
        for (int y = labelTop; y < labelBottom && !inked; ++y)
            inked = app_test::Near(picture.GetPixel(x, y), RGB(0, 0, 0));
        if (!inked)
            continue;
        if (labels.empty() || x - labels.back().second > 8)
            labels.push_back({x, x});
        labels.back().second = x;
    }
    ASSERT_GE(labels.size(), 3u);
    int widest = 0;
    for (const auto& [left, right] : labels)
        widest = std::max(widest, right - left);
    for (const auto& [left, right] : labels)
        EXPECT_GE(right - left, widest - 6) << "a cut time label at x " << left;
}

TEST_P(FirstStartLayout, TableShowsTimesValuesAndHeadersWhole)
{
    app->GetMainFrame()->SendMessage(WM_COMMAND, CKelvoraView::CmdShowTable);
    auto* table = dynamic_cast<CVisTable*>(frame->GetKelvoraView()->GetActiveVisWnd());
    ASSERT_NE(table, nullptr);
    TextCutWatch watch;
    plat::Bitmap picture;
    ASSERT_TRUE(table->PrintClient(picture));
    EXPECT_TRUE(picture.SaveAsPng(PicturePath("-table")));
    ASSERT_GT(table->RowsDrawn, 0);
    const std::vector<TextCutWatch::Cut> wrong = NamesAndNumbers(watch.GetCuts());
    EXPECT_TRUE(wrong.empty()) << "cut names and numbers:" << app_test::Describe(wrong);
}

TEST_P(FirstStartLayout, ToolBoxesShowNamesNumbersAndEveryMeasureLine)
{
    // A focused signal fills the Measure box's value section.
    document->SetFocusSignalIndex(0);
    CMainFrame& main = *app->GetMainFrame();
    main.UpdateToolBoxes(kMeasureToolBox, nullptr, false);
    app_test::PumpFor(std::chrono::milliseconds(100));
    TextCutWatch watch;
    plat::Bitmap picture;
    ASSERT_TRUE(main.Grab(picture));
    EXPECT_TRUE(picture.SaveAsPng(PicturePath("")));
    const std::vector<TextCutWatch::Cut> wrong = NamesAndNumbers(watch.GetCuts());
    EXPECT_TRUE(wrong.empty()) << "cut names and numbers:" << app_test::Describe(wrong);

    CToolBox& measure = *main.GetToolBox(kMeasureToolBox);
    plat::Wnd* checkBox = measure.GetDlgItem(kReferenceLinesCheckBox);
    ASSERT_NE(checkBox, nullptr);
    RECT box;
    checkBox->GetClientRect(&box);
    // The box, its gap and the text.
    EXPECT_GE(box.Width(), 13 + 4 + GetTextExtentIn(*GetDefaultFont(), checkBox->GetWindowText()).cx);

    // The check box is the Measure box's last line: the wheel brings it in.
    RECT client;
    measure.GetClientRect(&client);
    for (int notch = 0; notch < 30; ++notch)
        plat::SimulateWheel(measure, POINT{client.right / 2, client.bottom / 2}, -120);
    ASSERT_TRUE(main.Grab(picture));
    EXPECT_TRUE(picture.SaveAsPng(PicturePath("-measure-scrolled")));
    const RECT lastLine = GetRectInClient(measure, *checkBox);
    EXPECT_GE(lastLine.top, 0);
    EXPECT_LE(lastLine.bottom, client.bottom) << "the last line of the Measure box lies below its reach";
}

INSTANTIATE_TEST_SUITE_P(Window1200x800, FirstStartLayout,
                         ::testing::Values(FirstStart{FirstTrace::Sample, 1200, 800, "first-start"}));
INSTANTIATE_TEST_SUITE_P(Window1600x1000, FirstStartLayout,
                         ::testing::Values(FirstStart{FirstTrace::Sample, 1600, 1000, "first-start-1600x1000"}));
INSTANTIATE_TEST_SUITE_P(Mdf4Integers, FirstStartLayout,
                         ::testing::Values(FirstStart{FirstTrace::Mdf4Integers, 1200, 800, "first-start-mdf4"}));
