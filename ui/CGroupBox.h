#pragma once
// The etched frame around a group of a dialog's controls, its title set into
// the top edge.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

class CGroupBox : public plat::Wnd, public IControlClass {
public:
    explicit CGroupBox(const plat::Font* font = nullptr) : m_font(font) {}
    std::wstring GetClassName() const override { return L"Button"; }

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    const plat::Font* m_font;
};
