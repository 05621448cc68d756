// Graph printing on printer contexts: the page set-up's margins, the time
// and vertical page counts, the ranges, the guarded divisions, and a page
// rendered into a bitmap at printer resolution.

#include "DocumentTestSupport.h"
#include "GraphExSuite.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageLoop.h"
#include "platform/PrintDialog.h"
#include "platform/Printer.h"
#include "signals/CSignal.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

using namespace app_test;

namespace {

// Every signal's samples start here, 200 ms apart; kMs is a millisecond in nanoseconds.
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;

// A5 at 150 dpi with an unprintable edge, as a printer driver reports it.
plat::PrinterCaps SmallPrinter()
{
    // 874 by 1240 px at 150 dpi is A5; the printable area is 50 px smaller each way, 25 px per
    // side to match the physical offsets.
    plat::PrinterCaps caps;
    caps.logPixelsX = caps.logPixelsY = 150;
    caps.physicalWidth = 874;
    caps.physicalHeight = 1240;
    caps.physicalOffsetX = caps.physicalOffsetY = 25;
    caps.horzRes = caps.physicalWidth - 50;
    caps.vertRes = caps.physicalHeight - 50;
    return caps;
}

class GraphPrintTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // Three signals with 1001 timestamps each, 200 ms apart, so the document spans 200 s.
        std::vector<std::vector<std::int64_t>> signals(3);
        for (std::size_t s = 0; s < signals.size(); ++s)
            for (std::int64_t i = 0; i <= 1000; ++i)
                signals[s].push_back(kStart + i * 200 * kMs);
        path = Path("print.kvtrace");
        WriteTrace(path, {{L"bench", signals}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 700}, plat::WS_POPUP));
        ASSERT_GT(graph.Layout.PlotWidth, 500);
        // The print options and range are settings beyond this graph; they are saved here and
        // restored in TearDown, because the tests change them.
        savedGraph = GetGraphPrintOptions();
        savedRange = GetPrintRange();
        SetGraphPrintOptions(kDefaultGraphPrintOptions);
        SetPrintRange(PrintWholeDocument);
        // 600 dpi is the resolution the margin test expects from the information context.
        printer.SetResolution(600);
    }

    void TearDown() override
    {
        SetGraphPrintOptions(savedGraph);
        SetPrintRange(savedRange);
        if (graph.IsCreated())
            graph.DestroyWindow();
    }

    int Count(plat::DC& dc)
    {
        bool more = true;
        // CountPrintPages reports through `more` whether further pages may follow; the graph
        // counts all pages at once.
        const int pages = graph.CountPrintPages(dc, dc.IsPortraitPage(), &more);
        EXPECT_FALSE(more) << "the graph's count is always final";
        return pages;
    }

    // Page `number` of `pages` on a white sheet of the context's size.
    void PrintOnePage(plat::DC& dc, const plat::PrinterCaps& caps, int number, int pages, bool preview = false)
    {
        plat::PrintInfo info;
        info.preview = preview;
        info.currentPage = static_cast<UINT>(number);
        // The page total goes in as the dialog's last page.
        info.dialog->m_pd.toPage = static_cast<WORD>(pages);
        // A white sheet, so the pixel counts in the tests find only the ink the page printed.
        dc.FillSolidRect(RECT{0, 0, caps.horzRes, caps.vertRes}, RGB(255, 255, 255));
        // Begin, print and end in the order the print loop calls them.
        graph.BeginPrinting(dc, &info);
        graph.PrintPage(dc, &info);
        graph.EndPrinting(dc, &info);
    }

    TestHost host;
    MessageBoxes boxes;
    std::filesystem::path path;
    OpenDocument document;
    CVisGraph graph{document.document.get()};
    plat::Printer printer;
    int savedGraph = 0;
    int savedRange = 0;
};

} // namespace

