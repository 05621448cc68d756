#pragma once
// The triangular grip in the lower right corner of a resizable window:
// dragging it sizes the window; it hides while the window is maximised.

#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <vector>

class CSizeGrip : public plat::Wnd, public IControlClass {
public:
    bool Create(plat::Wnd* parent);
    // Places the grip in the parent's corner; shown unless the parent is
    // maximised.
    void OnParentSize();
    std::wstring GetClassName() const override { return L"ScrollBar"; }
    // The rows of the triangle the grip is shaped to.
    const std::vector<RECT>& GetRegion() const { return m_region; }

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

private:
    RECT CornerRect() const;

    plat::Wnd* m_parent = nullptr;
    bool m_dragging = false;
    POINT m_grab{0, 0};
    SIZE m_startSize{0, 0};
    std::vector<RECT> m_region;
};
