// The application's commands, its documents and the recent-file list.

#include "kelvora-app/shell/CKelvoraApp.h"

#include "core/CThread.h"
#include "core/PathHelpers.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/FileDialogs.h"
#include "dm/LongPath.h"
#include "core/TextHelpers.h"
#include "kelvora-app/dialogs/CAboutDlg.h"
#include "kelvora-app/dialogs/CMiscOptionPage.h"
#include "kelvora-app/dialogs/CSplitFileDlg.h"
#include "kelvora-app/dialogs/CVisOptionPage.h"
#include "kelvora-app/document/CDeviceManager.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "exchange/CExportManager.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <algorithm>

namespace {

// True only while OnFileOpen opens a file chosen through the repair command. IsRepairRequested
// reports it during that open.
bool g_repairRequested = false;

constexpr UINT kCmdAbout = 57664;
constexpr UINT kCmdOptions = 32865;
// Not in any menu of this edition: no data source records.
constexpr UINT kCmdSplit = 32894;
// An active recording must span more than this, as end time minus start time of the document,
// before a split can be made at once.
constexpr std::int64_t kSplitNowMinimum = 2000000000;
constexpr UINT IDS_PROGRAM_OPTIONS = 416;
constexpr UINT kCmdNew = 57600;
constexpr UINT kCmdNewFromTemplate = 32862;
constexpr UINT kCmdOpen = 57601;
constexpr UINT kCmdRepair = 32867;
constexpr UINT kCmdQuit = 57665;
constexpr UINT kCmdRecentFirst = 57616;
constexpr UINT kCmdRecentLast = 57631;
constexpr UINT kCmdAbsoluteTime = 32896;
// Removed from the menus at start; Ctrl+E still asks for it.
constexpr UINT kCmdExport = 32864;
constexpr UINT kCmdRelativeTime = 32897;
// A path of this length or longer is handed to the template in its full form.
constexpr size_t kMaxPathLength = 260;
// Puts the recent files where the menu has its recent-file entries: "&1 path"
// and so on, or the disabled placeholder "Recent File" while the list is empty.
void ShowRecentFiles(plat::Menu& menu, const CRecentFileList& files)
{
    // Submenus are done first, so recent entries at any depth are rebuilt.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (plat::Menu* sub = menu.GetSubMenu(i))
            ShowRecentFiles(*sub, files);
    int position = -1;
    // Walks backward, so deletions do not shift items not yet visited. The position ends as the
    // lowest index any recent entry had.
    for (int i = menu.GetMenuItemCount() - 1; i >= 0; --i) {
        UINT id = menu.GetMenuItemID(i);
        if (id >= kCmdRecentFirst && id <= kCmdRecentLast) {
            menu.DeleteMenu(UINT(i), plat::MF_BYPOSITION);
            position = i;
        }
    }
    if (position < 0)
        return;
    int inserted = 0;
    // Ids and numbers follow the list index, so skipped empty entries leave gaps. Entries "a", ""
    // and "c" give "&1 a" with id 57616 and "&3 c" with id 57618.
    for (size_t i = 0; i < files.GetSize(); ++i) {
        std::wstring path = files.GetEntry(i);
        if (path.empty())
            continue;
        plat::MenuItemInfo info;
        info.id = kCmdRecentFirst + UINT(i);
        info.text = L"&" + std::to_wstring(i + 1) + L" " + path;
        menu.InsertMenuItem(position + inserted++, info);
    }
    // The placeholder keeps a recent id, so a later rebuild finds the place again.
    if (inserted == 0) {
        plat::MenuItemInfo info;
        info.id = kCmdRecentFirst;
        info.text = L"Recent File";
        info.state = plat::MFS_DISABLED;
        menu.InsertMenuItem(position, info);
    }
}

std::wstring StripQuotes(const std::wstring& path)
{
    // Only a path quoted at both ends is changed. Then every leading and trailing quote is
    // removed: ""x"" gives x, and a path made only of quotes gives empty text.
    if (path.size() < 2 || path.front() != L'"' || path.back() != L'"')
        return path;
    size_t first = path.find_first_not_of(L'"');
    if (first == std::wstring::npos)
        return {};
    size_t last = path.find_last_not_of(L'"');
    return path.substr(first, last - first + 1);
}

} // namespace

bool CKelvoraApp::IsRepairRequested() { return g_repairRequested; }

CDocument* CKelvoraApp::OpenDocumentFile(const std::wstring& requested, bool addToRecentFiles)
{
    if (m_docTemplate == nullptr)
        return nullptr;
    // An empty request, or one made only of quotes, opens nothing.
    std::wstring path = StripQuotes(requested);
    if (path.empty())
        return nullptr;
    // A document that is already open is brought to the front instead.
    std::wstring fullPath = DM::MakeFullPath(path).wstring();
    for (CDocument* document : m_docTemplate->GetDocuments()) {
        if (!EqualsNoCase(DM::MakeFullPath(document->GetPathName()).wstring(), fullPath))
            continue;
        std::vector<CDocFrame*> frames = m_docTemplate->GetFrames(document);
        // Only the first frame of the document is activated; a document with no frame is still
        // returned.
        if (!frames.empty())
            frames.front()->ActivateFrame();
        return document;
    }
    CDocument* document =
        m_docTemplate->OpenDocumentFile(path.size() >= kMaxPathLength ? fullPath : path, addToRecentFiles);
    // The menu is refreshed only after a new open, not when an open document is merely activated.
    UpdateMenuBar();
    return document;
}

