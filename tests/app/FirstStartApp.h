#pragma once
// The program as a new user first starts it: a fresh profile, the five-minute
// sample trace opened in the default window and tool-box layout, the graph's
// first picture drawn.

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"

#include "GraphPictureSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"

#include <chrono>
#include <memory>

namespace app_test {

class FirstStartApp : public ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        trace = Path("sample.kvtrace");
        ASSERT_TRUE(WriteSampleTrace(trace, "5"));
        Start();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitForFinishedPicture(*graph));
    }
    // Starts the program on the trace, with the profile as it stands, and
    // finds the windows of its document.
    void Start()
    {
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
        app = std::make_unique<CKelvoraApp>();
        host = std::make_unique<AppDocumentHost>(*app);
        ASSERT_TRUE(app->InitInstance({trace.wstring()}));
        PumpFor(std::chrono::milliseconds(200));
        frame = dynamic_cast<CChildFrame*>(app->GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        document = dynamic_cast<CKelvoraDoc*>(app->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        graph = dynamic_cast<CVisGraph*>(frame->GetKelvoraView()->GetActiveVisWnd());
        ASSERT_NE(graph, nullptr);
    }
    CMainFrame& Frame() const { return *app->GetMainFrame(); }
    template <class Box>
    Box& ToolBox(UINT id) const
    {
        return dynamic_cast<Box&>(*Frame().GetToolBox(id));
    }
    // File > Quit: the layout and the settings go into the profile.
    void Quit()
    {
        app->GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        plat::RunMessageLoop();
        app->ExitInstance();
        host.reset();
        app.reset();
        frame = nullptr;
        document = nullptr;
        graph = nullptr;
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

    std::filesystem::path trace;
    std::unique_ptr<CKelvoraApp> app;
    std::unique_ptr<AppDocumentHost> host;
    CChildFrame* frame = nullptr;
    CKelvoraDoc* document = nullptr;
    CVisGraph* graph = nullptr;
};

} // namespace app_test
