/*
 * The Measure tool box: three sections (time, record, value) stacked top to bottom, each with a
 * glyph and a bold title and, while expanded, a sunken frame around what the section paints. On
 * every paint the first section measures the active document and the others copy that measurement,
 * so all show one state. GetContentHeight drives a vertical scroll bar that is shown only when the
 * content is taller than the client area. The scroll offset shifts the drawing, and a click on a
 * header collapses or expands its section.
 */
#include "kelvora-app/toolboxes/measure/CMeasureToolBox.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/toolboxes/measure/CRecordMeasureSection.h"
#include "kelvora-app/toolboxes/measure/CTimeMeasureSection.h"
#include "kelvora-app/toolboxes/measure/CValueMeasureSection.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageBox.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"

#include <algorithm>

namespace {

constexpr UINT kCollapsedGlyph = 272;
constexpr UINT kExpandedGlyph = 273;
constexpr int kTitleX = 12;
// The frame around an expanded section's inner rectangle.
constexpr int kFrameTop = 3;
constexpr int kFrameBottom = 2;
// Lines scrolled per wheel notch.
constexpr int kWheelLines = 3;

int LineHeight()
{
    // One pixel more than the default font's height; Draw works out the same value from the device
    // context after selecting that font.
    return GetFontMetrics(*GetDefaultFont()).tmHeight + 1;
}

} // namespace

CMeasureToolBox::CMeasureToolBox()
{
    m_minHorzSize = SIZE{180, 160};
    m_minVertSize = SIZE{180, 140};
    m_minFloatSize = SIZE{180, 140};
    // This order is the drawing order, and the first section is the one that measures.
    m_sections.push_back(std::make_unique<CTimeMeasureSection>());
    m_sections.push_back(std::make_unique<CRecordMeasureSection>());
    m_sections.push_back(std::make_unique<CValueMeasureSection>());
}

CMeasureToolBox::~CMeasureToolBox() = default;

int CMeasureToolBox::OnCreate()
{
    if (CAutoCloseToolBox::OnCreate() == -1)
        return -1;
    // Adds sizing edges to whatever style the base set.
    SetToolBoxStyle(GetToolBoxStyle() | kToolBoxSizingEdges);
    for (auto& section : m_sections)
        section->CreateControls(this, GetDefaultFont());
    // The bar is created hidden with an empty rectangle; UpdateScrollBar sizes it and shows it
    // only when needed. A failure here fails the whole creation.
    if (!m_scrollBar.Create(this, kScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD))
        return -1;
    UpdateScrollBar();
    return 0;
}

void CMeasureToolBox::OnDestroy()
{
    // Section controls are hidden before the base tears the window down.
    for (auto& section : m_sections)
        section->HideControls();
    CAutoCloseToolBox::OnDestroy();
}

bool CMeasureToolBox::OnEraseBkgnd(plat::DC&)
{
    return true; // the paint covers everything
}

void CMeasureToolBox::OnSize(UINT type, int cx, int cy)
{
    CAutoCloseToolBox::OnSize(type, cx, cy);
    UpdateScrollBar();
    // Invalidate(false) leaves erasing to the paint, which fills the whole client area itself.
    Invalidate(false);
}

int CMeasureToolBox::GetContentHeight()
{
    // Each section takes its title line plus the gap, and an expanded one also its inner height
    // with the frame's 3 + 2 pixels. Example with a line height of 14 and an expanded section 42
    // high: 14 + kSectionGap + 47. This must match how far Draw advances per section.
    const int a = LineHeight();
    int height = 0;
    for (const auto& section : m_sections) {
        height += a + kSectionGap;
        if (!section->IsCollapsed())
            height += kFrameTop + section->GetHeight(a) + kFrameBottom;
    }
    return height;
}

