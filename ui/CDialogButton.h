#pragma once
// A push button drawn by the program; a click sends WM_COMMAND with
// BN_CLICKED and the button's id to its parent.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <string>

class CDialogButton : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT BN_CLICKED = 0;

    CDialogButton(std::wstring text, bool isDefault, const plat::Font* font);
    std::wstring GetClassName() const override { return L"Button"; }
    void SetText(std::wstring text);

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;

private:
    void Click();

    std::wstring m_text;
    bool m_default;
    const plat::Font* m_font;
    bool m_pressed = false;
};