TEST_F(GraphPrintTest, MarginsOfA4At600DpiFollowTheFilingMarginAndThePhysicalOffsets)
{
    struct Case {
        bool portrait;
        int filing;                 // option 5
        int offset;                 // physical offset on both axes
        int left, top;              // expected margins in printer pixels
    };
    // 0.591 in = 354 px, 0.394 in = 236 px at 600 dpi.
    const Case cases[] = {
        {true, 1, 0, 354 + 236, 354},   {false, 1, 0, 354, 354 + 236},
        {true, 0, 0, 354, 354},         {true, 1, 100, 354 + 236 - 100, 354 - 100},
    };
    for (const Case& c : cases) {
        // Clearing bit 5 turns off the filing margin.
        SetGraphPrintOptions(c.filing ? kDefaultGraphPrintOptions : kDefaultGraphPrintOptions & ~(1 << 5));
        printer.SetPortrait(c.portrait);
        std::unique_ptr<plat::DC> dc = printer.CreateInformationContext();
        plat::PrinterCaps caps;
        caps.logPixelsX = dc->GetDeviceCaps(LOGPIXELSX);
        caps.logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
        caps.physicalWidth = dc->GetDeviceCaps(PHYSICALWIDTH);
        caps.physicalHeight = dc->GetDeviceCaps(PHYSICALHEIGHT);
        ASSERT_EQ(caps.logPixelsX, 600);
        ASSERT_EQ(caps.physicalWidth, c.portrait ? 4958 : 7017) << "A4 of 595 x 842 points";
        caps.physicalOffsetX = caps.physicalOffsetY = c.offset;
        caps.horzRes = caps.physicalWidth - 2 * c.offset;
        caps.vertRes = caps.physicalHeight - 2 * c.offset;
        caps.portrait = c.portrait;
        // Without an offset the context keeps its own device caps.
        if (c.offset != 0)
            dc->SetPrinterCaps(caps);
        graph.SetupPage(*dc, c.portrait, false);
        // eM11 and eM22 scale the graph's screen units to printer pixels, so the expected margins
        // in printer pixels are divided by them.
        const float fx = graph.PrintTransform.eM11;
        const float fy = graph.PrintTransform.eM22;
        ASSERT_GT(fx, 1.0f) << "the printer's 8-point text is wider than the screen's";
        // Portrait puts the extra 236 px filing margin on the left, landscape on the top; the
        // physical offset is taken off both, since margins count from the printable area.
        EXPECT_EQ(graph.PageRect.left, static_cast<int>(c.left / fx)) << c.portrait << c.filing << c.offset;
        EXPECT_EQ(graph.PageRect.top, static_cast<int>(c.top / fy)) << c.portrait << c.filing << c.offset;
        // The right margin is 354 px from the paper's right edge, less the unprintable offset.
        EXPECT_EQ(graph.PageRect.right, static_cast<int>((caps.physicalWidth - c.offset - 354) / fx));
        EXPECT_EQ(dc->GetGraphicsMode(), GM_ADVANCED);
        graph.EndPrinting(*dc, nullptr);
    }
}

TEST_F(GraphPrintTest, TimePagesCoverTheRangeAndTheVisibleWindowIsOnePage)
{
    std::unique_ptr<plat::DC> dc = printer.CreateInformationContext();
    // A scale at which the 200 s document needs several pages.
    graph.Time.TimeScale = 10.0 / 1e9;
    const int whole = Count(*dc);
    ASSERT_EQ(graph.VerticalPageCount, 1);
    const std::int64_t span = graph.PageTimeSpan;
    ASSERT_GT(span, 0);
    // With names on each page every page loses the same width to the name column, so each page
    // covers the same time span.
    EXPECT_EQ(graph.PageTimeStep, span) << "names on each page: every page shows the same time";
    const std::int64_t range = graph.PrintRangeEnd - graph.PrintRangeStart;
    ASSERT_GE(range, 200000 * kMs);
    // One page for the first span, then ceil((range - span) / span) more: a 200-s range with 60-s
    // pages gives ceil(140 / 60) + 1 = 4.
    EXPECT_EQ(whole, static_cast<int>((range - span + span - 1) / span) + 1);
    // Page numbers here count from 0: page 2 starts two spans after the document's start.
    EXPECT_EQ(graph.GetPageStartTime(2), kStart + 2 * span);

    // Clearing bit 0 prints the names on the first page only.
    SetGraphPrintOptions(kDefaultGraphPrintOptions & ~1);
    const int withoutNames = Count(*dc);
    EXPECT_GT(graph.PageTimeStep, graph.PageTimeSpan) << "later pages have no name column and hold more time";
    EXPECT_LE(withoutNames, whole);
    // Page 2 starts after the first page's span and one longer later-page step.
    EXPECT_EQ(graph.GetPageStartTime(2), kStart + graph.PageTimeSpan + graph.PageTimeStep);

    SetPrintRange(PrintVisibleWindow);
    // The visible window is one time page, so the count is just the vertical pages.
    EXPECT_EQ(Count(*dc), graph.VerticalPageCount);
    const double visibleSpan = graph.Layout.PlotWidth / graph.Time.TimeScale;
    EXPECT_NEAR(double(graph.PageTimeSpan), visibleSpan, visibleSpan * 0.03) << "the window's span fills the page";
}

