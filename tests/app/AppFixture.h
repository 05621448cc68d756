#pragma once
// The application started in-process on documents that open any path (but
// those naming "missing"), with its profile in a scratch folder.

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/document/CView.h"

#include "ProfileFolder.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"

#include <fstream>

namespace app_test {

// A document that opens any path but those containing "missing".
class FakeDoc : public CDocument {
public:
    bool OnNewDocument() override { return false; }
    bool OnOpenDocument(const std::wstring& path) override
    {
        openedForRepair = CKelvoraApp::IsRepairRequested();
        return path.find(L"missing") == std::wstring::npos;
    }
    bool openedForRepair = false;
};

class SpyView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, void*) override { hints.push_back(hint); }
    CDocFrame* GetParentFrame() const override { return nullptr; }
    std::vector<LPARAM> hints;
};

inline bool MenuHasCommand(const plat::Menu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const plat::Menu* sub = menu.GetSubMenu(i)) {
            if (MenuHasCommand(*sub, id))
                return true;
        } else if (menu.GetMenuItemID(i) == id) {
            return true;
        }
    }
    return false;
}

inline const plat::Menu* FindPopup(const plat::Menu& menu, const std::wstring& text)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetMenuString(i) == text)
            return menu.GetSubMenu(i);
    return nullptr;
}

class AppFixture : public ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        CKelvoraApp::SetDocumentFactory([] { return std::make_unique<FakeDoc>(); });
        CKelvoraApp::SetUserInControl(true);
    }
    void TearDown() override
    {
        if (app != nullptr) {
            app->ExitInstance();
            app.reset();
        }
        CKelvoraApp::SetDocumentFactory(nullptr);
        CKelvoraApp::SetUserInControl(true);
        ProfileFolder::TearDown();
    }
    void Start(const std::vector<std::wstring>& arguments = {})
    {
        app = std::make_unique<CKelvoraApp>();
        ASSERT_TRUE(app->InitInstance(arguments));
        plat::PumpMessages();
    }
    // Closes the main window as the user would and ends the run.
    void CloseAndExit()
    {
        app->GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        int code = -1;
        EXPECT_TRUE(plat::IsQuitPending(&code));
        // Consume the quit request so that later tests start clean.
        plat::RunMessageLoop();
        app->ExitInstance();
        app.reset();
    }
    void WriteMachineProfile(const std::string& text)
    {
        std::filesystem::path file = plat::Profile::GetFilePath(plat::ProfileScope::Machine);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::unique_ptr<CKelvoraApp> app;
};

} // namespace app_test
