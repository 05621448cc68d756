// The caption of a docked tool box: its colours, text and the two buttons.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "platform/MainFrameWnd.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/DCTextExtent.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// The platform's small-caption height.
constexpr int kSmallCaptionHeight = 17;

} // namespace

int CToolBox::GetCaptionHeight() const { return kSmallCaptionHeight + 3; }

RECT CToolBox::GetCaptionButtonRect(UINT hitCode, const RECT& caption) const
{
    const int size = kSmallCaptionHeight - 3;
    const int captionHeight = GetCaptionHeight();
    // The client area starts below the caption; the buttons sit centred in it.
    const int x = caption.right - size - 2;
    const int y = caption.top + captionHeight - (captionHeight + size) / 2 - 1;
    if (hitCode == plat::HTCLOSE)
        return RECT{x, y, x + size, y + size};
    // A vertical strip stacks the minimise button below the close button.
    if (hitCode == plat::HTMINBUTTON && IsCaptionVertical())
        return RECT{x, y + size + 2, x + size, y + 2 * size + 2};
    if (hitCode == plat::HTMINBUTTON)
        return RECT{x - size - 2, y, x - 2, y + size};
    return RECT{};
}

UINT CToolBox::HitTestCaption(POINT point, const RECT& rect) const
{
    if (GetCaptionButtonRect(plat::HTCLOSE, rect).Contains(point))
        return plat::HTCLOSE;
    if (GetCaptionButtonRect(plat::HTMINBUTTON, rect).Contains(point))
        return plat::HTMINBUTTON;
    return plat::HTCLIENT;
}

bool CToolBox::IsCaptionVertical() const
{
    if (!m_minimized)
        return false;
    UINT dockBar = m_dockBarId;
    // The pane may have been moved by the user since the frame last said where.
    if (IToolBoxHost* host = GetToolBoxHost())
        if (const plat::DockSide side = host->GetToolBoxFrame().GetPaneSide(GetDlgCtrlID()); side != plat::DockSide::Floating)
            dockBar = side == plat::DockSide::Left ? kDockBarLeft : side == plat::DockSide::Right ? kDockBarRight : 0;
    return dockBar == kDockBarLeft || dockBar == kDockBarRight;
}

int CToolBox::GetCaptionLength() const
{
    plat::Bitmap scratch;
    int text = 0;
    if (plat::Font* bold = GetBoldFont(); bold != nullptr && scratch.Create(1, 1)) {
        plat::DC dc(scratch);
        dc.SelectObject(*bold);
        text = dc.GetTextExtent(GetWindowText()).cx;
    }
    // Both buttons with their gaps, the text's margins and the text itself.
    const int buttons = 2 * (kSmallCaptionHeight - 3) + 6;
    return buttons + 12 + text;
}

bool CToolBox::IsCaptionActive() const
{
    for (plat::Wnd* focus = plat::Wnd::GetFocus(); focus != nullptr; focus = focus->GetParent())
        if (focus == this)
            return true;
    return false;
}

