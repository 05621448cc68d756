/*
 * Keeps a flat image button pushed while it is checked: when checked and not pressed, DrawContents
 * paints a lighter face inside a sunken edge itself, then lets the base button draw as if pressed.
 */
#include "kelvora-app/toolboxes/signallist/CCheckImageButton.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "ui/gfx/GraphExColors.h"

void CCheckImageButton::SetCheck(bool checked)
{
    // Setting the same state again does not repaint, and a button without a window only records
    // the state.
    if (m_checked == checked)
        return;
    m_checked = checked;
    if (IsCreated())
        Invalidate();
}

void CCheckImageButton::DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool pressed, bool disabled,
                                     bool themed)
{
    // While the mouse is actually pressing it, the base class draws the pressed look, so the own
    // face is skipped.
    if (m_checked && !pressed) {
        // The pushed look of a checked tool-bar button: a lighter face inside a sunken edge.
        dc.FillSolidRect(item, BlendColor(plat::GetSysColor(COLOR_BTNFACE), plat::GetSysColor(COLOR_WINDOW), 1));
        RECT edge = item;
        dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
    }
    CImageButton::DrawContents(dc, item, text, pressed || m_checked, disabled, themed);
}