void CKelvoraApp::AddToRecentFileList(const std::wstring& path)
{
    // Entries are stored as full paths, so a removal must name a path that resolves to the same
    // text.
    m_recentFiles.Add(DM::MakeFullPath(path).wstring());
    UpdateMenuBar();
}

void CKelvoraApp::RemoveFromRecentFileList(const std::wstring& path)
{
    m_recentFiles.Remove(DM::MakeFullPath(path).wstring());
    UpdateMenuBar();
}

std::vector<std::wstring> CKelvoraApp::RecentFileEntries() const
{
    std::vector<std::wstring> entries;
    for (size_t i = 0; i < m_recentFiles.GetSize(); ++i)
        entries.push_back(m_recentFiles.GetEntry(i));
    return entries;
}

std::wstring CKelvoraApp::GetRecentFile(size_t index) const { return m_recentFiles.GetEntry(index); }

void CKelvoraApp::UpdateAllDocuments(LPARAM hint)
{
    if (m_docTemplate == nullptr)
        return;
    for (CDocument* document : m_docTemplate->GetDocuments()) {
        document->UpdateAllViews(nullptr, hint, nullptr);
        // Display settings changed: every plug-in shows its properties anew.
        if (auto* trace = dynamic_cast<CKelvoraDoc*>(document); trace != nullptr && hint == 5)
            for (CSignal* signal : trace->GetSignals())
                signal->UpdatePropertyStates();
    }
}

bool CKelvoraApp::SplitFile()
{
    auto* document = dynamic_cast<CKelvoraDoc*>(GetActiveDocument());
    // Needs an active trace document, and the main frame whose queue will run the close.
    if (document == nullptr || m_mainFrame == nullptr)
        return false;
    // The framework's New, which makes no document in this edition.
    m_docTemplate->OpenNewDocument();
    // The queue takes the command only if posting succeeds; otherwise it is deleted here.
    auto* command = new CCloseDocCmd(*this, document);
    if (!PostThreadCommand(m_mainFrame->GetSafeHwnd(), command)) {
        // Nothing will close the document, so it must keep its name.
        delete command;
        return false;
    }
    // The command runs on this thread's message loop, after this returns.
    document->SetRenameOnClose(true);
    return true;
}

CKelvoraApp::CCloseDocCmd::CCloseDocCmd(CKelvoraApp& app, CDocument* document) : m_app(app), m_document(document) {}

void CKelvoraApp::CCloseDocCmd::Execute()
{
    // The user may have closed the document before the command came round.
    std::vector<CDocument*> open = m_app.GetDocTemplate()->GetDocuments();
    // m_document is only compared as a pointer, so a document already closed is never
    // dereferenced.
    if (std::find(open.begin(), open.end(), m_document) != open.end())
        m_document->OnCloseDocument();
}

CDocFrame* CKelvoraApp::GetActiveChildFrame() const
{
    if (m_mainFrame == nullptr)
        return nullptr;
    // An active child that is not a document frame counts as none.
    return dynamic_cast<CDocFrame*>(m_mainFrame->GetActiveMdiChild());
}

CDocument* CKelvoraApp::GetActiveDocument() const
{
    CDocFrame* frame = GetActiveChildFrame();
    return frame != nullptr ? frame->GetDocument() : nullptr;
}

void CKelvoraApp::UpdateMenuBar()
{
    if (m_mainFrame == nullptr || m_frameMenu == nullptr || m_documentMenu == nullptr)
        return;
    // The document menu is chosen whenever any child window exists, active or not.
    bool documentMenu = !m_mainFrame->GetMdiChildren().empty();
    // Skips the rebuild when the menu choice and the recent list are as last shown. m_menuShown
    // forces the first call through.
    if (m_menuShown && documentMenu == m_showingDocumentMenu && m_shownRecentFiles == RecentFileEntries())
        return;
    m_shownRecentFiles = RecentFileEntries();
    ShowRecentFiles(*m_frameMenu, m_recentFiles);
    ShowRecentFiles(*m_documentMenu, m_recentFiles);
    m_mainFrame->SetMenu(documentMenu ? m_documentMenu.get() : m_frameMenu.get());
    m_showingDocumentMenu = documentMenu;
    m_menuShown = true;
}

void CKelvoraApp::OnFileOpen(bool repair)
{
    // Cleared before the dialog, so a cancel leaves it false; it is set only around the open
    // itself.
    g_repairRequested = false;
    std::wstring filter;
    std::wstring defaultExt;
    GetDocumentFileFilter({{m_docTemplate->GetFilterName(), m_docTemplate->GetFilterExt()}}, filter, defaultExt);
    std::filesystem::path chosen;
    if (!ShowFileOpenDialog(0, m_mainFrame.get(), plat::LoadString(repair ? 400 : 61440), TextOrId(filter),
                            defaultExt, chosen, !repair))
        return;
    g_repairRequested = repair;
    // If the chosen file is already open, it is only brought to the front.
    OpenDocumentFile(chosen.wstring(), true);
    g_repairRequested = false;
}

