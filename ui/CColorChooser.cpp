/*
 * Runs the colour dialog over one program-wide array of 16 custom colours and keeps the colour
 * chosen, or the starting one on cancel.
 */
#include "ui/CColorChooser.h"

#include "ui/CColorDialog.h"

CColorChooser::CColorChooser(plat::Wnd* parent) : m_parent(parent) {}

COLORREF* CColorChooser::GetCustomColors()
{
    static COLORREF colors[16] = {};
    return colors;
}

int CColorChooser::Choose(COLORREF initial)
{
    CColorDialog dialog(m_parent, initial, GetCustomColors());
    const bool ok = dialog.DoModal() == plat::IDOK;
    m_color = ok ? dialog.GetColor() : initial;
    return ok ? plat::IDOK : plat::IDCANCEL;
}