TEST_F(GraphPrintTest, MoreRowsThanAPageHoldsMakeVerticalPages)
{
    int total = 0;
    for (CSignal* signal : document->GetSignals()) {
        // 600 px for each of the three rows, more than the four-inch page holds.
        signal->SetPlotHeight(600);
        total += signal->GetPlotHeight();
    }
    // Paper four inches high.
    plat::PrinterCaps caps = SmallPrinter();
    caps.physicalHeight = 600;
    caps.vertRes = 550;
    plat::DC dc;
    dc.SetPrinterCaps(caps);
    graph.Time.TimeScale = 1.0 / 1e9;
    const int pages = Count(dc);
    ASSERT_GT(total, graph.PageRect.bottom - graph.PageRect.top);
    EXPECT_GE(graph.VerticalPageCount, 2);
    // Each time page is printed as all the vertical pages, so the count is a whole multiple of
    // them.
    EXPECT_EQ(pages % graph.VerticalPageCount, 0);
}

TEST_F(GraphPrintTest, DegenerateRangesAndPagesAreCountedWithoutDividingByZero)
{
    CFlagList& flags = document->GetFlagList();
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", kStart + 5000 * kMs, kRedCursorColor, FlagKind::Flag, true, L"")));
    std::unique_ptr<plat::DC> dc = printer.CreateInformationContext();

    // "R".."B" chosen in another document: without "B" the whole document prints.
    SetPrintRange(PrintCursorSpan);
    EXPECT_GT(Count(*dc), 0);
    EXPECT_EQ(graph.PrintRangeStart, document->GetStartTime());
    EXPECT_EQ(graph.PrintRangeEnd, document->GetEndTime());

    // "R" and "B" at one time: one page, not "Inappropriate paper format!".
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"B", kStart + 5000 * kMs, kBlueCursorColor, FlagKind::Flag, true, L"")));
    // With "R" and "B" at one instant the range has no length, yet it still counts as one time
    // page.
    EXPECT_EQ(Count(*dc), graph.VerticalPageCount);
    EXPECT_GT(graph.VerticalPageCount, 0);

    // A scale at which a page spans less than a nanosecond.
    SetPrintRange(PrintWholeDocument);
    // 1e6 pixels per nanosecond: a page covers less than a nanosecond, so no page is counted.
    graph.Time.TimeScale = 1e6;
    EXPECT_EQ(Count(*dc), 0);

    // A page narrower than the name column, for the visible window.
    graph.Time.TimeScale = 1.0 / 1e9;
    SetPrintRange(PrintVisibleWindow);
    plat::PrinterCaps narrow = SmallPrinter();
    narrow.physicalWidth = 300;
    narrow.horzRes = 250;
    dc->SetPrinterCaps(narrow);
    // A 250-px printable width, narrower than the name column, leaves no room for a plot: no
    // pages.
    EXPECT_EQ(Count(*dc), 0);
}

