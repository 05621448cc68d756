// Printer contexts: the world transform of the advanced graphics mode, the
// capabilities of the application's printer, and jobs written into PDF files.

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageLoop.h"
#include "platform/Printer.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include "EscapeOnProgress.h"
#include "TestPaths.h"

namespace {

// Runs the messages until the condition holds, for five seconds at most.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int turn = 0; turn < 5000 && !done(); ++turn) {
        plat::PumpMessages();
        plat::Sleep(1);
    }
    return done();
}

class PrinterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }
};

// What pdfinfo says of the file's page count; -1 when it cannot tell.
int PdfPages(const std::filesystem::path& file)
{
    const std::string command = "pdfinfo '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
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

// A window that counts how often it is painted.
class PaintedWnd : public plat::Wnd {
public:
    int paints = 0;

protected:
    void OnPaint(plat::DC&) override { ++paints; }
};

// A job that counts its pages; each takes a while, so that the whole job
// takes seconds on any machine.
struct LongJob {
    static constexpr int kPages = 1000;
    int laidOut = 0;
    int ended = 0;
    plat::PrintJobSteps Steps()
    {
        plat::PrintJobSteps steps;
        steps.pageCount = [] { return kPages; };
        steps.page = [this](plat::DC& dc, int) {
            ++laidOut;
            dc.FillSolidRect(RECT{100, 100, 400, 200}, RGB(0, 0, 255));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        steps.end = [this](plat::DC&) { ++ended; };
        return steps;
    }
};

// A long job on a printer of its own, in front of a window that counts its paints.
class PrinterLongJobTest : public PrinterTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, 0, RECT{0, 0, 300, 200}, 0, L"Owner"));
        owner.ShowWindow(SW_SHOW);
        printer.SetResolution(72);
    }
    void TearDown() override { owner.DestroyWindow(); }

    PaintedWnd owner;
    plat::Printer printer;
    LongJob job;
};

} // namespace

TEST_F(PrinterTest, TheWorldTransformScalesDrawingAndClipsOnlyInTheAdvancedMode)
{
    plat::Bitmap bitmap(40, 40);
    plat::DC dc(bitmap);
    dc.FillSolidRect(RECT{0, 0, 40, 40}, RGB(255, 255, 255));
    EXPECT_FALSE(dc.SetWorldTransform(plat::XFORM{2, 0, 0, 3, 0, 0})) << "compatible mode takes none";
    ASSERT_EQ(dc.SetGraphicsMode(GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(dc.SetWorldTransform(plat::XFORM{2, 0, 0, 3, 0, 0}));
    dc.SetViewportOrg(1, 0);
    dc.FillSolidRect(RECT{1, 1, 3, 2}, RGB(255, 0, 0));
    // Logical (1,1)-(3,2) is (2,3)-(6,6) on the page, then one to the right.
    EXPECT_EQ(bitmap.GetPixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(6, 5), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(7, 5), RGB(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 6), RGB(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(2, 3), RGB(255, 255, 255));

    dc.IntersectClipRect(RECT{0, 0, 5, 5});
    RECT box{};
    dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{0, 0, 5, 5})) << "the clip box comes back in logical units";
    dc.FillSolidRect(RECT{0, 0, 20, 20}, RGB(0, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(10, 14), RGB(0, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(12, 14), RGB(255, 255, 255)) << "clipped at logical x 5";

    EXPECT_EQ(dc.SetGraphicsMode(GM_COMPATIBLE), 0) << "not back while a transform is set";
    ASSERT_TRUE(dc.SetWorldTransform(plat::XFORM{}));
    EXPECT_EQ(dc.SetGraphicsMode(GM_COMPATIBLE), GM_ADVANCED);
}

TEST_F(PrinterTest, TheApplicationPrinterAnswersThePageOfItsPaperOrientationAndResolution)
{
    plat::Printer printer;
    printer.SetResolution(600);
    for (bool portrait : {true, false}) {
        printer.SetPortrait(portrait);
        std::unique_ptr<plat::DC> dc = printer.CreateInformationContext();
        EXPECT_TRUE(dc->IsPrinting());
        EXPECT_EQ(dc->IsPortraitPage(), portrait);
        EXPECT_EQ(dc->GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 600);
        // A4 as PDF files have it: 595 x 842 points.
        EXPECT_EQ(dc->GetDeviceCaps(PHYSICALWIDTH), portrait ? 4958 : 7017);
        EXPECT_EQ(dc->GetDeviceCaps(PHYSICALHEIGHT), portrait ? 7017 : 4958);
        EXPECT_EQ(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(PHYSICALWIDTH) - 2 * dc->GetDeviceCaps(PHYSICALOFFSETX));
        // An 8-point font on the printer: 8/72 in = 67 pixels.
        plat::Font font;
        ASSERT_TRUE(font.CreatePointFont(80, L"Liberation Sans", *dc));
        EXPECT_EQ(font.GetLogFont().lfHeight, -67);
    }
}

TEST_F(PrinterTest, AJobWritesItsPagesIntoThePdfFileWithText)
{
    plat::Printer printer;
    printer.SetResolution(300);
    const std::filesystem::path file = kvtest::ScratchDir() / "printer_job.pdf";
    std::filesystem::remove(file);
    printer.SetOutputFile(file);
    ASSERT_TRUE(printer.IsPdfOutput());
    std::vector<std::string> steps;
    plat::PrintJobSteps job;
    job.begin = [&](plat::DC& dc) {
        steps.push_back("begin");
        EXPECT_TRUE(dc.IsPrinting());
    };
    job.pageCount = [] { return 3; };
    job.page = [&](plat::DC& dc, int page) {
        steps.push_back("page " + std::to_string(page));
        dc.FillSolidRect(RECT{100, 100, 400, 200}, RGB(0, 0, 255));
        dc.TextOut(100, 300, L"Page " + std::to_wstring(page));
    };
    job.end = [&](plat::DC&) { steps.push_back("end"); };
    ASSERT_EQ(printer.Print(job), plat::PrintResult::Printed);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "page 1", "page 2", "page 3", "end"}));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(PdfPages(file), 3);

    job.pageCount = [] { return 0; };
    EXPECT_EQ(printer.Print(job), plat::PrintResult::NoPages);

    // A file that cannot be made (its folder is a file): the job says so.
    printer.SetOutputFile(file / "inside.pdf");
    job.pageCount = [] { return 1; };
    EXPECT_EQ(printer.Print(job), plat::PrintResult::OutputFailed);
}