void CMeasureToolBox::UpdateScrollBar()
{
    // OnSize can call this before the bar exists, so nothing happens until OnCreate has made it.
    if (!m_scrollBar.IsCreated())
        return;
    RECT client;
    GetClientRect(&client);
    const int content = GetContentHeight();
    // A client area of zero height never shows the bar.
    const bool shown = content > client.Height() && client.Height() > 0;
    // Below the pin, which shows while the box floats.
    const int top = IsFloating() ? kPinHeight : 0;
    const int width = plat::GetSystemMetrics(SM_CXVSCROLL);
    m_scrollBar.MoveWindow(client.right - width, top, width, std::max<int>(0, client.Height() - top));
    // SW_SHOWNA shows the bar without activating it; hiding the bar also scrolls back to the top.
    m_scrollBar.ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
    ScrollTo(shown ? m_scrollPos : 0);
}

void CMeasureToolBox::ScrollTo(int position)
{
    RECT client;
    GetClientRect(&client);
    // A range of 0 .. content height - 1 with the client height as page.
    const int scrolled = m_scrollBar.SetScrollInfo(GetContentHeight() - 1, client.Height(), position);
    // m_scrollPos takes the position the bar reports back, and only a change causes a repaint.
    if (scrolled != m_scrollPos) {
        m_scrollPos = scrolled;
        Invalidate(false);
    }
}

void CMeasureToolBox::Scroll(UINT code, int thumbPosition)
{
    RECT client;
    GetClientRect(&client);
    const int a = LineHeight();
    // Codes not listed here, such as the end of a scroll, leave the position as it is.
    switch (code) {
    case CScrollBarCtrl::SB_LINEUP: ScrollTo(m_scrollPos - a); break;
    case CScrollBarCtrl::SB_LINEDOWN: ScrollTo(m_scrollPos + a); break;
    case CScrollBarCtrl::SB_PAGEUP: ScrollTo(m_scrollPos - client.Height()); break;
    case CScrollBarCtrl::SB_PAGEDOWN: ScrollTo(m_scrollPos + client.Height()); break;
    case CScrollBarCtrl::SB_THUMBPOSITION:
    case CScrollBarCtrl::SB_THUMBTRACK: ScrollTo(thumbPosition); break;
    default: break;
    }
}

void CMeasureToolBox::OnDockStateChanged()
{
    CAutoCloseToolBox::OnDockStateChanged();
    // Docking or floating adds or removes the pin, which moves the bar's top.
    UpdateScrollBar();
}

bool CMeasureToolBox::OnMouseWheel(UINT flags, short delta, POINT point)
{
    if (!m_scrollBar.IsWindowVisible())
        return CAutoCloseToolBox::OnMouseWheel(flags, delta, point);
    ScrollTo(m_scrollPos + (delta > 0 ? -1 : 1) * kWheelLines * LineHeight());
    return true;
}

LRESULT CMeasureToolBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the scroll code and the high word the thumb position.
    if (message == CScrollBarCtrl::WM_VSCROLL) {
        Scroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    return CAutoCloseToolBox::WindowProc(message, wParam, lParam);
}

void CMeasureToolBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    // Drawing goes to an off-screen bitmap, at least 1 by 1 even for an empty client area, and is
    // then copied in one blit to avoid flicker.
    plat::Bitmap back(std::max<int>(client.Width(), 1), std::max<int>(client.Height(), 1));
    plat::DC memory(back);
    Draw(memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
}

