/*
 * Records a user move or resize begun by a frame button press and holds it until the frame reports
 * the move or size done. Activation repaints the whole content window tree.
 */
#include "ui/CMiniDockFrameEx.h"

#include "platform/PaneCaption.h"
#include "platform/WindowFrame.h"
#include "platform/Wnd.h"

namespace {

void InvalidateDeep(plat::Wnd& window)
{
    window.Invalidate();
    for (plat::Wnd* child : plat::GetChildWindows(window))
        InvalidateDeep(*child);
}

} // namespace

void CMiniDockFrameEx::OnFrameButtonDown(UINT hitCode)
{
    // Edge and corner hit codes, HTLEFT through HTBOTTOMRIGHT, mean sizing.
    if (hitCode >= plat::HTLEFT && hitCode <= plat::HTBOTTOMRIGHT)
        m_sizing = true;
    else if (hitCode == plat::HTCAPTION)
        m_moving = true;
}

void CMiniDockFrameEx::OnFrameMoved()
{
    m_moving = false;
}

void CMiniDockFrameEx::OnFrameSized()
{
    m_sizing = false;
}

void CMiniDockFrameEx::OnFrameActivated(bool active)
{
    if (active && m_content != nullptr)
        InvalidateDeep(*m_content);
}