// Once the preview closes, the window it was opened from is active again
// with the keys where they were, so that its keys work without a click.
TEST_F(PrinterTest, AClosedPreviewGivesTheKeysBack)
{
    plat::Wnd owner, control;
    ASSERT_TRUE(owner.Create(nullptr, 0, RECT{0, 0, 300, 200}, 0, L"Owner"));
    ASSERT_TRUE(control.Create(&owner, 1, RECT{0, 0, 100, 50}));
    owner.ShowWindow(SW_SHOW);
    control.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &control; }));

    plat::PrintJobSteps job;
    job.pageCount = [] { return 1; };
    job.page = [](plat::DC& dc, int) { dc.FillSolidRect(RECT{100, 100, 400, 200}, RGB(0, 0, 255)); };
    bool previewHadKeys = false;
    // Closes the preview once it has the keys (or after a while).
    QTimer closer;
    int ticks = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        if (preview == nullptr)
            return;
        previewHadKeys = QApplication::activeWindow() == preview;
        if (previewHadKeys || ++ticks > 200)
            preview->close();
    });
    closer.start(10);
    plat::Printer printer;
    printer.SetOutputFile(kvtest::ScratchDir() / "printer_preview.pdf");
    printer.Preview(&control, job);
    closer.stop();
    EXPECT_TRUE(previewHadKeys);
    EXPECT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &control; }));
    owner.DestroyWindow();
}

// A print that runs long shows its progress, the window behind it goes on
// painting, and Esc stops it: no further pages and no half-written file.
TEST_F(PrinterLongJobTest, ALongPrintShowsItsProgressKeepsPaintingAndEndsOnEsc)
{
    const std::filesystem::path file = kvtest::ScratchDir() / "printer_cancelled.pdf";
    printer.SetOutputFile(file);
    plat::PrintResult result;
    {
        EscapeOnProgress user(&owner, &owner.paints);
        result = printer.Print(job.Steps());
        EXPECT_TRUE(user.progressShown);
        EXPECT_TRUE(user.escapePressed) << "the window behind painted while the pages were laid out";
    }
    EXPECT_EQ(result, plat::PrintResult::Cancelled);
    EXPECT_LT(job.laidOut, LongJob::kPages);
    EXPECT_EQ(job.ended, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
}

// The print starts the moment its dialog closes, before the window it was
// opened from is active again. When Esc has ended it, that window has the
// keys again where they were, so that its keys work without a click.
TEST_F(PrinterLongJobTest, ACancelledPrintGivesTheKeysBack)
{
    plat::Wnd control;
    ASSERT_TRUE(control.Create(&owner, 1, RECT{0, 0, 100, 50}));
    control.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &control; }));
    // The print dialog: it had the keys and is gone when the job starts.
    {
        plat::Wnd dialog;
        ASSERT_TRUE(dialog.Create(nullptr, 0, RECT{50, 50, 250, 150}, 0, L"Print"));
        dialog.ShowWindow(SW_SHOW);
        dialog.SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &dialog; }));
        dialog.DestroyWindow();
    }
    printer.SetOutputFile(kvtest::ScratchDir() / "printer_keys.pdf");
    {
        EscapeOnProgress user(&owner);
        EXPECT_EQ(printer.Print(job.Steps(), &control), plat::PrintResult::Cancelled);
        EXPECT_TRUE(user.escapePressed);
    }
    EXPECT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &control; }));
    control.DestroyWindow();
}

// Esc during the layout of a preview ends it before it shows; the file of an
// earlier print stays as it was.
TEST_F(PrinterLongJobTest, ACancelledPreviewEndsUnseenAndLeavesTheOutputFileAlone)
{
    const std::filesystem::path file = kvtest::ScratchDir() / "printer_earlier.pdf";
    std::ofstream(file) << "an earlier print";
    printer.SetOutputFile(file);
    {
        EscapeOnProgress user(&owner, &owner.paints);
        printer.Preview(&owner, job.Steps());
        EXPECT_TRUE(user.escapePressed);
        EXPECT_FALSE(user.previewShown);
    }
    EXPECT_LT(job.laidOut, LongJob::kPages);
    EXPECT_EQ(job.ended, 1);
    std::string text;
    std::getline(std::ifstream(file), text);
    EXPECT_EQ(text, "an earlier print");
}
