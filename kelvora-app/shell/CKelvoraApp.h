#pragma once
// The application object: start-up in a fixed order (profile, log, locale,
// clock, language, command line, plug-ins and import filter, document
// template, default settings, recent files, main frame, menu trimming, the
// file of the command line), the commands that need no document, the
// recent-file list and shut-down.

#include "core/CKelvoraCommand.h"
#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/document/CDocTemplate.h"
#include "kelvora-app/shell/CKelvoraCommandLineInfo.h"
#include "kelvora-app/shell/CRecentFileList.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CDocument;
class CView;
class CDocFrame;
class AppViewHost;
namespace plat {
class InstanceChannel;
class Menu;
}

// The "Settings" values read at start and written when the main window closes.
struct AppSettings {
    int initialTabBarWidth = 200;
    bool autoScroll = true;
    int printOptions = 119;
    int tablePrintOptions = 121;
    int flagAlignment = 7;
    bool valueColumn = true;
};

// Name of the main window, and of the local socket through which a second
// instance reaches the first.
inline constexpr const wchar_t* kMainWindowClassName = L"VIEWER_MAINFRM_3C9D51A4_6E2B_4F17_9B0D_58A2C7E4D913";

class CKelvoraApp : public CCmdTarget {
public:
    CKelvoraApp();
    ~CKelvoraApp() override;

    // arguments: the command line without the program name.
    bool InitInstance(const std::vector<std::wstring>& arguments);
    int ExitInstance();
    // InitInstance, the message loop and ExitInstance.
    int Run(const std::vector<std::wstring>& arguments);

    CDocument* OpenDocumentFile(const std::wstring& path, bool addToRecentFiles = true);
    void AddToRecentFileList(const std::wstring& path);
    void RemoveFromRecentFileList(const std::wstring& path);
    std::wstring GetRecentFile(size_t index) const;
    void UpdateAllDocuments(LPARAM hint);
    // Ends the active document's file: it closes, once the current command
    // is over, and gets a time-stamped name. False without an active trace
    // or when the close could not be posted.
    bool SplitFile();

    bool OnCmdMsg(UINT id, plat::CommandState* state) override;

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    CDocTemplate* GetDocTemplate() const { return m_docTemplate.get(); }
    CDocFrame* GetActiveChildFrame() const;
    CDocument* GetActiveDocument() const;
    const CKelvoraCommandLineInfo& GetCommandLine() const { return m_commandLine; }
    const AppSettings& GetSettings() const { return m_settings; }
    AppSettings& GetSettings() { return m_settings; }
    // Set by every move of a document view's divider.
    void SetInitialTabBarWidth(int width) { m_settings.initialTabBarWidth = width; }
    UINT GetBuildNumber() const { return m_buildNumber; }
    const plat::Menu* GetFrameMenu() const { return m_frameMenu.get(); }
    const plat::Menu* GetDocumentMenu() const { return m_documentMenu.get(); }
    // Shows the document menu while a document window exists, else the frame menu.
    void UpdateMenuBar();

    // False while the program is driven by another (automation); the
    // layout is then neither restored from nor written to the profile.
    static bool IsUserInControl();
    static void SetUserInControl(bool inControl);
    static bool IsRepairRequested();

    // The program file's version as its two 32-bit halves; false when it
    // carries no version.
    static bool GetProgramVersion(DWORD& mostSignificant, DWORD& leastSignificant);
    // True without a version or with 0 as its fourth number.
    static bool IsUnversionedBuild();
    static std::filesystem::path GetProgramFolder();

    // Copies "DefaultSettings" of the machine, then of the user, into the
    // user's profile when its revision is newer than the user's.
    static void CopyDefaultSettings();
    void LoadSettings();

    // Removes what this edition does not offer from the two menus.
    static void TrimMenus(plat::Menu& documentMenu, plat::Menu& frameMenu);

    // Makes the document and its frame; tests and the program give the
    // document class here before InitInstance.
    using DocumentFactory = CDocTemplate::DocumentFactory;
    static void SetDocumentFactory(DocumentFactory factory);

    // Called with the opened document and the command line after start-up
    // opened it (delete flag, report import).
    std::function<void(CDocument&, const CKelvoraCommandLineInfo&)> m_onCommandLineDocument;

private:
    // Closes a document from the main window's queue.
    class CCloseDocCmd : public CKelvoraCommand {
    public:
        CCloseDocCmd(CKelvoraApp& app, CDocument* document);
        void Execute() override;

    private:
        CKelvoraApp& m_app;
        CDocument* m_document;
    };

    void OnFileOpen(bool repair);
    void OnAppAbout();
    void OnSplitSettings();

public:
    // The "Program Options" sheet, opened on the page with that index.
    void ShowOptionsDialog(int page);

private:
    void WriteSettings();
    std::vector<std::wstring> RecentFileEntries() const;
    friend class CMainFrame;

    // The views reach the application through it while the application lives.
    std::unique_ptr<AppViewHost> m_viewHost;
    std::unique_ptr<CDocTemplate> m_docTemplate;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<plat::Menu> m_frameMenu;
    std::unique_ptr<plat::Menu> m_documentMenu;
    std::unique_ptr<plat::InstanceChannel> m_instanceChannel;
    CKelvoraCommandLineInfo m_commandLine;
    CRecentFileList m_recentFiles{4};
    AppSettings m_settings;
    UINT m_buildNumber = 0;
    bool m_showingDocumentMenu = false;
    bool m_menuShown = false;
    std::vector<std::wstring> m_shownRecentFiles;
};

CKelvoraApp* GetKelvoraApp();
