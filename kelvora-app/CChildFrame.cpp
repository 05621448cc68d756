#include "kelvora-app/CChildFrame.h"

#include "kelvora-app/CDocument.h"
#include "kelvora-app/CKelvoraApp.h"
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
    m_document.RemoveView(this);
    m_mainFrame.RemoveMdiChild(this);
    DestroyWindow();
    if (CKelvoraApp* app = GetKelvoraApp())
        app->UpdateMenuBar();
}

bool CChildFrame::CreateFrame()
{
    RECT rect{0, 0, 640, 420};
    if (!Create(&m_mainFrame, 0, rect, plat::WS_CHILD))
        return false;
    m_document.AddView(this);
    return m_mainFrame.AddMdiChild(this, m_document.GetTitle());
}

void CChildFrame::ActivateFrame()
{
    m_mainFrame.ActivateMdiChild(this);
}

void CChildFrame::OnUpdateFrameTitle()
{
    m_mainFrame.SetMdiChildTitle(this, m_document.GetTitle());
    Invalidate();
}

void CChildFrame::OnUpdate(CView*, LPARAM, void*)
{
    Invalidate();
}

bool CChildFrame::OnCmdMsg(UINT id, plat::CommandState* state)
{
    if (id != kFileClose)
        return false;
    if (state == nullptr && m_document.SaveModified())
        m_document.OnCloseDocument();
    return true;
}

void CChildFrame::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    RECT text{client.left + 12, client.top + 12, client.right - 12, client.bottom - 12};
    dc.DrawText(m_document.GetTitle() + L"\n" + m_document.GetPathName(), &text, DT_LEFT | DT_NOPREFIX);
}

LRESULT CChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        OnCmdMsg(kFileClose, nullptr);
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
