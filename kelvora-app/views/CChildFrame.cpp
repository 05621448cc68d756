/*
 * Ties one document to the main window: for a trace document it creates and owns a CKelvoraView,
 * adds it to the document and registers the frame as an MDI child of the main frame. The
 * destructor undoes this in reverse order. WindowProc turns raw messages into handlers: close goes
 * through the document's close check, size limits are enforced, and MDI activation handles become
 * Wnd pointers for OnMDIActivate. OnMDIActivate stores the maximised state and refreshes the tool
 * boxes. Commands reach the view first, and only file close is handled here.
 */
#include "kelvora-app/views/CChildFrame.h"

#include "kelvora-app/document/CDocTemplate.h"
#include "kelvora-app/document/CDocument.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/Profile.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT kFileClose = 57602;
constexpr const wchar_t* kSettings = L"Settings";
constexpr const wchar_t* kMaximized = L"MDIChildsMaximized";

// Finds the main frame's child wrapper whose handle matches by a linear search; a null handle, or
// one not in the list, gives null, which OnMDIActivate reads as no child.
plat::Wnd* WndFromHandle(const std::vector<plat::Wnd*>& children, HWND handle)
{
    if (handle == nullptr)
        return nullptr;
    for (plat::Wnd* child : children)
        if (child->GetSafeHwnd() == handle)
            return child;
    return nullptr;
}

} // namespace

CChildFrame::CChildFrame(plat::MainFrameWnd& mainFrame, CDocument& document)
    : m_mainFrame(mainFrame), m_document(document)
{
}

// The view goes first, and the frame leaves the main frame's list before its window is destroyed,
// so the menu bar is updated only once this frame is gone.
CChildFrame::~CChildFrame()
{
    DestroyView();
    m_mainFrame.RemoveMdiChild(this);
    DestroyWindow();
    if (IViewHost* host = GetViewHost())
        host->UpdateMenuBar();
}

void CChildFrame::DestroyView()
{
    if (m_view == nullptr)
        return;
    // The document forgets the view before the view's window and object go, so it never holds a
    // pointer to a destroyed view.
    m_document.RemoveView(m_view.get());
    // Stops the windows' background drawing while the document still exists.
    m_view->DestroyWindow();
    m_view.reset();
}

bool CChildFrame::CreateFrame()
{
    // The rectangle is only the size at creation: the frame has no WS_VISIBLE and is first shown
    // by ActivateFrame.
    RECT rect{0, 0, 640, 420};
    if (!Create(&m_mainFrame, 0, rect, plat::WS_CHILD))
        return false;
    // Only a trace document gets a view; any other leaves the frame empty, and OnPaint fills it
    // with the workspace colour.
    if (auto* trace = dynamic_cast<CKelvoraDoc*>(&m_document)) {
        m_view = std::make_unique<CKelvoraView>(*trace, *this);
        RECT client;
        GetClientRect(&client);
        // On failure the view is discarded before the document learns of it.
        if (!m_view->Create(this, ViewId, client, plat::WS_CHILD | plat::WS_VISIBLE)) {
            m_view.reset();
            return false;
        }
        m_document.AddView(m_view.get());
    }
    return m_mainFrame.AddMdiChild(this, m_document.GetTitle());
}

int CChildFrame::OnCreate()
{
    // This timer drives OnTimer once every PollMs.
    SetTimer(PollTimer, PollMs);
    return 0;
}

CView* CChildFrame::GetActiveView() const { return m_view.get(); }

void CChildFrame::ActivateFrame()
{
    int command = SW_SHOW;
    // Before its first showing this frame is not the active child that sets
    // the example, even when a message box shown while its document opened
    // handed the activation to it, still hidden.
    plat::Wnd* active = m_mainFrame.GetActiveMdiChild();
    if (active == this && m_mainFrame.GetMdiChildShowState(this) == SW_HIDE)
        active = nullptr;
    // Example: when the shown active child is maximised, this one opens maximised too; with no
    // such child the stored setting decides, which counts as maximised while it was never written.
    if (active != nullptr) {
        if (m_mainFrame.GetMdiChildShowState(active) == SW_SHOWMAXIMIZED)
            command = SW_SHOWMAXIMIZED;
    } else if (plat::Profile::GetInt(kSettings, kMaximized, 1) != 0) {
        command = SW_SHOWMAXIMIZED;
    }
    m_mainFrame.ShowMdiChild(this, command);
}