void CToolBox::PaintCaption(plat::DC& dc, const RECT& rect)
{
    const bool active = IsCaptionActive();
    const COLORREF background = active ? BlendColor(0x808080, plat::GetSysColor(COLOR_ACTIVECAPTION), 1)
                                       : plat::GetSysColor(COLOR_INACTIVECAPTION);
    const COLORREF text = active ? BlendColor(0x808080, plat::GetSysColor(COLOR_CAPTIONTEXT), 4)
                                 : plat::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    dc.FillSolidRect(rect, plat::GetSysColor(COLOR_BTNFACE));
    const RECT close = GetCaptionButtonRect(plat::HTCLOSE, rect);
    const RECT minimize = GetCaptionButtonRect(plat::HTMINBUTTON, rect);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    if (IsCaptionVertical()) {
        // The band runs from just above the close button to the strip's end;
        // the text reads upwards from its end to below the minimise button.
        const RECT band{rect.left + 1, close.top - 1, rect.right - 1, rect.bottom};
        dc.FillSolidRect(band, background);
        PaintVerticalCaptionText(dc, band, minimize.bottom + 8);
    } else {
        // The band: 3 pixels below the top down to 1 pixel above the client
        // area, both 2 pixels higher for a tool box that shows its client area.
        const int shift = m_minimized ? 0 : 2;
        const RECT band{rect.left + 1, rect.top + 3 - shift, rect.right - 1, rect.bottom - 1 - shift};
        dc.FillSolidRect(band, background);
        RECT textRect{band.left + 4, band.top, minimize.left - 4, band.bottom};
        if (plat::Font* bold = GetBoldFont())
            dc.SelectObject(*bold);
        dc.DrawText(GetWindowText(), &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    // The glyphs: a cross to close, a bar to minimise, a box to restore; a
    // pushed button looks sunken, a hot one raised.
    const COLORREF shadow = plat::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = plat::GetSysColor(COLOR_BTNHIGHLIGHT);
    for (const auto& [button, frame] : {std::pair{m_closeButton, close}, std::pair{m_minimizeButton, minimize}}) {
        if (button.pushed)
            dc.Draw3dRect(frame, shadow, highlight);
        else if (button.hot)
            dc.Draw3dRect(frame, highlight, shadow);
    }
    const plat::Pen pen(PS_SOLID, 1, text);
    dc.SelectObject(pen);
    const int inset = 4;
    dc.MoveTo(close.left + inset, close.top + inset);
    dc.LineTo(close.right - inset, close.bottom - inset);
    dc.MoveTo(close.right - inset - 1, close.top + inset);
    dc.LineTo(close.left + inset - 1, close.bottom - inset);
    if (m_minimized) {
        dc.MoveTo(minimize.left + inset, minimize.top + inset);
        dc.LineTo(minimize.right - inset, minimize.top + inset);
        dc.LineTo(minimize.right - inset, minimize.bottom - inset);
        dc.LineTo(minimize.left + inset, minimize.bottom - inset);
        dc.LineTo(minimize.left + inset, minimize.top + inset);
    } else {
        dc.MoveTo(minimize.left + inset, minimize.bottom - inset);
        dc.LineTo(minimize.right - inset, minimize.bottom - inset);
    }
}

void CToolBox::PaintVerticalCaptionText(plat::DC& dc, const RECT& band, int top)
{
    plat::Font* bold = GetBoldFont();
    if (bold == nullptr)
        return;
    plat::LOGFONTW description = bold->GetLogFont();
    description.lfEscapement = 900;
    description.lfOrientation = 900;
    plat::Font rotated;
    if (!rotated.CreateFontIndirect(description))
        return;
    dc.SelectObject(*bold);
    std::wstring caption = GetWindowText();
    const int bottom = band.bottom - 4;
    CompactPathToWidth(caption, dc, std::max(0, bottom - top), false, false);
    const int height = dc.GetTextExtent(caption).cy;
    dc.SelectObject(rotated);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Turned counter-clockwise, the text's top faces the band's left side.
    dc.TextOut(band.left + (band.right - band.left - height) / 2, bottom, caption);
    dc.SelectObject(*bold);
}

void CToolBox::OnCaptionButton(UINT hitCode, UINT flags)
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return;
    plat::MainFrameWnd* frame = &host->GetToolBoxFrame();
    if (hitCode == plat::HTCLOSE) {
        frame->ShowPane(GetDlgCtrlID(), false);
        if (plat::Wnd* child = host->GetActiveDocumentWindow())
            child->SetFocus();
        else
            frame->SetFocus();
        return;
    }
    if (hitCode != plat::HTMINBUTTON)
        return;
    const bool minimize = !m_minimized;
    std::vector<CToolBox*> targets{this};
    if (flags & MK_CONTROL) {
        // With Ctrl the whole dock bar, with Ctrl and Shift all four.
        targets.clear();
        const UINT dockBar = m_dockBarId;
        for (CToolBox* toolBox : host->CollectVisibleToolBoxes())
            if ((flags & MK_SHIFT) || toolBox->GetDockBarId() == dockBar)
                targets.push_back(toolBox);
    }
    for (CToolBox* toolBox : targets) {
        if (minimize)
            toolBox->Minimize();
        else
            toolBox->Restore();
        frame->UpdatePaneCaption(toolBox->GetDlgCtrlID());
    }
    if (!minimize)
        SetFocus();
}

bool CToolBox::OnCaptionMouse(POINT point, const RECT& rect, bool inside, bool buttonDown)
{
    const UINT hit = inside ? HitTestCaption(point, rect) : plat::HTCLIENT;
    const CaptionButton close{hit == plat::HTCLOSE && buttonDown, hit == plat::HTCLOSE && !buttonDown};
    const CaptionButton minimize{hit == plat::HTMINBUTTON && buttonDown, hit == plat::HTMINBUTTON && !buttonDown};
    const bool changed = close.pushed != m_closeButton.pushed || close.hot != m_closeButton.hot ||
                         minimize.pushed != m_minimizeButton.pushed || minimize.hot != m_minimizeButton.hot;
    m_closeButton = close;
    m_minimizeButton = minimize;
    return changed;
}

bool CToolBox::OnCaptionDoubleClick()
{
    if (!m_minimized)
        return false; // docking and floating are the pane's own
    Restore();
    if (IToolBoxHost* host = GetToolBoxHost())
        host->GetToolBoxFrame().UpdatePaneCaption(GetDlgCtrlID());
    SetFocus();
    return true;
}
