// Printing as a person does it: the program on a sample trace, the print
// command (Ctrl+P) on the graph and on the table, the dialog accepted once it has counted, the pages
// written into PDF files in the scratch folder; pdfinfo must report the
// count the dialog showed, and page 1 rendered by pdftoppm shows the curves,
// the cursor's colour and the footer (or, with "Flags" off, no flag rows).

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/print/CPrintDlgEx.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "platform/Printer.h"
#include "platform/WinMessages.h"
#include "ui/CCheckListBox.h"

#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include "TestPaths.h"

namespace {

// Watches for the print dialog on a timer (the dialog runs modally inside
// the key's handling) and acts on it once its count is done.
class DialogDriver : public plat::Wnd {
public:
    std::function<void(CPrintDlgEx&)> prepare;
    std::wstring countText;
    bool handled = false;

    bool Start() { return Create(nullptr, 0, RECT{0, 0, 1, 1}, plat::WS_POPUP) && SetTimer(1, 20) != 0; }

protected:
    void OnTimer(UINT) override
    {
        auto* dialog = dynamic_cast<CPrintDlgEx*>(CGuiFontDialog::GetRunningDialog());
        if (dialog == nullptr || handled)
            return;
        if (prepare) {
            prepare(*dialog);
            prepare = nullptr;
            return;
        }
        plat::Wnd* print = dialog->GetDlgItem(CPrintDlgEx::IdPrint);
        if (print == nullptr || !print->IsWindowEnabled())
            return;
        countText = dialog->GetDlgItem(CPrintDlgEx::IdPageCount)->GetWindowText();
        handled = true;
        dialog->SendMessage(WM_COMMAND, CPrintDlgEx::IdPrint, 0);
    }
};

int PdfPages(const std::filesystem::path& file)
{
    FILE* pipe = popen(("pdfinfo '" + file.string() + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::sscanf(line, "Pages: %d", &pages) == 1)
            break;
    pclose(pipe);
    return pages;
}

// Page 1 as a PNG at 100 dpi beside the PDF.
// A copy of the page is kept with the case's pictures.
bool RenderFirstPage(const std::filesystem::path& pdf, plat::Bitmap& picture)
{
    std::filesystem::path stem = pdf;
    stem.replace_extension();
    const std::string command = "pdftoppm -r 100 -f 1 -l 1 -singlefile -png '" + pdf.string() + "' '" +
                                stem.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !picture.LoadFromFile(stem.string() + ".png"))
        return false;
    picture.SaveAsPng(kvtest::PicturePath(stem.filename().string() + ".png"));
    return true;
}

int CountColour(const plat::Bitmap& picture, const std::function<bool(COLORREF)>& match, const RECT& area)
{
    int count = 0;
    for (int y = area.top; y < std::min<int>(area.bottom, picture.Height()); ++y)
        for (int x = area.left; x < std::min<int>(area.right, picture.Width()); ++x)
            count += match(picture.GetPixel(x, y)) ? 1 : 0;
    return count;
}

bool Reddish(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }
bool Dark(COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; }

int ShownCount(const std::wstring& text)
{
    int pages = -1;
    std::swscanf(text.c_str(), L"makes %d page(s)", &pages);
    return pages;
}

class PrintEndToEnd : public app_test::ProfileFolder {};

} // namespace

