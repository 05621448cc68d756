/*
 * Hosts one open document inside the main window's child area. CreateFrame makes the child window,
 * then, for a CKelvoraDoc only, a CKelvoraView filling the client area and registered with the
 * document, and finally adds itself to the main frame under the document's title. Commands go to
 * the view first, and the frame answers only the close command, which WM_CLOSE is routed to as
 * well.
 */
#include "kelvora-app/CChildFrame.h"

#include "kelvora-app/CDocument.h"
#include "kelvora-app/CKelvoraApp.h"
#include "kelvora-app/CKelvoraDoc.h"
#include "kelvora-app/CKelvoraView.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/SystemColors.h"

namespace {

constexpr UINT kFileClose = 57602;

} // namespace

CChildFrame::CChildFrame(plat::MainFrameWnd& mainFrame, CDocument& document)
    : m_mainFrame(mainFrame), m_document(document)
{
}

CChildFrame::~CChildFrame()
{
    // The view leaves the document first; the frame then leaves the main window's child list
    // before the menu update, so closing the last frame can switch back to the frame menu.
    DestroyView();
    m_mainFrame.RemoveMdiChild(this);
    DestroyWindow();
    if (CKelvoraApp* app = GetKelvoraApp())
        app->UpdateMenuBar();
}

void CChildFrame::DestroyView()
{
    if (m_view == nullptr)
        return;
    m_document.RemoveView(m_view.get());
    // Stops the windows' background drawing while the document still exists.
    m_view->DestroyWindow();
    m_view.reset();
}

bool CChildFrame::CreateFrame()
{
    RECT rect{0, 0, 640, 420};
    if (!Create(&m_mainFrame, 0, rect, plat::WS_CHILD))
        return false;
    // Only a CKelvoraDoc gets a view; any other document's frame stays empty and OnPaint fills it.
    if (auto* trace = dynamic_cast<CKelvoraDoc*>(&m_document)) {
        m_view = std::make_unique<CKelvoraView>(*trace, *this);
        RECT client;
        GetClientRect(&client);
        // A view that cannot be created is dropped before the document knows it, and the frame is
        // then not added to the main window.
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
    // PollTimer and PollMs drive OnTimer, which refreshes the trace's signals.
    SetTimer(PollTimer, PollMs);
    return 0;
}

CView* CChildFrame::GetActiveView() const { return m_view.get(); }

void CChildFrame::ActivateFrame() { m_mainFrame.ActivateMdiChild(this); }

void CChildFrame::OnUpdateFrameTitle() { m_mainFrame.SetMdiChildTitle(this, m_document.GetTitle()); }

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
    // With a state the command is only queried and counts as handled; executing it closes the
    // document only when SaveModified agrees.
    if (state == nullptr && m_document.SaveModified())
        m_document.OnCloseDocument();
    return true;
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
    if (message == WM_CLOSE) {
        // WM_CLOSE takes the close command's path and is not passed on, so a refused save leaves
        // the frame open.
        OnCmdMsg(kFileClose, nullptr);
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
