#include "ui/CResizableDialog.h"

CResizableDialog::CResizableDialog(UINT templateId, plat::Wnd* parent) : CGuiFontDialog(templateId, parent) {}

int CResizableDialog::OnCreate()
{
    if (CGuiFontDialog::OnCreate() == -1)
        return -1;
    RECT client;
    GetClientRect(&client);
    // The designed size is the least one.
    m_minTrackSize = SIZE{client.Width(), client.Height()};
    SetMinTrackSize(m_minTrackSize);
    m_resizer.Init(*this);
    if (!m_grip.Create(this))
        return -1;
    // The grip places itself.
    m_resizer.SetControlFlags(m_grip, CResizer::kFixedX | CResizer::kFixedY);
    return 0;
}

void CResizableDialog::OnSize(UINT type, int cx, int cy)
{
    CGuiFontDialog::OnSize(type, cx, cy);
    if (!m_resizer.IsValid() || type == SIZE_MAXSHOW || type == SIZE_MAXHIDE)
        return;
    if (m_layoutEnabled)
        m_resizer.OnSize(*this, cx, cy);
    m_grip.OnParentSize();
}