TEST_F(PrintEndToEnd, CtrlPPrintsTheGraphAndTheTableIntoPdfFiles)
{
    const std::filesystem::path trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));

    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    CKelvoraApp app;
    AppDocumentHost host(app);
    ASSERT_TRUE(app.InitInstance({trace.wstring()}));
    // The window closes and the run ends however the test ends.
    struct Closer {
        CKelvoraApp& app;
        ~Closer()
        {
            SetTablePrintOptions(kDefaultTablePrintOptions);
            SetPrintRange(PrintWholeDocument);
            app.GetMainFrame()->SendMessage(WM_CLOSE);
            for (int i = 0; i < 10; ++i)
                plat::PumpMessages();
            app.ExitInstance();
        }
    } closer{app};
    app_test::PumpFor(std::chrono::milliseconds(200));
    auto* frame = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CKelvoraView* view = frame->GetKelvoraView();
    ASSERT_NE(view, nullptr);
    auto* document = dynamic_cast<CKelvoraDoc*>(app.GetActiveDocument());
    ASSERT_NE(document, nullptr);
    CFlagList& flags = document->GetFlagList();
    const std::int64_t start = document->GetStartTime();
    const std::int64_t end = document->GetEndTime();
    // A red flag just after the start: on the first page of either print.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"early", start + 1, RGB(255, 0, 0), FlagKind::Flag, true, L"")));
    ASSERT_LT(start, end);

    plat::Printer& printer = plat::Printer::GetApplicationPrinter();
    printer.SetPrinterName(L"");
    printer.SetPortrait(true);
    SetPrintRange(PrintWholeDocument);

    const auto print = [&](const std::filesystem::path& pdf, std::function<void(CPrintDlgEx&)> prepare) {
        std::filesystem::remove(pdf);
        printer.SetOutputFile(pdf);
        DialogDriver driver;
        driver.prepare = std::move(prepare);
        EXPECT_TRUE(driver.Start());
        // What the frame's Ctrl+P shortcut sends.
        app.GetMainFrame()->PostMessage(WM_COMMAND, CKelvoraView::CmdPrint, 0);
        EXPECT_TRUE(app_test::PumpUntil(
            [&] { return driver.handled && CGuiFontDialog::GetRunningDialog() == nullptr; }, std::chrono::seconds(60)))
            << "the dialog came up and was accepted";
        driver.DestroyWindow();
        return ShownCount(driver.countText);
    };

    // The graph: curves, the red cursor, the footer.
    const std::filesystem::path graphPdf = Path("print-graph.pdf");
    const int graphPages = print(graphPdf, nullptr);
    ASSERT_GT(graphPages, 0);
    EXPECT_EQ(PdfPages(graphPdf), graphPages);
    plat::Bitmap graphPage;
    ASSERT_TRUE(RenderFirstPage(graphPdf, graphPage));
    const RECT whole{0, 0, graphPage.Width(), graphPage.Height()};
    EXPECT_GT(CountColour(graphPage, Reddish, whole), 20) << "the red flag's line and label";
    EXPECT_GT(CountColour(graphPage, Dark, RECT{0, graphPage.Height() * 9 / 10, graphPage.Width(), graphPage.Height()}),
              20)
        << "the footer's text";
    EXPECT_GT(CountColour(graphPage, [](COLORREF c) { return c != RGB(255, 255, 255); }, whole), 2000)
        << "curves and names";

    // The table, with flag rows and without, of the first hundredth between
    // the cursors (the whole sample makes thousands of pages).
    const std::int64_t spanEnd = start + (end - start) / 100;
    for (auto [cursor, name, colour, time] :
         {std::tuple{flags.GetRedCursor(), L"R", kRedCursorColor, start},
          std::tuple{flags.GetBlueCursor(), L"B", kBlueCursorColor, spanEnd}}) {
        if (cursor != nullptr)
            flags.MoveFlag(cursor, time);
        else
            ASSERT_TRUE(flags.AddFlag(new CFlag(name, time, colour, FlagKind::Flag, true, L"")));
    }
    SetPrintRange(PrintCursorSpan);
    app.GetMainFrame()->SendMessage(WM_COMMAND, CKelvoraView::CmdShowTable);
    const std::filesystem::path tablePdf = Path("print-table.pdf");
    const int tablePages = print(tablePdf, nullptr);
    ASSERT_GT(tablePages, 0);
    EXPECT_EQ(PdfPages(tablePdf), tablePages);
    plat::Bitmap tablePage;
    ASSERT_TRUE(RenderFirstPage(tablePdf, tablePage));
    EXPECT_GT(CountColour(tablePage, Reddish, RECT{0, 0, tablePage.Width(), tablePage.Height()}), 100)
        << "the red flag's row";

    const std::filesystem::path noFlagsPdf = Path("print-table-no-flags.pdf");
    const int noFlagPages = print(noFlagsPdf, [](CPrintDlgEx& dialog) {
        dialog.GetOptionList()->Toggle(TablePrintOption::Flags);
    });
    ASSERT_GT(noFlagPages, 0);
    EXPECT_EQ(PdfPages(noFlagsPdf), noFlagPages);
    EXPECT_FALSE(IsTablePrintOptionSet(TablePrintOption::Flags)) << "Print stored the checked options";
    plat::Bitmap noFlagsPage;
    ASSERT_TRUE(RenderFirstPage(noFlagsPdf, noFlagsPage));
    const RECT tableArea{0, 0, noFlagsPage.Width(), noFlagsPage.Height()};
    EXPECT_EQ(CountColour(noFlagsPage, Reddish, tableArea), 0) << "no flag rows";
}
