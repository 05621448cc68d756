// The table window offscreen: painting of rows and flag rows, the marked row
// and its keys, the scroll range, the thumb overshoot, the column borders,
// cursors and flags placed by the mouse, renaming in place, tooltips and the
// stored column widths.

#include "AppTestSupport.h"
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "ViewHostStub.h"

#include "core/CXmlArchive.h"
#include "core/TextCutWatch.h"
#include "ui/CInPlaceEditor.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/KeyState.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

namespace app_test {
namespace {

using plat::MouseButton;

// 2026-01-15 08:00:00 UTC.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kSec = 1'000'000'000;
constexpr std::int64_t kSpan = 3 * 3600 * kSec;

// The table, with the context menus it would show kept instead and the
// border drag driven by the test.
class TestTable : public CVisTable {
public:
    using CVisTable::CVisTable;
    using CVisTable::m_inPlaceEditor;

    std::vector<std::pair<UINT, int>> menus;
    std::vector<int> borderDrags;

protected:
    void ShowContextMenu(const plat::Menu& menu, POINT) override
    {
        menus.push_back({menu.GetMenuItemID(0), menu.GetMenuItemCount()});
    }
    // A press on a border only notes the drag; the test runs its steps.
    void TrackColumnBorder(int kind, int) override { borderDrags.push_back(kind); }
};

class VisTableTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override { ScratchFolder::SetUp(); }
    void TearDown() override
    {
        if (table.IsCreated())
            table.DestroyWindow();
    }

    // Three signals sampled every 10, 15 and 20 s over three hours: eight
    // rows a minute (at 0, 10, 15, 20, 30, 40, 45 and 50 s).
    void OpenThreeHours()
    {
        std::vector<std::vector<std::int64_t>> signals(3);
        const std::int64_t steps[3] = {10, 15, 20};
        for (int s = 0; s < 3; ++s)
            for (std::int64_t t = 0; t <= kSpan; t += steps[s] * kSec)
                signals[std::size_t(s)].push_back(kStart + t);
        Open({{L"a", signals}});
    }
    void Open(const std::vector<SourceSpec>& sources)
    {
        const std::filesystem::path path = Path("table.kvtrace");
        WriteTrace(path, sources);
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_TRUE(table.Create(nullptr, 1, RECT{0, 0, 1000, 600}, plat::WS_POPUP | plat::WS_VISIBLE));
        Paint();
    }
    plat::Bitmap Paint()
    {
        plat::Bitmap shot;
        EXPECT_TRUE(table.PrintClient(shot));
        return shot;
    }
    // The time of the row rows away from the first row at or after time.
    std::int64_t RowAfter(std::int64_t time, int rows)
    {
        return CTable(document.document.get(), time, std::abs(rows) + 1, true).GetRowTime(rows);
    }
    POINT RowPoint(int row, int x) { return POINT{x, table.Layout.GetRowTop(row) + 3}; }
    int SignalX() { return table.Layout.GetSignalAreaLeft() + 20; }
    CFlagList& Flags() { return document->GetFlagList(); }
    void Key(UINT key, UINT modifiers = 0)
    {
        plat::SimulateKey(table, key, {}, modifiers);
        Paint();
    }

    TestHost host;
    ViewHostStub viewHost;
    MessageBoxes boxes;
    OpenDocument document;
    TestTable table{document.document.get()};
};

TEST_F(VisTableTest, PaintsOneRowPerSampleTimeAndFillsFlagRows)
{
    OpenThreeHours();
    ASSERT_TRUE(Flags().AddFlag(L"dark", kStart + 15 * kSec, 0x400000));
    table.InvalidateAll();
    const plat::Bitmap shot = Paint();
    ASSERT_GT(table.Layout.VisibleRows, 5);
    EXPECT_EQ(table.RowsDrawn, table.Layout.VisibleRows);
    EXPECT_EQ(table.FirstDrawnRowTime, kStart);
    // Row 2 is the flag's row (0, 10, 15 s): filled across time and signal
    // columns, while row 1 keeps the window colour in the signal area.
    const int y2 = table.Layout.GetRowTop(2) + table.Layout.RowHeight / 2;
    const int y1 = table.Layout.GetRowTop(1) + table.Layout.RowHeight / 2;
    EXPECT_EQ(shot.GetPixel(2, y2), COLORREF(0x400000));
    EXPECT_EQ(shot.GetPixel(table.Layout.GetSignalAreaRight() - 2, y2), COLORREF(0x400000));
    EXPECT_EQ(shot.GetPixel(table.Layout.GetSignalAreaRight() - 2, y1), plat::GetSysColor(COLOR_WINDOW));
    // Its texts contrast with the dark fill: some white pixels in the time cell.
    int light = 0;
    for (int x = 5; x < table.Layout.TimeColumnWidth; ++x)
        for (int y = table.Layout.GetRowTop(2); y < table.Layout.GetRowTop(3); ++y)
            light += shot.GetPixel(x, y) == COLORREF(0xFFFFFF);
    EXPECT_GT(light, 10);
    EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("table-flag-row.png")));
}