TEST_F(GraphPrintTest, APagePrintsCurvesFlagsAndTheFooterAtPrinterResolution)
{
    CFlagList& flags = document->GetFlagList();
    const COLORREF flagColour = RGB(0, 160, 0);
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"start", kStart + 30000 * kMs, flagColour, FlagKind::Flag, true, L"")));
    const plat::PrinterCaps caps = SmallPrinter();
    plat::Bitmap page(caps.horzRes, caps.vertRes);
    plat::DC dc(page);
    dc.FillSolidRect(RECT{0, 0, caps.horzRes, caps.vertRes}, RGB(255, 255, 255));
    dc.SetPrinterCaps(caps);
    // The scale at which the 200-s document fills the screen plot's width.
    graph.Time.TimeScale = double(graph.Layout.PlotWidth) / (200000.0 * kMs);
    const int pages = Count(dc);
    ASSERT_GE(pages, 1);

    for (bool preview : {false, true}) {
        PrintOnePage(dc, caps, 1, pages, preview);
        page.SaveAsPng(kvtest::PicturePath(preview ? "graph_print_preview_page.png" : "graph_print_page.png"));

        // The flag's line in its colour over the rows (its label lies below
        // them): as wide as the pen, scaled to paper.
        const float fx = graph.PrintTransform.eM11;
        const float fy = graph.PrintTransform.eM22;
        int widest = 0;
        // Rows from the page's top down 40 graph units, one every 7 printer pixels; the longest
        // horizontal run of the flag's colour there is the width of its line.
        for (int y = int(graph.PageRect.top * fy); y < int((graph.PageRect.top + 40) * fy); y += 7) {
            int run = 0;
            for (int x = 0; x < caps.horzRes; ++x) {
                run = page.GetPixel(x, y) == flagColour ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        // The line is one unit wide when printed and two in preview, scaled to paper by fx, with 2
        // px of slack for rounding.
        EXPECT_GE(widest, static_cast<int>((preview ? 2 : 1) * fx)) << preview;
        EXPECT_LE(widest, static_cast<int>((preview ? 2 : 1) * fx) + 2) << preview;
    }

    // Curves: every row's curve in its own colour, right of the names.
    const float fx = graph.PrintTransform.eM11;
    // The plot starts after the page's left margin, the name column and a 10-unit gap.
    const int plotLeft = static_cast<int>((graph.PageRect.left + graph.Layout.NameColumnWidth + 10) * fx);
    for (CSignal* signal : document->GetSignals()) {
        const COLORREF curve = signal->GetCurveColor();
        int ink = 0;
        for (int y = 0; y < caps.vertRes; ++y)
            for (int x = plotLeft; x < caps.horzRes; ++x)
                ink += page.GetPixel(x, y) == curve ? 1 : 0;
        // More than 100 pixels in a curve's colour shows that the signal's curve was drawn.
        EXPECT_GT(ink, 100) << signal->GetName();
    }
    // The footer: text below the page rectangle.
    const int footerTop = static_cast<int>(graph.PageRect.bottom * graph.PrintTransform.eM22);
    int footer = 0;
    for (int y = footerTop; y < caps.vertRes; ++y)
        for (int x = 0; x < caps.horzRes; ++x)
            footer += page.GetPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(footer, 50);
}

TEST_F(GraphPrintTest, TheTimelineShowsItsFirstLabelWholeAndItsDateBelowTheFlagLabels)
{
    // A flag at the page's start: its label lies on the line under the rows.
    const COLORREF flagColour = RGB(0, 160, 0);
    // A flag at the document's start sits on the page's left edge, where its long label crosses
    // the date's band.
    ASSERT_TRUE(document->GetFlagList().AddFlag(
        new CFlag(L"a flag with a long name", kStart, flagColour, FlagKind::Flag, true, L"")));
    const plat::PrinterCaps caps = SmallPrinter();
    plat::Bitmap page(caps.horzRes, caps.vertRes);
    plat::DC dc(page);
    dc.SetPrinterCaps(caps);
    graph.Time.TimeScale = double(graph.Layout.PlotWidth) / (200000.0 * kMs);
    const int pages = Count(dc);
    ASSERT_GE(pages, 1);
    PrintOnePage(dc, caps, 1, pages);
    page.SaveAsPng(kvtest::PicturePath("graph_print_timeline.png"));

    const float fx = graph.PrintTransform.eM11;
    const float fy = graph.PrintTransform.eM22;
    const int plotLeft = static_cast<int>((graph.PageRect.left + graph.Layout.NameColumnWidth + 10) * fx);
    const int right = static_cast<int>(graph.PageRect.right * fx);
    const int footerTop = static_cast<int>(graph.PageRect.bottom * fy);
    // Lines of the plot columns where the label's box or the day band's
    // grey fill a stretch (the label may hide much of the band).
    int labelBottom = -1;
    int bandTop = -1;
    int bandBottom = -1;
    for (int y = 0; y < footerTop; ++y) {
        int label = 0;
        int band = 0;
        for (int x = plotLeft; x < right; ++x) {
            label += page.GetPixel(x, y) == flagColour ? 1 : 0;
            band += page.GetPixel(x, y) == RGB(0xF0, 0xF0, 0xF0) ? 1 : 0;
        }
        // A row belongs to the label if its flag-coloured pixels span more than 20 units' width.
        if (label > 20 * fx)
            labelBottom = y;
        // A row belongs to the day band if more than a tenth of the plot's width is its grey; the
        // first and last such rows bound the band.
        if (band > (right - plotLeft) / 10) {
            bandTop = bandTop < 0 ? y : bandTop;
            bandBottom = y;
        }
    }
    ASSERT_GE(labelBottom, 0) << "the flag's label";
    ASSERT_GE(bandTop, 0) << "the day band";
    EXPECT_LT(labelBottom, bandTop) << "the label leaves the date's band free";

    // The first label is centred on the plot's left edge: its left half
    // stands in the free room under the name column.
    int ink = 0;
    // Rows under the band, at most 40 units deep, from 30 units left of the plot to 2 px before
    // it: the space under the name column where the first label's left half lies.
    for (int y = bandBottom + 1; y < std::min(footerTop, bandBottom + static_cast<int>(40 * fy)); ++y)
        for (int x = plotLeft - static_cast<int>(30 * fx); x < plotLeft - 2; ++x)
            ink += page.GetPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(ink, 20) << "the left half of the first time label";
}
