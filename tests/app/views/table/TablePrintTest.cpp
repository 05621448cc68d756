// Table printing on printer contexts: pages across and down, the sliced
// count, the guarded ends of the count, and a page rendered into a bitmap at
// printer resolution with and without flag rows.

#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "TablePrintDefaults.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/PrintDialog.h"
#include "signals/CSignal.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

using namespace app_test;

namespace {

constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kSec = 1'000'000'000;

// A5 portrait at 150 dpi with a 25-pixel unprintable edge.
plat::PrinterCaps A5At150(int width = 874, int height = 1240)
{
    plat::PrinterCaps caps;
    caps.logPixelsX = caps.logPixelsY = 150;
    caps.physicalWidth = width;
    caps.physicalHeight = height;
    caps.physicalOffsetX = caps.physicalOffsetY = 25;
    caps.horzRes = width - 50;
    caps.vertRes = height - 50;
    return caps;
}

class TablePrintTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void TearDown() override
    {
        if (table.IsCreated())
            table.DestroyWindow();
    }

    // signals: that many signals sampled once a second for rows seconds.
    void Open(int signals, int rows)
    {
        std::vector<std::vector<std::int64_t>> times(static_cast<std::size_t>(signals));
        for (auto& series : times)
            for (int i = 0; i < rows; ++i)
                series.push_back(kStart + i * kSec);
        path = Path("table.kvtrace");
        WriteTrace(path, {{L"bench", times}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_TRUE(table.Create(nullptr, 1, RECT{0, 0, 1000, 600}, plat::WS_POPUP));
    }

    // The whole count, call after call as the print dialog's timer makes it.
    int CountAll(plat::DC& dc, int* calls = nullptr)
    {
        bool more = false;
        int pages = 0;
        int made = 0;
        do {
            pages = table.CountPrintPages(dc, true, &more);
            ++made;
        } while (more && made < 100000);
        if (calls != nullptr)
            *calls = made;
        return pages;
    }

    // Page `number` of `pages` on a white sheet of the context's size.
    void PrintOnePage(plat::DC& dc, const plat::PrinterCaps& caps, int number, int pages)
    {
        plat::PrintInfo info;
        info.currentPage = static_cast<UINT>(number);
        info.dialog->m_pd.toPage = static_cast<WORD>(pages);
        dc.FillSolidRect(RECT{0, 0, caps.horzRes, caps.vertRes}, RGB(255, 255, 255));
        table.BeginPrinting(dc, &info);
        table.PrintPage(dc, &info);
        table.EndPrinting(dc, &info);
    }

    TablePrintDefaults printDefaults;
    TestHost host;
    MessageBoxes boxes;
    std::filesystem::path path;
    OpenDocument document;
    CVisTable table{document.document.get()};
};

} // namespace

TEST_F(TablePrintTest, PagesGoAcrossFirstAndLaterPagesHoldTwoMoreRowsWithoutRepeatedHeaders)
{
    Open(12, 600);
    plat::Bitmap page(A5At150().horzRes, A5At150().vertRes);
    plat::DC dc(page);
    dc.SetPrinterCaps(A5At150());
    const int pages = CountAll(dc);
    const int across = table.HorizontalPageCount;
    ASSERT_GE(across, 2) << "twelve default columns do not fit one page";
    EXPECT_EQ(pages, across * table.VerticalPageCount);
    EXPECT_EQ(table.RowsOnOtherPages, table.RowsOnFirstPage) << "header on each page";
    // 600 rows, one a second: the page starts step by the rows of a page.
    ASSERT_GE(table.PageStarts.size(), 2u);
    // A page's last row is one second per row after its first; the next
    // page starts one nanosecond after that row.
    EXPECT_EQ(table.PageStarts[1] - table.PageStarts[0], (table.RowsOnFirstPage - 1) * kSec + 1);

    SetTablePrintOptions(kDefaultTablePrintOptions & ~1);
    CountAll(dc);
    EXPECT_EQ(table.RowsOnOtherPages, table.RowsOnFirstPage + 2);
    EXPECT_EQ(table.PageStarts[2] - table.PageStarts[1], table.RowsOnOtherPages * kSec) << "first row one second in";

    // Page across + 2 (5 of three across) is the second column page of the
    // second row page: without repeated headers it has none of the header's
    // grey, while page 2 (first row page) has it.
    const auto headerInk = [&](int number) {
        PrintOnePage(dc, A5At150(), number, pages);
        int grey = 0;
        for (int y = 0; y < page.Height(); y += 2)
            for (int x = 0; x < page.Width(); x += 2)
                grey += page.GetPixel(x, y) == RGB(0xF0, 0xF0, 0xF0) ? 1 : 0;
        return grey;
    };
    EXPECT_GT(headerInk(2), 1000);
    page.SaveAsPng(kvtest::PicturePath("table_print_page2.png"));
    const int second = headerInk(across + 2);
    page.SaveAsPng(kvtest::PicturePath("table_print_page_second_row.png"));
    EXPECT_LT(second, 50) << "rows only";
}

TEST_F(TablePrintTest, ACountInSlicesEndsWithTheCountOfOneRun)
{
    Open(2, 20000);
    plat::DC dc;
    dc.SetPrinterCaps(A5At150());
    const int once = CountAll(dc);
    const std::vector<std::int64_t> starts = table.PageStarts;
    ASSERT_GT(once, 10);

    table.PrintCountSliceMs = 0;
    int calls = 0;
    EXPECT_EQ(CountAll(dc, &calls), once);
    EXPECT_GT(calls, 1) << "a zero-length slice finds one page per call";
    EXPECT_EQ(table.PageStarts, starts);
}

TEST_F(TablePrintTest, CountsEndWhereRowsEndOrWhenNoRowFits)
{
    Open(2, 100);
    plat::DC dc;
    dc.SetPrinterCaps(A5At150());
    const int whole = CountAll(dc);
    ASSERT_GT(whole, 0);

    // "B" one past the last sample: the count ends with the rows, instead of
    // repeating the last row on page after page.
    CFlagList& flags = document->GetFlagList();
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", kStart, kRedCursorColor, FlagKind::Flag, true, L"")));
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"B", kStart + 100 * kSec, kBlueCursorColor, FlagKind::Flag, true, L"")));
    SetPrintRange(PrintCursorSpan);
    int calls = 0;
    EXPECT_LE(CountAll(dc, &calls), whole + table.HorizontalPageCount);
    EXPECT_LT(calls, 10);

    // Paper on which not one row fits below the margins.
    plat::DC flat;
    flat.SetPrinterCaps(A5At150(874, 250));
    bool more = true;
    EXPECT_EQ(table.CountPrintPages(flat, true, &more), 0);
    EXPECT_FALSE(more);
}