TEST_F(VisTableTest, AHiddenSignalsColumnStartsWhereTheNextShownOneDoes)
{
    OpenThreeHours();
    document->GetSignals()[1]->SetShown(false);
    table.InvalidateAll();
    Paint();
    ASSERT_EQ(table.ColumnX.size(), 4u);
    EXPECT_EQ(table.ColumnX[1], table.ColumnX[2]);
    EXPECT_EQ(table.ColumnX[2] - table.ColumnX[0], document->GetSignals()[0]->GetColumnWidth() + 5);
}

TEST_F(VisTableTest, PageDownMovesTheMarkedRowByVisibleRowsLessOne)
{
    OpenThreeHours();
    const int rows = table.Layout.VisibleRows;
    Key(VK_DOWN);
    ASSERT_TRUE(table.HasMarkedRow);
    EXPECT_EQ(table.MarkedRowTime, kStart);
    Key(VK_NEXT);
    const std::int64_t bottom = RowAfter(kStart, rows - 1);
    EXPECT_EQ(table.MarkedRowTime, bottom);
    EXPECT_EQ(table.FirstDrawnRowTime, kStart);
    EXPECT_EQ(table.MarkedVisibleRow, rows - 1);
    // Once more: the old bottom row becomes the top row.
    Key(VK_NEXT);
    EXPECT_EQ(table.MarkedRowTime, RowAfter(bottom, rows - 1));
    EXPECT_EQ(table.FirstDrawnRowTime, bottom);
    EXPECT_EQ(table.MarkedVisibleRow, rows - 1);
    Key(VK_UP);
    EXPECT_EQ(table.MarkedRowTime, RowAfter(bottom, rows - 2));
}

TEST_F(VisTableTest, DownOnTheLastRowKeepsIt)
{
    OpenThreeHours();
    ASSERT_TRUE(table.OnCmdMsg(32809, nullptr));
    Paint();
    EXPECT_EQ(table.MarkedRowTime, kStart + kSpan);
    EXPECT_EQ(table.MarkedVisibleRow, table.RowsDrawn - 1);
    Key(VK_DOWN);
    EXPECT_EQ(table.MarkedRowTime, kStart + kSpan);
    EXPECT_EQ(table.MarkedVisibleRow, table.RowsDrawn - 1);
}

TEST_F(VisTableTest, HomeAndEndOnARelativeTraceStartingAtZero)
{
    Open({{L"a", {{0, 5 * kSec, 10 * kSec}}}});
    ASSERT_EQ(document->GetStartTime(), 0);
    ASSERT_TRUE(table.OnCmdMsg(32809, nullptr));
    Paint();
    EXPECT_EQ(table.MarkedRowTime, 10 * kSec);
    ASSERT_TRUE(table.OnCmdMsg(32808, nullptr));
    Paint();
    // Time 0 is a row like any other.
    EXPECT_TRUE(table.HasMarkedRow);
    EXPECT_EQ(table.MarkedRowTime, 0);
    EXPECT_EQ(table.MarkedVisibleRow, 0);
    Key(VK_DOWN);
    EXPECT_EQ(table.MarkedRowTime, 5 * kSec);
    // Escape with nothing selected unmarks the row.
    Key(VK_ESCAPE);
    EXPECT_FALSE(table.HasMarkedRow);
    EXPECT_EQ(table.MarkedVisibleRow, -1);
}

