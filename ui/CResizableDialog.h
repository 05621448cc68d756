#pragma once
// A dialog the user can resize but not make smaller than designed: its
// controls follow the size by the resizer's rules, and a grip sits in its
// lower right corner.

#include "ui/CGuiFontDialog.h"
#include "ui/CResizer.h"
#include "ui/CSizeGrip.h"

class CResizableDialog : public CGuiFontDialog {
public:
    CResizableDialog(UINT templateId, plat::Wnd* parent);

    CResizer& GetResizer() { return m_resizer; }
    CSizeGrip& GetSizeGrip() { return m_grip; }
    SIZE GetMinTrackSize() const { return m_minTrackSize; }
    // Off: the controls stay where they are while the dialog is sized.
    void EnableLayout(bool enable) { m_layoutEnabled = enable; }

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    CResizer m_resizer;
    CSizeGrip m_grip;
    SIZE m_minTrackSize{0, 0};
    bool m_layoutEnabled = true;
};