TEST_F(TablePrintTest, WithoutTheFlagsOptionFlagRowsAreNeitherCountedNorPrinted)
{
    Open(1, 30);
    const COLORREF flagColour = RGB(0, 160, 0);
    CFlagList& flags = document->GetFlagList();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(flags.AddFlag(new CFlag(L"F" + std::to_wstring(i), kStart + i * kSec + kSec / 2, flagColour,
                                            FlagKind::Flag, true, L"")));
    const plat::PrinterCaps caps = A5At150();
    plat::Bitmap page(caps.horzRes, caps.vertRes);
    plat::DC dc(page);
    dc.SetPrinterCaps(caps);
    int flagColumnGreen = 0;
    const auto printFirstPage = [&] {
        PrintOnePage(dc, caps, 1, CountAll(dc));
        int green = 0;
        flagColumnGreen = 0;
        for (int y = 0; y < caps.vertRes; ++y)
            for (int x = 0; x < caps.horzRes; x += 5) {
                green += page.GetPixel(x, y) == flagColour ? 1 : 0;
                flagColumnGreen += x > table.PrintRect.right - 20 && page.GetPixel(x, y) == flagColour ? 1 : 0;
            }
        return green;
    };
    EXPECT_GT(printFirstPage(), 100);
    EXPECT_GT(flagColumnGreen, 0) << "the flag's name stands on its colour in the flag column";
    page.SaveAsPng(kvtest::PicturePath("table_print_flags.png"));
    SetTablePrintOptions(kDefaultTablePrintOptions & ~(1 << 3));
    EXPECT_EQ(printFirstPage(), 0);
}

TEST_F(TablePrintTest, GridLinesCloseEveryPageOnTheLeft)
{
    Open(12, 100);
    const plat::PrinterCaps caps = A5At150();
    plat::Bitmap page(caps.horzRes, caps.vertRes);
    plat::DC dc(page);
    dc.SetPrinterCaps(caps);
    const int pages = CountAll(dc);
    ASSERT_GE(table.HorizontalPageCount, 2);
    // The first page begins with the time column, the second with a signal column.
    for (int number : {1, 2}) {
        PrintOnePage(dc, caps, number, pages);
        const RECT rect = table.PrintRect;
        // Rows run from below the header to near the page's bottom.
        const int top = rect.top + (rect.bottom - rect.top) / 5;
        const int bottom = rect.top + (rect.bottom - rect.top) * 4 / 5;
        int dark = 0;
        for (int y = top; y < bottom; ++y) {
            bool line = false;
            for (int x = rect.left - 1; x <= rect.left + 1; ++x)
                line = line || page.GetPixel(x, y) == RGB(0, 0, 0);
            dark += line ? 1 : 0;
        }
        EXPECT_EQ(dark, bottom - top) << "page " << number << ": a line along the left edge";
    }
    page.SaveAsPng(kvtest::PicturePath("table_print_grid_page2.png"));
}