void CKelvoraApp::OnAppAbout()
{
    CAboutDlg about;
    about.ShowAboutBox(m_mainFrame.get());
}

void CKelvoraApp::ShowOptionsDialog(int page)
{
    // Each page gets a callback that refreshes every document. The presentation page also
    // refreshes the flags and signals tool boxes.
    CVisOptionPage presentation([this] {
        UpdateAllDocuments(CKelvoraDoc::HintDisplaySettings);
        m_mainFrame->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
        m_mainFrame->UpdateToolBoxes(kSignalsToolBox, nullptr, false);
    });
    CMiscOptionPage userInterface([this] { UpdateAllDocuments(CKelvoraDoc::HintDisplaySettings); });
    CGuiFontPropertySheet sheet(plat::LoadString(IDS_PROGRAM_OPTIONS), m_mainFrame.get(), page);
    // The user-interface page is added first, so it is page 0.
    sheet.AddPage(&userInterface);
    sheet.AddPage(&presentation);
    sheet.DoModal();
}

void CKelvoraApp::OnSplitSettings()
{
    auto* document = dynamic_cast<CKelvoraDoc*>(GetActiveDocument());
    if (document == nullptr)
        return;
    // The dialog edits a copy, so the document's settings change only on OK.
    CFileSplitSettings settings = document->GetFileSplitSettings();
    // Evaluated whenever the dialog asks, against whichever document is active at that moment.
    const auto canSplitNow = [this] {
        auto* active = dynamic_cast<CKelvoraDoc*>(GetActiveDocument());
        return active != nullptr && active->GetDeviceManager().IsAnyRecording() &&
               active->GetEndTime() - active->GetStartTime() > kSplitNowMinimum;
    };
    CSplitFileDlg dialog(settings, m_mainFrame.get(), canSplitNow, [this] { SplitFile(); });
    // The document may have gone meanwhile (split now closes it).
    if (dialog.DoModal() == plat::IDOK && GetActiveDocument() == document)
        document->GetFileSplitSettings() = settings;
}

// A null state means run the command; a non-null state only asks whether it is enabled or checked.
// A true result means the id was handled.
bool CKelvoraApp::OnCmdMsg(UINT id, plat::CommandState* state)
{
    if (id >= kCmdRecentFirst && id <= kCmdRecentLast) {
        // Example: id 57618 reads entry 2. An empty entry is shown disabled and does nothing when
        // run.
        std::wstring path = m_recentFiles.GetEntry(id - kCmdRecentFirst);
        if (state != nullptr)
            state->enabled = !path.empty();
        else if (!path.empty())
            OpenDocumentFile(path, true);
        return true;
    }
    switch (id) {
    case kCmdAbout:
        if (state == nullptr)
            OnAppAbout();
        return true;
    case kCmdOptions:
        if (state == nullptr)
            ShowOptionsDialog(0);
        return true;
    case kCmdSplit:
        if (state != nullptr)
            state->enabled = GetActiveDocument() != nullptr;
        else
            OnSplitSettings();
        return true;
    case kCmdExport:
        // No export module is ever loaded, so there is nothing to run.
        if (state != nullptr)
            state->enabled = CanExport(GetExportManager(), dynamic_cast<CKelvoraDoc*>(GetActiveDocument()));
        return true;
    case kCmdNew:
    case kCmdNewFromTemplate:
        if (state != nullptr)
            state->enabled = id == kCmdNew || GetActiveDocument() != nullptr;
        else if (m_docTemplate != nullptr)
            m_docTemplate->OpenNewDocument();
        return true;
    case kCmdOpen:
    case kCmdRepair:
        if (state == nullptr)
            OnFileOpen(id == kCmdRepair);
        return true;
    case kCmdQuit:
        // Quit closes the main window the same way Run does after a termination signal.
        if (state == nullptr && m_mainFrame != nullptr)
            m_mainFrame->PostMessage(WM_CLOSE);
        return true;
    case kCmdAbsoluteTime:
    case kCmdRelativeTime: {
        // Without an active document these ids are left unhandled, for state queries and runs
        // alike.
        if (GetActiveDocument() == nullptr)
            return false;
        bool relative = id == kCmdRelativeTime;
        if (state != nullptr) {
            state->radio = true;
            // Shown as a radio pair: the item whose mode matches the current time display is
            // checked.
            state->checked = GetPresentationSettings().RelativeTimeDisplay == relative;
            return true;
        }
        SetTimeFormat(relative ? 1 : 0);
        // With hint 5, UpdateAllDocuments also refreshes every signal's properties.
        UpdateAllDocuments(5);
        if (m_mainFrame != nullptr)
            m_mainFrame->UpdateToolBoxes(3000, nullptr, false);
        return true;
    }
    default:
        return false;
    }
}
