/*
 * Answers the document windows' requests from the application's settings, the application object
 * and the main frame. Requests for the properties and signals boxes first check that the box is
 * created and that the frame's matching hook is set, and otherwise do nothing; the flag and
 * measure requests check only the hook. Construction makes this object the view host without
 * remembering the one it replaces.
 */
#include "kelvora-app/shell/AppViewHost.h"

#include "kelvora-app/views/UiSettings.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/document/ToolBoxIds.h"

AppViewHost::AppViewHost(CKelvoraApp& app) : m_app(app) { SetViewHost(this); }

// Like the application it belongs to, the latest one answers; one that is
// replaced before it goes leaves its successor in place.
AppViewHost::~AppViewHost()
{
    if (GetViewHost() == this)
        SetViewHost(nullptr);
}

// Some settings are read and written straight in the application's settings, while the tab bar
// width is stored through the application and the right-click behaviour comes from the UI
// settings.
int AppViewHost::GetInitialTabBarWidth() { return m_app.GetSettings().initialTabBarWidth; }

void AppViewHost::SetInitialTabBarWidth(int width) { m_app.SetInitialTabBarWidth(width); }

bool AppViewHost::GetValueColumn() { return m_app.GetSettings().valueColumn; }

void AppViewHost::SetValueColumn(bool shown) { m_app.GetSettings().valueColumn = shown; }

int AppViewHost::GetFlagAlignment() { return m_app.GetSettings().flagAlignment; }

void AppViewHost::SetFlagAlignment(int bits) { m_app.GetSettings().flagAlignment = bits; }

int AppViewHost::GetRightClickBehaviour() { return GetUiSettings().rightClickBehaviour; }

void AppViewHost::UpdateMenuBar() { m_app.UpdateMenuBar(); }

CDocFrame* AppViewHost::GetActiveChildFrame() { return m_app.GetActiveChildFrame(); }

const plat::Menu* AppViewHost::GetDocumentMenu() { return m_app.GetDocumentMenu(); }

plat::Wnd* AppViewHost::GetMainWindow() { return ::GetMainFrame(); }

void AppViewHost::UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument)
{
    if (CMainFrame* frame = ::GetMainFrame())
        frame->UpdateToolBoxes(kind, sender, noDocument);
}

bool AppViewHost::HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key)
{
    CMainFrame* frame = ::GetMainFrame();
    // False when there is no frame, so the key goes unhandled.
    return frame != nullptr && frame->HandleToolBoxHotKey(shiftDown, ctrlDown, key);
}

namespace {

// False without a frame, without the box, or before the box is created.
bool IsCreated(CMainFrame* frame, unsigned id)
{
    CToolBox* box = frame != nullptr ? frame->GetToolBox(id) : nullptr;
    return box != nullptr && box->IsCreated();
}

} // namespace

bool AppViewHost::HasPropertiesToolBox()
{
    CMainFrame* frame = ::GetMainFrame();
    // IsCreated returning true also proves the frame is not null, so its hook can be read.
    return IsCreated(frame, kPropertiesToolBox) && frame->m_hooks.setPropertyObjects;
}

const void* AppViewHost::GetPropertiesOwner()
{
    CMainFrame* frame = ::GetMainFrame();
    // Null without a frame or without the hook.
    return frame != nullptr && frame->m_hooks.propertiesOwner ? frame->m_hooks.propertiesOwner() : nullptr;
}

void AppViewHost::SetPropertyObjects(const void* owner, const std::vector<CSignal*>& signals)
{
    // ::GetMainFrame() is called again; HasPropertiesToolBox returning true means it gave a frame
    // whose hook is set.
    if (HasPropertiesToolBox())
        ::GetMainFrame()->m_hooks.setPropertyObjects(owner, signals);
}

void AppViewHost::SyncSignals(bool noDocument, bool keepSelection)
{
    CMainFrame* frame = ::GetMainFrame();
    // Both the created signals box and the set hook are needed; otherwise the call does nothing.
    if (IsCreated(frame, kSignalsToolBox) && frame->m_hooks.syncSignals)
        frame->m_hooks.syncSignals(noDocument, keepSelection);
}

void AppViewHost::ShowSignalSelection(CKelvoraDoc& document)
{
    CMainFrame* frame = ::GetMainFrame();
    if (IsCreated(frame, kSignalsToolBox) && frame->m_hooks.showSignalSelection)
        frame->m_hooks.showSignalSelection(document);
}

void AppViewHost::ShowToolBox(unsigned id)
{
    // Forwarded whenever there is a frame, whether or not the box is created yet.
    if (CMainFrame* frame = ::GetMainFrame())
        frame->ShowToolBox(id);
}

void AppViewHost::UpdateAllDocuments(LPARAM hint)
{
    m_app.UpdateAllDocuments(hint);
}

// The flag boxes answer through the frame's hooks; until a box is built its
// hook is unset and the request does nothing.
void AppViewHost::ShowInFlagList(CFlag* flag)
{
    CMainFrame* frame = ::GetMainFrame();
    if (frame != nullptr && frame->m_hooks.showInFlagList)
        frame->m_hooks.showInFlagList(flag);
}

void AppViewHost::PopUpMeasureToolBox(POINT screen)
{
    CMainFrame* frame = ::GetMainFrame();
    if (frame != nullptr && frame->m_hooks.popUpMeasure)
        frame->m_hooks.popUpMeasure(screen);
}

void AppViewHost::EditFlagDescription(CFlag* flag, POINT screen)
{
    CMainFrame* frame = ::GetMainFrame();
    if (frame != nullptr && frame->m_hooks.editFlagDescription)
        frame->m_hooks.editFlagDescription(flag, screen);
}

void AppViewHost::ForgetFlag(const CFlag* flag)
{
    CMainFrame* frame = ::GetMainFrame();
    if (frame != nullptr && frame->m_hooks.forgetFlagDescription)
        frame->m_hooks.forgetFlagDescription(flag);
}
