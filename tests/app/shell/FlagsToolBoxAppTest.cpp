#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"

#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"

#include <chrono>
#include <cstdlib>
#include "TestPaths.h"

namespace {

class FlagsToolBoxApp : public app_test::ProfileFolder {};

std::vector<std::wstring> RowNames(CFlagListCtrl& list)
{
    std::vector<std::wstring> names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        names.push_back(list.GetRowEntry(row)->GetName());
    return names;
}

// The started program shows the sample trace's flags in the Flags window,
// the focused flag's description in the Flag Description window, and lets
// go of both when the document closes. The picture is for a person to look at.
TEST_F(FlagsToolBoxApp, BothWindowsFollowTheDocumentInTheStartedProgram)
{
    const std::filesystem::path trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));

    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        app_test::PumpFor(std::chrono::milliseconds(200));
        CMainFrame& frame = *app.GetMainFrame();
        auto* flags = dynamic_cast<CFlagToolBox*>(frame.GetToolBox(CFlagToolBox::kId));
        auto* description = dynamic_cast<CDescriptionToolBox*>(frame.GetToolBox(CDescriptionToolBox::kId));
        ASSERT_NE(flags, nullptr);
        ASSERT_NE(description, nullptr);
        frame.ShowToolBox(CFlagToolBox::kId);
        frame.ShowToolBox(CDescriptionToolBox::kId);
        frame.UpdateToolBoxes(CFlagToolBox::kId, nullptr, false);
        plat::PumpMessages();
        auto* document = dynamic_cast<CKelvoraDoc*>(app.GetActiveDocument());
        ASSERT_NE(document, nullptr);
        CFlagListCtrl& list = flags->GetList();
        ASSERT_EQ(list.GetDocument(), document);
        EXPECT_EQ(RowNames(list), (std::vector<std::wstring>{L"Warm-up", L"R", L"Gap", L"B", L"Cycle"}));

        // "Show in Flag List" of a chain point opens its chain.
        CFlagGroup* cycle = document->GetFlagList().FindGroup(L"Cycle");
        ASSERT_NE(cycle, nullptr);
        frame.m_hooks.showInFlagList(cycle->GetFirst());
        EXPECT_EQ(list.GetItemCount(), 8);
        EXPECT_EQ(description->GetEntry(), cycle->GetFirst());

        CFlag* gap = document->GetFlagList().FindFlag(L"Gap");
        flags->ShowEntry(gap);
        EXPECT_EQ(description->GetEntry(), gap);
        EXPECT_EQ(description->GetLabelText(), L"Flag: Gap");
        app_test::PumpFor(std::chrono::milliseconds(100));
        plat::Bitmap shot;
        ASSERT_TRUE(frame.Grab(shot));
        EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("flags-toolbox.png")));

        // Closing the window closes the document: nothing is left on its flags.
        frame.SendMessage(WM_CLOSE);
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(description->GetEntry(), nullptr);
        plat::RunMessageLoop();
        app.ExitInstance();
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
}

} // namespace
