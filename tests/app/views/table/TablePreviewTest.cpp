// The print preview of a long table through the document view: the pages
// are laid out under a progress window that lets the program's messages
// through and that Esc closes together with the preview.

#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "TablePrintDefaults.h"

#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/PrintPageCount.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "platform/DC.h"
#include "platform/Printer.h"
#include "platform/EscapeOnProgress.h"

#include <gtest/gtest.h>

using namespace app_test;

namespace {

constexpr std::int64_t kStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kMs = 1'000'000;
constexpr int kTableTab = 1;

class TablePreviewTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        printerName = printer.GetPrinterName();
        outputFile = printer.GetOutputFile();
        printer.SetPrinterName(L"");
        printer.SetOutputFile(Path("preview.pdf"));
    }
    void TearDown() override
    {
        if (view.IsCreated())
            view.DestroyWindow();
        SetLastPrintPageCount(0);
        printer.SetPrinterName(printerName);
        printer.SetOutputFile(outputFile);
        ScratchFolder::TearDown();
    }

    // A table of that many rows (10 ms apart) on the view's current tab,
    // and the page count its print dialog would have left.
    void OpenTable(int rows)
    {
        std::vector<std::int64_t> times;
        for (int i = 0; i < rows; ++i)
            times.push_back(kStart + i * 10 * kMs);
        const std::filesystem::path path = Path("long.kvtrace");
        WriteTrace(path, {{L"bench", {times, times}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_TRUE(view.Create(nullptr, 0, RECT{0, 0, 800, 500}, plat::WS_POPUP));
        view.ShowWindow(SW_SHOW);
        view.GetTabBar().SetCurSel(kTableTab);
        ASSERT_NE(dynamic_cast<CVisTable*>(view.GetActiveVisWnd()), nullptr);
        std::unique_ptr<plat::DC> dc = printer.CreateInformationContext();
        bool more = false;
        int pages = 0;
        do
            pages = view.GetActivePageCount(*dc, dc->IsPortraitPage(), &more);
        while (more);
        SetLastPrintPageCount(pages);
    }

    TablePrintDefaults printDefaults;
    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    app_test::DocFrameStub frame;
    CKelvoraView view{*document.document, frame};
    plat::Printer& printer = plat::Printer::GetApplicationPrinter();
    std::wstring printerName;
    std::filesystem::path outputFile;
};

} // namespace

TEST_F(TablePreviewTest, ALongPreviewKeepsTheMessagesFlowingAndEndsOnEsc)
{
    OpenTable(20000);
    ASSERT_GT(GetLastPrintPageCount(), 100);
    EscapeOnProgress user(&view);
    view.OnFilePrintPreview();
    EXPECT_TRUE(user.progressShown);
    EXPECT_TRUE(user.escapePressed) << "the timer ran while the pages were laid out";
    EXPECT_FALSE(user.previewShown) << "the preview ends with its layout";
    EXPECT_TRUE(boxes.shown.empty());
}
