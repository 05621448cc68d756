#include "ui/CResizableDialog.h"

#include "platform/WindowFrame.h"

namespace {

// Size types of a window whose sibling was maximised or restored: not a
// change of this window's own size.
constexpr UINT kSizeMaxShow = 3;
constexpr UINT kSizeMaxHide = 4;

} // namespace

CResizableDialog::CResizableDialog(UINT templateId, plat::Wnd* parent) : CGuiFontDialog(templateId, parent) {}

int CResizableDialog::OnCreate()
{
    if (CGuiFontDialog::OnCreate() == -1)
        return -1;
    RECT client;
    GetClientRect(&client);
    // The designed size is the least one.
    m_minTrackSize = SIZE{client.Width(), client.Height()};
    plat::SetMinTrackSize(*this, m_minTrackSize);
    m_resizer.Init(*this);
    // Without its grip the dialog still opens; its frame still sizes it.
    m_grip.Create(this);
    // The grip places itself.
    m_resizer.SetControlFlags(m_grip, CResizer::kFixedX | CResizer::kFixedY);
    return 0;
}

void CResizableDialog::OnSize(UINT type, int cx, int cy)
{
    CGuiFontDialog::OnSize(type, cx, cy);
    if (!m_resizer.IsValid() || type == kSizeMaxShow || type == kSizeMaxHide)
        return;
    if (m_layoutEnabled)
        m_resizer.OnSize(*this, cx, cy);
    m_grip.OnParentSize();
}
