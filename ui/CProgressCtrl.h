#pragma once
// A smooth progress bar with a border; its position is clamped to the range.

#include "platform/Wnd.h"
#include "ui/IControlClass.h"

class CProgressCtrl : public plat::Wnd, public IControlClass {
public:
    std::wstring GetClassName() const override { return L"msctls_progress32"; }

    void SetRange(int lower, int upper);
    // Answers the previous position.
    int SetPos(int position);
    int GetPos() const { return m_position; }

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
};