TEST_F(VisTableTest, EndFollowsWhatTheLastRowDependsOn)
{
    Open({{L"a", {{0, 5 * kSec, 10 * kSec}, {0, 15 * kSec}}}});
    const auto end = [this] {
        table.OnCmdMsg(32809, nullptr);
        Paint();
        return table.MarkedRowTime;
    };
    EXPECT_EQ(end(), 15 * kSec);
    document->GetSignals()[1]->SetShown(false);
    table.InvalidateAll();
    EXPECT_EQ(end(), 10 * kSec);
    ASSERT_TRUE(Flags().AddFlag(L"late", 12 * kSec, 0x00FF00));
    table.InvalidateAll();
    EXPECT_EQ(end(), 12 * kSec);
    Flags().FindFlag(L"late")->SetVisible(false);
    table.InvalidateAll();
    EXPECT_EQ(end(), 10 * kSec);
    document->GetSignals()[1]->SetShown(true);
    table.InvalidateAll();
    EXPECT_EQ(end(), 15 * kSec);
}

TEST_F(VisTableTest, ThumbOvershootMovesTheRangeTwoRowsPerTick)
{
    OpenThreeHours();
    table.ScrollTool.SetPos(kStart + 3600 * kSec, true);
    ASSERT_TRUE(table.OnCmdMsg(32773, nullptr));
    const std::int64_t start = table.RangeStart;
    ASSERT_EQ(start, kStart + 3600 * kSec);
    table.Overshoot = 25;
    table.SendMessage(WM_TIMER, CVisTable::ThumbDragTimer, 0);
    EXPECT_EQ(table.RangeStart, RowAfter(start, 2));
    // The tool reports the overshoot with every move it makes.
    for (int tick = 0; tick < 2; ++tick) {
        table.Overshoot = -25;
        table.SendMessage(WM_TIMER, CVisTable::ThumbDragTimer, 0);
    }
    EXPECT_EQ(table.RangeStart, RowAfter(start, -2));
}

