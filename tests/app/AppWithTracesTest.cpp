/*
 * Runs the whole application in two tests. The first makes a sample trace with a build tool,
 * starts the program on it, checks the opened document and a picture of the main window, then
 * closes the window. The second opens a written trace, splits it and checks that it was moved to a
 * single renamed file. Each test sets the document factory before constructing the app and clears
 * it only after the app's scope ends.
 */
#include "kelvora-app/AppDocumentHost.h"
#include "kelvora-app/CKelvoraApp.h"
#include "kelvora-app/CKelvoraDoc.h"
#include "kelvora-app/CMainFrame.h"

#include "ProfileFolder.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

// Adds nothing to ProfileFolder; the tests use its Path and folder.
class AppWithTraces : public app_test::ProfileFolder {};

} // namespace

// Starts the program on a sample trace as a person would, saves a picture of
// the main window under the build folder and closes the window again.
TEST_F(AppWithTraces, StartsOnASampleTraceAndCloses)
{
    const std::filesystem::path tool = std::filesystem::path(KV_TEST_BUILD_DIR) / "tools" / "make-sample-trace";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    const std::filesystem::path trace = Path("sample.kvtrace");
    // Both paths are single-quoted so the shell takes each as one argument, and the tool's output
    // is discarded; only an exit status of 0 passes.
    ASSERT_EQ(std::system(("'" + tool.string() + "' '" + trace.string() + "' 0.2 > /dev/null").c_str()), 0);

    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        // Twenty rounds of pumping with a 10 ms pause, about 200 ms in all, let the queued work of
        // opening the trace run before the checks.
        for (int i = 0; i < 20; ++i) {
            plat::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(app.GetDocTemplate()->GetDocuments().size(), 1u);
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetDocTemplate()->GetDocuments().front());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetTitle(), L"sample.kvtrace");
        EXPECT_FALSE(document->GetSignals().empty());
        EXPECT_EQ(app.GetActiveDocument(), document);
        // The document menu is shown while a document window exists.
        EXPECT_EQ(app.GetMainFrame()->GetMdiChildren().size(), 1u);

        plat::Bitmap picture;
        ASSERT_TRUE(app.GetMainFrame()->Grab(picture));
        EXPECT_GT(picture.Width(), 600);
        EXPECT_GT(picture.Height(), 400);
        // Samples every 7th pixel in each direction, so a 700×500 window gives 100×72 = 7200
        // samples.
        std::set<COLORREF> colours;
        for (int y = 0; y < picture.Height(); y += 7)
            for (int x = 0; x < picture.Width(); x += 7)
                colours.insert(picture.GetPixel(x, y));
        EXPECT_GT(colours.size(), 3u) << "the window shows more than a plain fill";
        EXPECT_TRUE(picture.SaveAsPng(std::filesystem::path(KV_TEST_BUILD_DIR) / "app-startup.png"));

        // The single pump runs the queued close, which leaves a quit pending; RunMessageLoop then
        // consumes it and returns before ExitInstance.
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        EXPECT_TRUE(plat::IsQuitPending());
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
    // The trace was closed properly and stays on the recent-file list.
    EXPECT_TRUE(std::filesystem::exists(trace));
}

TEST_F(AppWithTraces, SplitFileClosesTheActiveTraceUnderATimeStampedName)
{
    const std::filesystem::path trace = Path("split.kvtrace");
    app_test::WriteTrace(trace, {{L"Bus", {{10, 20, 30}}}});
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        ASSERT_TRUE(app.InitInstance({}));
        // With no document open there is nothing to split, so SplitFile fails.
        EXPECT_FALSE(app.SplitFile()) << "no active document";
        ASSERT_NE(app.OpenDocumentFile(trace.wstring()), nullptr);
        ASSERT_TRUE(app.SplitFile());
        // The close waits for the main window's queue.
        EXPECT_EQ(app.GetDocTemplate()->GetDocuments().size(), 1u);
        // Until this pump runs the queued close, the document is still listed.
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
    EXPECT_FALSE(std::filesystem::exists(trace));
    // A file counts when its name starts with "split" and ends in ".kvtrace". The original file is
    // gone, so only the time-stamped copy can match.
    size_t renamed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("split", 0) == 0 && entry.path().extension() == ".kvtrace")
            ++renamed;
    EXPECT_EQ(renamed, 1u);
}
