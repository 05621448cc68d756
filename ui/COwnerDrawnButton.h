#pragma once
// A push button that draws itself in the platform's style (the classic look
// where the layer has no visual styles), shows a hot state under the mouse
// and is pressed with Enter: the key going down presses it, the key coming
// up clicks it, so the dialog's default button does not take the key. A
// double click is a second press. A click reaches the parent as WM_COMMAND
// with BN_CLICKED.

#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <string>

namespace plat {
class Font;
}

class COwnerDrawnButton : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT BN_CLICKED = 0;

    std::wstring GetClassName() const override { return L"Button"; }
    void SetFont(const plat::Font* font);
    // A flat button shows no frame until hovered or pressed.
    void SetFlat(bool flat);
    // Without a tab stop the button draws no focus rectangle.
    void SetTabStop(bool tabStop);
    // Themed: the platform's style; classic: frame controls.
    void SetThemed(bool themed);
    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    // Gives the focus back to the window that had it before the button.
    void RestoreFocus();

protected:
    // Subclasses draw their extras and may move the text rectangle.
    virtual void DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool pressed, bool disabled, bool themed);
    void DrawFace(plat::DC& dc);
    const plat::Font& GetButtonFont() const;

    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;

private:
    const plat::Font* m_font = nullptr;
    bool m_enterDown = false;
    bool m_hot = false;
    bool m_tracking = false;
    bool m_pressed = false;
    bool m_flat = false;
    bool m_tabStop = true;
    bool m_themed = true;
    plat::Wnd* m_previousFocus = nullptr;
};