TEST_F(VisTableTest, ScrollRangeModesAndSteps)
{
    OpenThreeHours();
    // One Minute starts at the top time, not at a minute boundary.
    table.ScrollTool.SetPos(kStart + 95 * kSec, true);
    ASSERT_TRUE(table.OnCmdMsg(32773, nullptr));
    EXPECT_EQ(table.RangeStart, kStart + 95 * kSec);
    EXPECT_EQ(table.ScrollTool.GetRangeMin(), kStart + 95 * kSec);
    EXPECT_TRUE(table.RangeForwardPageButton.IsWindowVisible());
    plat::CommandState state;
    ASSERT_TRUE(table.OnCmdMsg(32773, &state));
    EXPECT_TRUE(state.checked);
    // One Hour at the document end: a day forward leaves it an hour before the end.
    ASSERT_TRUE(table.OnCmdMsg(32772, nullptr));
    EXPECT_TRUE(table.SetRangeStart(kStart + kSpan));
    // The document ends one past its last sample.
    const std::int64_t end = document->GetEndTime();
    EXPECT_EQ(table.RangeStart, end - 3600 * kSec);
    NMHDR notice{table.GetSafeHwnd(), CVisTable::RangeForwardPageButtonId, 0};
    table.SendMessage(WM_NOTIFY, CVisTable::RangeForwardPageButtonId, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(table.RangeStart, end - 3600 * kSec);
    notice.idFrom = CVisTable::RangeBackButtonId;
    table.SendMessage(WM_NOTIFY, CVisTable::RangeBackButtonId, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(table.RangeStart, end - 2 * 3600 * kSec);
    ASSERT_TRUE(table.OnCmdMsg(32771, nullptr));
    EXPECT_EQ(table.RangeStart, kStart);
    EXPECT_FALSE(table.RangeForwardPageButton.IsWindowVisible());
    EXPECT_EQ(table.GetRangeLabel(), L"Whole Document");
}

TEST_F(VisTableTest, MouseMarksRowsAndPlacesCursorsAndFlags)
{
    OpenThreeHours();
    plat::SimulateClick(table, MouseButton::Left, RowPoint(3, SignalX()));
    Paint();
    EXPECT_EQ(table.MarkedRowTime, kStart + 20 * kSec);
    EXPECT_EQ(table.MarkedVisibleRow, 3);
    // Ctrl in the time column places nothing; Shift there places "R".
    plat::SimulateClick(table, MouseButton::Left, RowPoint(1, 20), MK_CONTROL);
    EXPECT_EQ(Flags().size(), 0u);
    plat::SimulateClick(table, MouseButton::Left, RowPoint(1, 20), MK_SHIFT);
    ASSERT_NE(Flags().GetRedCursor(), nullptr);
    EXPECT_EQ(Flags().GetRedCursor()->GetTime(), kStart + 10 * kSec);
    // Again on another row: still one "R".
    Paint();
    plat::SimulateClick(table, MouseButton::Left, RowPoint(5, SignalX()), MK_SHIFT);
    EXPECT_EQ(Flags().size(), 1u);
    EXPECT_EQ(Flags().GetRedCursor()->GetTime(), kStart + 40 * kSec);
    // Ctrl in the signal area: a new flag.
    Paint();
    plat::SimulateClick(table, MouseButton::Left, RowPoint(4, SignalX()), MK_CONTROL);
    ASSERT_NE(Flags().FindFlag(L"New Flag"), nullptr);
    EXPECT_EQ(Flags().FindFlag(L"New Flag")->GetTime(), kStart + 30 * kSec);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VisTableTest, CursorsStillGoOnAFullDocument)
{
    OpenThreeHours();
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(Flags().AddFlag(L"f", kStart + kSpan));
    plat::SimulateClick(table, MouseButton::Right, RowPoint(2, SignalX()), MK_SHIFT);
    ASSERT_NE(Flags().GetBlueCursor(), nullptr);
    EXPECT_EQ(Flags().GetBlueCursor()->GetTime(), kStart + 15 * kSec);
    EXPECT_TRUE(boxes.shown.empty());
    plat::SimulateClick(table, MouseButton::Left, RowPoint(4, SignalX()), MK_CONTROL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"At most 10000 flags can be placed into each document.");
}

TEST_F(VisTableTest, RenamingInPlaceRefusesCursorNames)
{
    OpenThreeHours();
    ASSERT_TRUE(Flags().AddFlag(L"F", kStart + 10 * kSec));
    table.InvalidateAll();
    Paint();
    const POINT flagCell = RowPoint(1, table.Layout.GetSignalAreaRight() + 20);
    ASSERT_EQ(table.HitTestZone(flagCell), ZoneFlagColumn);
    plat::SimulateDoubleClick(table, MouseButton::Left, flagCell);
    ASSERT_TRUE(table.m_inPlaceEditor.IsOpen());
    table.m_inPlaceEditor.SetText(L"R ");
    table.m_inPlaceEditor.EndEdit(true);
    plat::PumpMessages();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"\"R\" and \"B\" are reserved names for the cursors.");
    EXPECT_EQ(Flags().FindFlag(L"F")->GetName(), L"F");
    EXPECT_EQ(Flags().GetRedCursor(), nullptr);

    plat::SimulateClick(table, MouseButton::Left, RowPoint(2, 20), MK_SHIFT);
    table.InvalidateAll();
    Paint();
    plat::SimulateDoubleClick(table, MouseButton::Left, RowPoint(2, table.Layout.GetSignalAreaRight() + 20));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, L"Flags \"R\" and \"B\" are cursors. Their names and colors are fixed.");
}

TEST_F(VisTableTest, TooltipsListShortenedFlagNamesSortedWithoutCase)
{
    OpenThreeHours();
    const std::wstring tail(60, L'x');
    const wchar_t* names[] = {L"m", L"B", L"k", L"a", L"L", L"c", L"J", L"d", L"i", L"E", L"h", L"G"};
    for (const wchar_t* name : names)
        ASSERT_TRUE(Flags().AddFlag(name + tail, kStart + 10 * kSec));
    table.InvalidateAll();
    Paint();
    RECT rect{};
    std::wstring text;
    ASSERT_TRUE(table.GetToolTip(RowPoint(1, table.Layout.GetSignalAreaRight() + 20), &rect, &text));
    std::wstring expected;
    for (const wchar_t* name : {L"a", L"B", L"c", L"d", L"E", L"G", L"h", L"i", L"J", L"k"})
        expected += name + tail + L"\n";
    EXPECT_EQ(text, expected + L"...");
    // A cell that fits has no tooltip.
    EXPECT_FALSE(table.GetToolTip(RowPoint(0, table.Layout.GetSignalAreaRight() + 20), &rect, &text));

    ASSERT_TRUE(Flags().AddFlag(std::wstring(3000, L'n'), kStart + 15 * kSec));
    table.InvalidateAll();
    Paint();
    ASSERT_TRUE(table.GetToolTip(RowPoint(2, table.Layout.GetSignalAreaRight() + 20), &rect, &text));
    EXPECT_EQ(text.size(), 2048u);
    EXPECT_EQ(text.substr(2045), L"...");
}

