#pragma once
// A check box or, as a radio button, one choice of a group: the buttons with
// the same group number under one parent check one another out. A click or
// Space changes it and the parent hears BN_CLICKED.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

class CCheckBox : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT BN_CLICKED = 0;
    // group 0: a check box; otherwise a radio button of that group.
    explicit CCheckBox(int radioGroup = 0, const plat::Font* font = nullptr) : m_group(radioGroup), m_font(font) {}
    std::wstring GetClassName() const override { return L"Button"; }

    bool GetCheck() const { return m_checked; }
    void SetCheck(bool checked);
    bool IsRadio() const { return m_group != 0; }

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;

private:
    void Click();

    int m_group;
    const plat::Font* m_font;
    bool m_checked = false;
};
