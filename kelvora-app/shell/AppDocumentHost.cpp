#include "kelvora-app/shell/AppDocumentHost.h"

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"

#include <cstdio>

AppDocumentHost::AppDocumentHost(CKelvoraApp& app) : m_app(app), m_previous(SetDocumentHost(this)) {}

AppDocumentHost::~AppDocumentHost() { SetDocumentHost(m_previous); }

HWND AppDocumentHost::GetMainWindow()
{
    return m_app.GetMainFrame() != nullptr ? m_app.GetMainFrame()->GetSafeHwnd() : nullptr;
}

void* AppDocumentHost::GetUiThread() { return &m_app; }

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

void AppDocumentHost::OnSignalRemoved(CKelvoraDoc&) {}

void AppDocumentHost::OnDocumentDestroyed(CKelvoraDoc& document)
{
    // Asked directly, not through a replaceable hook: the box must never
    // keep a document that is gone.
    CMainFrame* frame = ::GetMainFrame();
    auto* box = frame != nullptr ? dynamic_cast<CSignalToolBox*>(frame->GetToolBox(kSignalsToolBox)) : nullptr;
    if (box != nullptr && box->IsCreated() && box->GetDocument() == &document)
        box->Sync(true, true);
}

bool AppDocumentHost::IsRepairRequested() { return CKelvoraApp::IsRepairRequested(); }

bool AppDocumentHost::RunRepairDialog(bool, const std::wstring& path, std::wstring&)
{
    // The repair dialog belongs to a later part of the program; until it
    // exists a damaged trace is not opened, and the terminal says why.
    std::fprintf(stderr, "kelvora: %ls was not closed properly and needs a repair, which this build cannot do\n",
                 path.c_str());
    return false;
}

bool AppDocumentHost::IsAutoScroll() { return m_app.GetSettings().autoScroll; }