void CMeasureToolBox::Draw(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    const plat::Font& font = *GetDefaultFont();
    const plat::Font& bold = *GetBoldFont();
    dc.SelectObject(font);
    plat::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const int a = metrics.tmHeight + 1;

    IDocumentHost* documents = GetDocumentHost();
    CKelvoraDoc* document = documents != nullptr ? documents->GetActiveDocument() : nullptr;
    RECT rect = client;
    // Shifting the top by the scroll position moves all sections up; the header rectangles saved
    // below are in these shifted coordinates, as the mouse points are.
    rect.top -= m_scrollPos;
    if (m_scrollBar.IsCreated() && m_scrollBar.IsWindowVisible())
        rect.right -= plat::GetSystemMetrics(SM_CXVSCROLL);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        CMeasureSection& section = *m_sections[i];
        // Section 0 must update before the others copy from it, so the loop order matters.
        if (i == 0)
            section.Update(document);
        else
            section.CopyMeasurement(*m_sections[0]);

        dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
        dc.SetBkColor(plat::GetSysColor(COLOR_BTNFACE));
        plat::Bitmap glyph;
        // A glyph that fails to load is left out; a loaded one sits at the left edge, centred on
        // the title line.
        if (glyph.LoadFromResource(section.IsCollapsed() ? kCollapsedGlyph : kExpandedGlyph))
            dc.DrawState(0, rect.top + metrics.tmHeight / 2 - 6, glyph, DSS_NORMAL);
        dc.SelectObject(bold);
        const std::wstring title = section.GetTitle();
        RECT header{rect.left + kTitleX, rect.top, rect.right, rect.bottom};
        // DT_CALCRECT only measures, shrinking header to the title's size; TextOut then draws the
        // title.
        dc.DrawText(title, &header, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(header.left, header.top, title);
        // The saved header starts at 0, so a click on the glyph also toggles the section.
        header.left = 0;
        section.SetHeaderRect(header);

        rect.top += a;
        if (section.IsCollapsed()) {
            // Controls are hidden on every paint while the section is collapsed, so those of a
            // section just collapsed by a click disappear.
            section.HideControls();
        } else {
            dc.SelectObject(font);
            // The frame takes 5 pixels on the left and 8 on the right; Paint replaces the bottom
            // given here with the section's own.
            RECT inner{rect.left + 5, rect.top + kFrameTop, rect.right - 8, rect.bottom - kFrameBottom};
            section.Paint(dc, inner, a, font, bold);
            const RECT frame{inner.left - 5, inner.top - kFrameTop, inner.right + 8, inner.bottom + kFrameBottom};
            DrawSunkenEdge(dc, frame);
            // The next section starts below the frame, whose bottom follows the height Paint
            // reported.
            rect.top = frame.bottom;
        }
        rect.top += kSectionGap;
    }
}

bool CMeasureToolBox::ToggleSectionAt(POINT point)
{
    for (auto& section : m_sections) {
        if (!section->HitTestHeader(point))
            continue;
        if (section->IsCollapsed())
            section->Expand();
        else
            section->Collapse();
        UpdateScrollBar();
        Invalidate(false);
        return true;
    }
    return false;
}

void CMeasureToolBox::OnLButtonDown(UINT flags, POINT point)
{
    if (!ToggleSectionAt(point))
        CAutoCloseToolBox::OnLButtonDown(flags, point);
}

void CMeasureToolBox::OnLButtonDblClk(UINT flags, POINT point)
{
    // A double-click toggles once more, so the second click of a double-click on a header undoes
    // the first.
    if (!ToggleSectionAt(point))
        CAutoCloseToolBox::OnLButtonDblClk(flags, point);
}

bool CMeasureToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Sections see commands first, and the first one that handles a command ends the search.
    for (auto& section : m_sections)
        if (section->OnCommand(wParam, lParam))
            return true;
    // A cancel with lParam 0 does not come from a control. Focus goes to the active view, else to
    // the frame, else to the main window, and the command counts as handled even when none of them
    // exists.
    if (LOWORD(wParam) == plat::IDCANCEL && lParam == 0) {
        // Escape hands the keyboard back to the document.
        IViewHost* host = GetViewHost();
        CDocFrame* frame = host != nullptr ? host->GetActiveChildFrame() : nullptr;
        if (auto* view = frame != nullptr ? dynamic_cast<plat::Wnd*>(frame->GetActiveView()) : nullptr)
            view->SetFocus();
        else if (auto* window = dynamic_cast<plat::Wnd*>(frame))
            window->SetFocus();
        else if (plat::Wnd* main = host != nullptr ? host->GetMainWindow() : nullptr)
            main->SetFocus();
        return true;
    }
    return CAutoCloseToolBox::OnCommand(wParam, lParam);
}
