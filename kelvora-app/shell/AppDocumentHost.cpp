/*
 * Answers the trace documents' requests by forwarding them to the application object and its main
 * frame. Construction installs the object as the document host and remembers the host it replaced,
 * which the destructor puts back, so hosts must end in the reverse order of their creation. Most
 * calls that need the frame do nothing or answer null while there is none. When a document ends,
 * the tool boxes still pointing at it are synced or refreshed, and the description editor drops
 * its flags.
 */
#include "kelvora-app/shell/AppDocumentHost.h"

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/dialogs/CRepairDlg.h"
#include "kelvora-app/document/CDocTemplate.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"

#include <filesystem>
#include <system_error>

AppDocumentHost::AppDocumentHost(CKelvoraApp& app) : m_app(app), m_previous(SetDocumentHost(this)) {}

AppDocumentHost::~AppDocumentHost() { SetDocumentHost(m_previous); }

HWND AppDocumentHost::GetMainWindow()
{
    return m_app.GetMainFrame() != nullptr ? m_app.GetMainFrame()->GetSafeHwnd() : nullptr;
}

// The application object's address serves as the token for the UI thread.
void* AppDocumentHost::GetUiThread() { return &m_app; }

// Null when the active document is not a trace document.
CKelvoraDoc* AppDocumentHost::GetActiveDocument() { return dynamic_cast<CKelvoraDoc*>(m_app.GetActiveDocument()); }

void AppDocumentHost::AddToRecentFileList(const std::wstring& path) { m_app.AddToRecentFileList(path); }

void AppDocumentHost::RemoveFromRecentFileList(const std::wstring& path) { m_app.RemoveFromRecentFileList(path); }

void AppDocumentHost::UpdateToolBoxes(int kind)
{
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->UpdateToolBoxes(unsigned(kind), nullptr, false);
}

void AppDocumentHost::DrainThreadCommands()
{
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->DrainThreadCommands(true);
}

// Nothing is done here when a signal goes away.
void AppDocumentHost::OnSignalRemoved(CKelvoraDoc&) {}

void AppDocumentHost::OnDocumentDestroyed(CKelvoraDoc& document)
{
    // Asked directly, not through a replaceable hook: the box must never
    // keep a document that is gone.
    CMainFrame* frame = ::GetMainFrame();
    auto* box = frame != nullptr ? dynamic_cast<CSignalToolBox*>(frame->GetToolBox(kSignalsToolBox)) : nullptr;
    // Only a created box that shows this very document is synced.
    if (box != nullptr && box->IsCreated() && box->GetDocument() == &document)
        box->Sync(true, true);
    // Neither the flag list nor the description editor may keep its flags.
    auto* flags = frame != nullptr ? dynamic_cast<CFlagToolBox*>(frame->GetToolBox(kFlagsToolBox)) : nullptr;
    if (flags != nullptr && flags->IsCreated() && flags->GetList().GetDocument() == &document)
        flags->Refresh(true);
    // The description box is asked whatever document it shows, and without checking whether it is
    // created.
    if (auto* description = frame != nullptr ? dynamic_cast<CDescriptionToolBox*>(frame->GetToolBox(kDescriptionToolBox))
                                             : nullptr)
        description->ForgetFlagsOf(document.GetFlagList());
}

bool AppDocumentHost::IsRepairRequested() { return CKelvoraApp::IsRepairRequested(); }

bool AppDocumentHost::RunRepairDialog(bool repairRequested, const std::wstring& path, std::wstring& target)
{
    CMainFrame* frame = m_app.GetMainFrame();
    // Mode 1 when repair was requested, 0 otherwise.
    CRepairDlg dialog(repairRequested ? 1 : 0, path, frame);
    // Taskbar progress is wired only when there is a frame to show it.
    if (frame != nullptr)
        dialog.SetProgressSink([frame](const void* owner, int percent) { frame->SetTaskbarProgress(owner, percent); });
    dialog.SetOpenDocumentCheck([this](const std::wstring& candidate) { return IsOpenDocument(candidate); });
    dialog.DoModal();
    // On any outcome but a repair, target stays as it was passed in.
    if (!dialog.IsRepaired())
        return false;
    target = dialog.GetTargetPath();
    return true;
}

bool AppDocumentHost::IsOpenDocument(const std::wstring& path) const
{
    if (m_app.GetDocTemplate() == nullptr)
        return false;
    for (CDocument* document : m_app.GetDocTemplate()->GetDocuments()) {
        std::error_code error;
        // equivalent compares the files themselves, so different spellings of one path match; any
        // error, for instance a document with no file on disk, counts as no match.
        if (std::filesystem::equivalent(document->GetPathName(), path, error) && !error)
            return true;
    }
    return false;
}

bool AppDocumentHost::IsAutoScroll() { return m_app.GetSettings().autoScroll; }

void AppDocumentHost::UpdateAllDocuments(LPARAM hint) { m_app.UpdateAllDocuments(hint); }

bool AppDocumentHost::OpenDocumentFile(const std::wstring& path) { return m_app.OpenDocumentFile(path) != nullptr; }
