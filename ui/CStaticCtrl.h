#pragma once
// A text label of a dialog; "&" marks its mnemonic and is not shown.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

class CStaticCtrl : public plat::Wnd, public IControlClass {
public:
    explicit CStaticCtrl(const plat::Font* font = nullptr) : m_font(font) {}
    std::wstring GetClassName() const override { return L"Static"; }

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    const plat::Font* m_font;
};