bool CChildFrame::IsMaximized() const { return m_mainFrame.GetMdiChildShowState(this) == SW_SHOWMAXIMIZED; }

void CChildFrame::OnMDIActivate(bool activate, plat::Wnd* activated, plat::Wnd*)
{
    // A deactivation with no successor saves the state that ActivateFrame later reads when no
    // child is active.
    if (!activate && activated == nullptr)
        plat::Profile::WriteInt(kSettings, kMaximized, IsMaximized() ? 1 : 0);
    if (m_view != nullptr)
        m_view->OnActivateView(activate);
    // When activation merely moves from this frame to another, the tool boxes are left to the
    // window that gains it.
    if (!activate && activated != nullptr)
        return;
    IViewHost* host = GetViewHost();
    // The tool boxes follow only a frame of the host's main window; noChild tells them that no
    // child is active any more.
    if (host != nullptr && host->GetMainWindow() == &m_mainFrame) {
        const bool noChild = activated == nullptr;
        host->UpdateToolBoxes(kFlagsToolBox, this, noChild);
        host->UpdateToolBoxes(kSignalsToolBox, this, noChild);
    }
}

void CChildFrame::OnUpdateFrameTitle()
{
    std::wstring title = m_document.GetTitle();
    // A window number of zero or less leaves the bare document title.
    if (GetWindowNumber() > 0)
        title += L":" + std::to_wstring(GetWindowNumber());
    m_mainFrame.SetMdiChildTitle(this, title);
}

void CChildFrame::InitialUpdateFrame(CDocFrame* other)
{
    if (m_view != nullptr) {
        // A source frame of another kind gives the view no other view to start from.
        auto* otherFrame = dynamic_cast<CChildFrame*>(other);
        m_view->OnInitialUpdate(otherFrame != nullptr ? otherFrame->GetKelvoraView() : nullptr);
    }
    CDocFrame::InitialUpdateFrame(other);
}

void CChildFrame::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    if (m_view != nullptr)
        m_view->MoveWindow(0, 0, cx, cy, true);
}

void CChildFrame::OnTimer(UINT id)
{
    // Any timer polls: signals stored meanwhile become signals and the
    // views follow the grown time range.
    if (auto* trace = dynamic_cast<CKelvoraDoc*>(&m_document))
        trace->UpdateSignals(false);
    plat::Wnd::OnTimer(id);
}

bool CChildFrame::OnCmdMsg(UINT id, plat::CommandState* state)
{
    if (m_view != nullptr && m_view->OnCmdMsg(id, state))
        return true;
    if (id != kFileClose)
        return false;
    // A non-null state is only an update query: file close counts as handled without acting, and
    // when executed it closes the document only if SaveModified agrees.
    if (state == nullptr && m_document.SaveModified())
        m_document.OnCloseDocument();
    return true;
}

void CChildFrame::OnClose()
{
    // With a template, the template decides whether only this frame or the whole document closes.
    if (CDocTemplate* docTemplate = m_document.GetDocTemplate())
        docTemplate->CloseFrame(this);
    else if (m_document.SaveModified())
        m_document.OnCloseDocument();
}

void CChildFrame::OnPaint(plat::DC& dc)
{
    // Only seen where no view covers the frame.
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_APPWORKSPACE));
}

LRESULT CChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The minimum is set before the default handler runs; the maximum track size is raised
        // after it, once the default values are filled in.
        info->ptMinTrackSize = POINT{MinTrackSize, MinTrackSize};
        const LRESULT result = plat::Wnd::WindowProc(message, wParam, lParam);
        // Tracking must never forbid the maximised size.
        info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMaxSize.x);
        info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMaxSize.y);
        return result;
    }
    case WM_NCACTIVATE:
        // On activation the main frame redraws this child, and default handling still follows
        // through the break.
        if (wParam != 0)
            m_mainFrame.RedrawMdiChild(this);
        break;
    case WM_MDIACTIVATE: {
        // WM_MDIACTIVATE carries the deactivated handle in wParam and the activated one in lParam;
        // the message ends here without default handling.
        const std::vector<plat::Wnd*> children = m_mainFrame.GetMdiChildren();
        const auto deactivated = reinterpret_cast<HWND>(wParam);
        const auto activated = reinterpret_cast<HWND>(lParam);
        OnMDIActivate(activated == GetSafeHwnd(), WndFromHandle(children, activated),
                      WndFromHandle(children, deactivated));
        return 0;
    }
    default:
        break;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
