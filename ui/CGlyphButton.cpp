/*
 * Draws and runs a glyph button window. A left press captures the mouse; moves made while pressed
 * track whether the pointer is inside, which decides the sunken look, and the release flips a
 * toggle and notifies the parent. Moves without a press mark the button hot and ask for a leave
 * notification that clears it. Painting picks the disabled, checked or normal glyph and centres it
 * in the face, shifting it one pixel while down.
 */
#include "ui/CGlyphButton.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

namespace {

// The classic button colours of a glyph drawn for the default scheme and
// the system colours that replace them.
struct ColourMap {
    // from is a glyph colour; to is a system colour index for GetSysColor.
    COLORREF from;
    int to;
};
constexpr ColourMap kButtonColours[] = {
    {RGB(0, 0, 0), COLOR_BTNTEXT},
    {RGB(128, 128, 128), COLOR_BTNSHADOW},
    {RGB(192, 192, 192), COLOR_BTNFACE},
    {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT},
};

// Only opaque pixels are mapped: the transparent ones are the glyph's
// background and stay so.
void MapButtonColours(plat::Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Alpha is the top byte of GetArgb; e.g. a pixel with alpha 0x80 is skipped.
            if ((bitmap.GetArgb(x, y) >> 24) != 0xFF)
                continue;
            const COLORREF colour = bitmap.GetPixel(x, y);
            for (const ColourMap& map : kButtonColours)
                if (colour == map.from) {
                    bitmap.SetPixel(x, y, plat::GetSysColor(map.to));
                    break;
                }
        }
}

void LoadGlyph(plat::Bitmap& bitmap, UINT id, bool colourMapping)
{
    // Emptied first, so a failed load leaves no old glyph behind.
    bitmap.Empty();
    if (bitmap.LoadFromResource(id) && colourMapping)
        MapButtonColours(bitmap);
}

} // namespace

CGlyphButton::CGlyphButton() = default;
CGlyphButton::~CGlyphButton() = default;

void CGlyphButton::SetBitmap(UINT id, bool colourMapping)
{
    LoadGlyph(m_glyph, id, colourMapping);
    // Before the window exists there is nothing to repaint.
    if (IsCreated())
        Invalidate();
}

void CGlyphButton::SetCheckedBitmap(UINT id, bool colourMapping)
{
    LoadGlyph(m_checkedGlyph, id, colourMapping);
    if (IsCreated())
        Invalidate();
}

void CGlyphButton::SetDisabledBitmap(UINT id, bool colourMapping)
{
    LoadGlyph(m_disabledGlyph, id, colourMapping);
    if (IsCreated())
        Invalidate();
}

void CGlyphButton::SetStyle(BYTE style)
{
    m_style = style;
    // Dropping the toggle bit clears the check.
    if (!IsToggle())
        m_checked = false;
    if (IsCreated())
        Invalidate();
}

void CGlyphButton::SetCheck(bool checked)
{
    m_checked = checked;
    if (IsCreated())
        Invalidate();
}

void CGlyphButton::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    // The glyph is centred on the client size, so a resize repaints everything.
    Invalidate();
}

void CGlyphButton::Press()
{
    // A disabled button ignores presses and never captures.
    if (!IsWindowEnabled())
        return;
    m_pressed = true;
    // Capture lets the release reach this button even outside it.
    SetCapture();
    Invalidate();
}

void CGlyphButton::OnLButtonDown(UINT, POINT) { Press(); }

// A quick second click arrives as a double click and is handled as another press.
void CGlyphButton::OnLButtonDblClk(UINT, POINT) { Press(); }

void CGlyphButton::OnMouseMove(UINT, POINT point)
{
    const int before = m_hot;
    if (m_pressed) {
        RECT client;
        GetClientRect(&client);
        // While pressed, hot means the pointer is inside; leaving shows the button up again.
        m_hot = client.Contains(point) ? 1 : 0;
    } else {
        m_hot = 1;
        // Without a press, the move itself means the pointer is over the button.
        TrackMouseLeave();
    }
    // Only the flat frame and the pressed look depend on hot.
    if (m_hot != before && (IsFlat() || m_pressed))
        Invalidate();
}

void CGlyphButton::OnMouseLeave()
{
    m_hot = 0;
    if (IsFlat())
        Invalidate();
}

void CGlyphButton::OnLButtonUp(UINT, POINT)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // A toggle flips on release, even one outside the button.
    if (IsToggle())
        m_checked = !m_checked;
    Invalidate();
    // The capture is released only if this button still holds it.
    if (GetCapture() == this)
        ReleaseCapture();
    NotifyParent(kClicked);
}

void CGlyphButton::OnCaptureChanged(plat::Wnd* newCapture)
{
    // A press whose capture was taken away cannot see its release: it ends
    // without a click instead of leaving the button held down.
    if (m_pressed && newCapture != this) {
        m_pressed = false;
        Invalidate();
    }
}

void CGlyphButton::OnPaint(plat::DC& dc)
{
    RECT rect;
    GetClientRect(&rect);
    // Down means pressed with the pointer inside, or checked.
    const bool down = (m_pressed && m_hot != 0) || m_checked;
    if (!IsFlat()) {
        // Raised buttons get a 2-pixel edge; flat ones get a 1-pixel frame only while hot or
        // checked.
        dc.DrawEdge(&rect, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        rect = RECT{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    } else if (m_hot != 0 || m_checked) {
        dc.DrawEdge(&rect, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    dc.FillSolidRect(rect, plat::GetSysColor(COLOR_BTNFACE));
    // A 1-pixel margin inside the face; e.g. a 24x24 raised button leaves 18x18 for the glyph.
    rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (m_glyph.IsEmpty() || rect.IsEmpty())
        return;
    dc.SaveDC();
    // Clipping keeps a glyph larger than the face inside it.
    dc.IntersectClipRect(rect);
    const bool enabled = IsWindowEnabled();
    const bool showChecked = IsToggle() && m_checked && !m_checkedGlyph.IsEmpty();
    const bool showDisabled = !enabled && !m_disabledGlyph.IsEmpty();
    // The disabled glyph wins over the checked one.
    const plat::Bitmap& glyph = showDisabled ? m_disabledGlyph : showChecked ? m_checkedGlyph : m_glyph;
    // The one-pixel press shift is left out while the checked glyph is shown.
    const int shift = down && !showChecked ? 1 : 0;
    // E.g. a 16-pixel glyph in an 18-pixel face starts 1 pixel in, or 2 when shifted.
    const int x = rect.left + (rect.Width() - glyph.Width()) / 2 + shift;
    const int y = rect.top + (rect.Height() - glyph.Height()) / 2 + shift;
    // A disabled button also draws with DSS_DISABLED, even when it has its own disabled glyph.
    dc.DrawState(x, y, glyph, enabled ? DSS_NORMAL : DSS_DISABLED);
    // -1 restores the state saved above.
    dc.RestoreDC(-1);
}