TEST_F(VisTableTest, BorderDragsAndAutoSize)
{
    OpenThreeHours();
    CSignal* first = document->GetSignals()[0];
    CSignal* second = document->GetSignals()[1];
    first->SetSelected(true);
    second->SetSelected(true);
    // Over the right border of the first column in the header band.
    const int border = table.Layout.GetSignalAreaLeft() + first->GetColumnWidth() + 2;
    plat::SimulateMouseMove(table, POINT{border, 10});
    ASSERT_EQ(table.BorderIndex, 0);
    table.BeginColumnResize(2, border);
    table.TrackColumnResize(border - 500);
    table.EndColumnResize();
    // Both selected signals at the 50-px minimum.
    EXPECT_EQ(first->GetColumnWidth(), CVisTable::MinColumnWidth);
    EXPECT_EQ(second->GetColumnWidth(), CVisTable::MinColumnWidth);
    EXPECT_NE(document->GetSignals()[2]->GetColumnWidth(), CVisTable::MinColumnWidth);

    // The time border past x 0: no time column.
    table.BeginColumnResize(0, table.Layout.TimeColumnWidth + 2);
    table.TrackColumnResize(-50);
    table.EndColumnResize();
    EXPECT_EQ(table.TimeColumn, 0);
    EXPECT_EQ(table.Layout.TimeColumnWidth, 0);

    // A press on a border starts its drag; a double click on the time
    // border sizes it to the times' text.
    plat::SimulateDoubleClick(table, MouseButton::Left, POINT{2, 100});
    ASSERT_FALSE(table.borderDrags.empty());
    EXPECT_EQ(table.borderDrags.front(), 0);
    EXPECT_GT(table.TimeColumn, 50);
    EXPECT_EQ(table.Layout.TimeColumnWidth, table.TimeColumn);
    // And one on a signal border to its header text, at least 50 px.
    first->SetSelected(false);
    Paint();
    const int firstBorder = table.Layout.GetSignalAreaLeft() + first->GetColumnWidth() + 2;
    plat::SimulateMouseMove(table, POINT{firstBorder, 10});
    ASSERT_EQ(table.BorderIndex, 0);
    plat::SimulateDoubleClick(table, MouseButton::Left, POINT{firstBorder, 10});
    EXPECT_GE(first->GetColumnWidth(), CVisTable::MinColumnWidth);
    EXPECT_EQ(second->GetColumnWidth(), CVisTable::MinColumnWidth);
}

TEST_F(VisTableTest, StoredColumnWidthsOfAnyValueLayOutAndStayAsStored)
{
    OpenThreeHours();
    const std::pair<int, int> stored[] = {{0, 0}, {-150, 150}, {2'000'000'000, 2'000'000'000}};
    for (const auto& [time, flag] : stored) {
        SCOPED_TRACE(time);
        const std::string text = "<Document><VisTable><TimeColumn>" + std::to_string(time) +
                                 "</TimeColumn><FlagColumn>" + std::to_string(flag) +
                                 "</FlagColumn></VisTable></Document>";
        CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
        ASSERT_TRUE(reader.FindElement("Document", false, true));
        CXmlArchive element = reader.GetElementArchive(false);
        table.LoadSettings(element);
        EXPECT_GE(table.Layout.TimeColumnWidth, 0);
        EXPECT_GE(table.Layout.FlagColumnWidth, 0);
        EXPECT_GT(table.Layout.SignalAreaWidth, 0);
        Paint();
        EXPECT_EQ(table.RowsDrawn, table.Layout.VisibleRows);

        CXmlArchive saved(true);
        table.SaveSettings(saved);
        const std::string out = saved.GetOutput();
        EXPECT_NE(out.find("<TimeColumn>" + std::to_string(time) + "</TimeColumn>"), std::string::npos);
        EXPECT_NE(out.find("<FlagColumn>" + std::to_string(flag) + "</FlagColumn>"), std::string::npos);
    }
}

