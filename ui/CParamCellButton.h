#pragma once
// The button at the right end of an edited parameter cell: "..." for a
// chooser, or a down arrow (drawn with lines) for a drop-down list.

#include "ui/CDialogButton.h"

class CParamCellButton : public CDialogButton {
public:
    static constexpr UINT Id = 1001;

    explicit CParamCellButton(const plat::Font* font) : CDialogButton(L"...", false, font) {}
    void SetArrow(bool arrow);
    bool HasArrow() const { return m_arrow; }

protected:
    void OnPaint(plat::DC& dc) override;
    void OnKillFocus(plat::Wnd* newWnd) override;

private:
    bool m_arrow = false;
};
