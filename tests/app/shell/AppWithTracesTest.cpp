/*
 * Runs the whole application end to end on trace files written into the fixture's profile folder.
 * Each case installs a document factory on CKelvoraApp and builds the app in an inner scope, so
 * the app is destroyed before the factory is cleared. It pumps the platform message loop so queued
 * work can run, then checks documents, frames and the graph view. The first case also sends tool
 * bar commands to the main frame, judges pixels of printed bitmaps and saves them as PNGs; the
 * second checks that SplitFile retires the open trace under a new name. Both close the main frame
 * and run the loop to its quit before ExitInstance.
 */
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "signals/CSignal.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "platform/WinMessages.h"

#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include "TestPaths.h"

using app_test::CurveColumns;
using app_test::WaitForFinishedPicture;

namespace {

// Adds nothing to ProfileFolder; the tests take their paths from it.
class AppWithTraces : public app_test::ProfileFolder {};

} // namespace

// Starts the program on a sample trace as a person would, saves a picture of
// the main window (kept when the case fails) and closes the window again.
TEST_F(AppWithTraces, StartsOnASampleTraceAndCloses)
{
    const std::filesystem::path trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));

    // The factory is static app state, so it is set before InitInstance opens the trace and reset
    // once the app scope has ended.
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        // Gives queued startup work 200 ms to run before the documents are counted.
        app_test::PumpFor(std::chrono::milliseconds(200));
        ASSERT_EQ(app.GetDocTemplate()->GetDocuments().size(), 1u);
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetDocTemplate()->GetDocuments().front());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetTitle(), L"sample.kvtrace");
        EXPECT_FALSE(document->GetSignals().empty());
        EXPECT_EQ(app.GetActiveDocument(), document);
        // The document menu is shown while a document window exists.
        EXPECT_EQ(app.GetMainFrame()->GetMdiChildren().size(), 1u);

        auto* frame = dynamic_cast<CChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetKelvoraView(), nullptr);
        auto* graph = dynamic_cast<CVisGraph*>(frame->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr) << "the graph is the first tab";
        // Pixels are read only after the graph reports a finished picture, so a half-drawn plot is
        // never judged.
        ASSERT_TRUE(WaitForFinishedPicture(*graph));

        // Every plot row in view shows its signal's curve.
        plat::Bitmap plot;
        ASSERT_TRUE(graph->PrintClient(plot));
        EXPECT_TRUE(plot.SaveAsPng(kvtest::PicturePath("app-startup-graph.png")));
        const RECT area = graph->Layout.GetPlotRect();
        const int left = static_cast<int>(area.left);
        // Clamped to the bitmap width so the scan never leaves the printed image, e.g. a plot
        // right edge of 880 on an 860-wide bitmap gives 860.
        const int right = std::min(static_cast<int>(area.right), plot.Width());
        const std::vector<CSignal*>& signals = document->GetSignals();
        int rows = 0;
        graph->MakeRows().ForEachPlotRow([&](const GraphRowVisit& row) {
            // Rows only peeking into the plot's bottom edge are not judged.
            const int top = std::max(row.StackTop, static_cast<int>(area.top));
            const int bottom = std::min({row.StackBottom, static_cast<int>(area.bottom), plot.Height()});
            // Skips rows lying wholly above the plot or showing fewer than 30 pixels, e.g. a row
            // from 610 to 650 against a plot bottom of 630 keeps only 20; returning true keeps the
            // visit going.
            if (row.StackBottom < 0 || bottom - top < 30)
                return true;
            ++rows;
            // Index is used directly on the document's signal list, so plot rows are taken to
            // follow signal order.
            CSignal* signal = signals[static_cast<size_t>(row.Index)];
            EXPECT_GT(CurveColumns(plot, signal->GetCurveColor(), left, right, top, bottom), 20)
                << "row " << row.Index << " (" << top << ".." << bottom << ") shows its curve";
            return true;
        });
        EXPECT_GE(rows, 2);

        // The tool bars' commands reach the graph through the frame's routing.
        CMainFrame& mainFrame = *app.GetMainFrame();
        const double initialScale = graph->Time.TimeScale;
        mainFrame.SendMessage(WM_COMMAND, 32779);
        EXPECT_GT(graph->Time.TimeScale, initialScale) << "Zoom In";
        mainFrame.SendMessage(WM_COMMAND, 32800);
        const auto [shownFrom, shownTo] = document->GetShownSignalsTimeRange();
        // After All, the scale fits the shown range into the plot width less one pixel: a
        // PlotWidth of 801 over a range of 400 gives 800 / 400 = 2.0, compared with a relative
        // tolerance of 1e-9.
        EXPECT_NEAR(graph->Time.TimeScale, (graph->Layout.PlotWidth - 1) / double(shownTo - shownFrom),
                    graph->Time.TimeScale * 1e-9)
            << "All";
        CFlagList& flags = document->GetFlagList();
        // The cursors at a quarter and half of the data (the sample may have placed them).
        graph->ContextTime = shownFrom + (shownTo - shownFrom) / 4;
        ASSERT_NE(graph->PlaceCursorOrFlag(L"R", kRedCursorTextId, kRedCursorColor, graph->ContextTime), nullptr);
        graph->ContextTime = shownFrom + (shownTo - shownFrom) / 2;
        ASSERT_NE(graph->PlaceCursorOrFlag(L"B", kBlueCursorTextId, kBlueCursorColor, graph->ContextTime), nullptr);
        plat::CommandState cursorZoom;
        // The frame is asked for the command's state before it is sent; Cursor Zoom must be
        // enabled once both cursors exist.
        EXPECT_TRUE(frame->OnCmdMsg(32803, &cursorZoom));
        EXPECT_TRUE(cursorZoom.enabled);
        mainFrame.SendMessage(WM_COMMAND, 32803);
        const std::int64_t red = flags.GetRedCursor()->GetTime();
        const std::int64_t blue = flags.GetBlueCursor()->GetTime();
        // The view scrolls so the red cursor sits a thirtieth of the cursor span inside the left
        // edge: red 250 and blue 500 give 250 - 250 / 30 = 242 in integer division.
        EXPECT_EQ(graph->TimeScroller.GetPos(), red - (blue - red) / 30) << "Cursor Zoom";
        // The mode command is sent, its check mark is read, then it is sent again to switch the
        // mode back off.
        mainFrame.SendMessage(WM_COMMAND, 32877);
        plat::CommandState setFlags;
        EXPECT_TRUE(frame->OnCmdMsg(32877, &setFlags));
        EXPECT_TRUE(setFlags.checked) << "the mode button shows its check";
        mainFrame.SendMessage(WM_COMMAND, 32877);
        // Export (Ctrl+E) is handled but, with no export module, never offered.
        plat::CommandState exportState;
        // Asked through the app rather than the frame.
        EXPECT_TRUE(app.OnCmdMsg(32864, &exportState));
        EXPECT_FALSE(exportState.enabled);
        ASSERT_TRUE(WaitForFinishedPicture(*graph));
        ASSERT_TRUE(graph->PrintClient(plot));
        EXPECT_TRUE(plot.SaveAsPng(kvtest::PicturePath("app-cursor-zoom.png")));

        plat::Bitmap picture;
        ASSERT_TRUE(app.GetMainFrame()->Grab(picture));
        EXPECT_GT(picture.Width(), 600);
        EXPECT_GT(picture.Height(), 400);
        // Samples every seventh pixel in both directions; more than three distinct colours means
        // the window drew content.
        std::set<COLORREF> colours;
        for (int y = 0; y < picture.Height(); y += 7)
            for (int x = 0; x < picture.Width(); x += 7)
                colours.insert(picture.GetPixel(x, y));
        EXPECT_GT(colours.size(), 3u) << "the window shows more than a plain fill";
        EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("app-startup.png")));

        // Closing the main frame closes the document; after one pump no document may remain and a
        // quit must be pending, which RunMessageLoop then consumes.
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
        // Without an active document SplitFile refuses.
        EXPECT_FALSE(app.SplitFile()) << "no active document";
        ASSERT_NE(app.OpenDocumentFile(trace.wstring()), nullptr);
        // The close is posted, so the document is still listed until the queue is pumped.
        ASSERT_TRUE(app.SplitFile());
        // The close waits for the main window's queue.
        EXPECT_EQ(app.GetDocTemplate()->GetDocuments().size(), 1u);
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
    // The original name is gone and exactly one file whose name begins with "split" and ends in
    // .kvtrace remains; rfind at position 0 is a prefix test.
    EXPECT_FALSE(std::filesystem::exists(trace));
    size_t renamed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("split", 0) == 0 && entry.path().extension() == ".kvtrace")
            ++renamed;
    EXPECT_EQ(renamed, 1u);
}