// A column at the default width, which nobody sized, widens to show both
// header lines whole, also where the trace stored that width; another stored
// width stays.
TEST_F(VisTableTest, ColumnsAtTheDefaultWidthShowTheirHeadersWhole)
{
    const std::filesystem::path path = Path("headers.kvtrace");
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"OilTemperatureOfTheSump", L"tOil"}, {L"Gear", L"gearAct"}, {L"CoolantTemperatureOfTheHead", L"tCool"}};
    {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, true, false), 0u);
        DM::Source* source = nullptr;
        ASSERT_EQ(file.GetTrace()->AddSource(source, L"Engine", L"Test", 7), 0u);
        DM::SourceRef ref(source);
        for (const auto& [name, symbol] : names) {
            DM::SignalRef* signal = nullptr;
            ASSERT_EQ(ref.AddSignal(signal, name, 9, 4, false), 0u);
            signal->SetSymbol(symbol);
            std::int32_t value = 1;
            ASSERT_EQ(signal->AddSample(&value, 4, kStart), 0u);
        }
        ASSERT_EQ(file.Close(), 0u);
    }
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    const std::vector<CSignal*>& signals = document->GetSignals();
    ASSERT_EQ(signals.size(), 3u);
    // Records with the default width and with one the user chose (and
    // nothing else, which the reader counts as errors).
    for (const auto& [signal, width] : {std::pair{signals[0], 100}, std::pair{signals[2], 60}}) {
        const std::string text = "<GuiSignal><ColumnWidth>" + std::to_string(width) + "</ColumnWidth></GuiSignal>";
        CXmlArchive record = CXmlArchive::FromText(text.c_str(), true);
        signal->LoadViewSettings(record, nullptr);
        ASSERT_EQ(signal->GetColumnWidth(), width);
    }

    TextCutWatch watch;
    ASSERT_TRUE(table.Create(nullptr, 1, RECT{0, 0, 1000, 600}, plat::WS_POPUP | plat::WS_VISIBLE));
    Paint();
    for (const TextCutWatch::Cut& cut : watch.GetCuts())
        EXPECT_TRUE(cut.original != names[0].first && cut.original != names[0].second)
            << "cut: " << std::string(cut.original.begin(), cut.original.end());
    EXPECT_GT(signals[0]->GetColumnWidth(), 100);
    EXPECT_EQ(signals[1]->GetColumnWidth(), 100) << "a short header keeps the default width";
    EXPECT_EQ(signals[2]->GetColumnWidth(), 60) << "the stored width stays";
    EXPECT_FALSE(watch.GetCuts().empty()) << "the stored narrow column cuts its header";
}

TEST_F(VisTableTest, TheHorizontalBarScrollsColumnsThatDoNotFit)
{
    OpenThreeHours();
    for (CSignal* signal : document->GetSignals())
        signal->SetColumnWidth(600);
    table.RecalcLayout();
    table.InvalidateAll();
    Paint();
    ASSERT_TRUE(table.ColumnScrollBar.IsWindowEnabled());
    RECT bar{};
    table.ColumnScrollBar.GetClientRect(&bar);
    // Its right arrow steps 20 px, the track right of the thumb a page.
    table.ColumnScrollBar.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(bar.right - 2, bar.bottom / 2));
    EXPECT_EQ(table.HorizontalPosition, CVisTable::HorizontalLineStep);
    table.ColumnScrollBar.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(bar.right - bar.bottom - 3, bar.bottom / 2));
    EXPECT_EQ(table.HorizontalPosition, CVisTable::HorizontalLineStep + table.Layout.SignalAreaWidth);
    Paint();
    EXPECT_EQ(table.ColumnX[0], table.Layout.GetSignalAreaLeft() - table.HorizontalPosition);
    // The header walk starts left of the band: the hit test follows it.
    EXPECT_EQ(table.HitTestRow(POINT{table.ColumnX[2] + 10, 10}), 2);
    EXPECT_EQ(table.HitTestRow(POINT{table.ColumnX[2] - 3, 10}), -1);
}

TEST_F(VisTableTest, ToolBoxKeysGoToTheMainWindowFirst)
{
    OpenThreeHours();
    Key('M');
    ASSERT_FALSE(viewHost.hotKeys.empty());
    EXPECT_EQ(viewHost.hotKeys.back(), UINT('M'));
}

} // namespace
} // namespace app_test
