#pragma once
// A small window that shows a bitmap glyph and acts as a button: raised, or
// flat with a frame only while the pointer is over it, optionally a toggle.
// Every release of the left button that ends a press on it is reported to
// the parent as WM_NOTIFY with code CGlyphButton::kClicked, also when the
// pointer has left the button by then.

#include "core/WinTypes.h"
#include "platform/Bitmap.h"
#include "platform/Wnd.h"

class CGlyphButton : public plat::Wnd {
public:
    static constexpr UINT kClicked = 0xF000;
    // Style bits.
    static constexpr BYTE StyleFlat = 0x01;
    static constexpr BYTE StyleToggle = 0x02;

    CGlyphButton();
    ~CGlyphButton() override;

    // colourMapping: black, dark grey, light grey and white of the resource
    // become the system's button text, shadow, face and highlight colours.
    // A missing resource leaves the glyph empty.
    void SetBitmap(UINT id, bool colourMapping);
    void SetCheckedBitmap(UINT id, bool colourMapping);
    // Shown instead of the normal glyph while the button is disabled.
    void SetDisabledBitmap(UINT id, bool colourMapping);
    // Without the toggle bit the button is no longer checked.
    void SetStyle(BYTE style);
    BYTE GetStyle() const { return m_style; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }

    bool IsPressed() const { return m_pressed; }
    bool IsHot() const { return m_hot != 0; }
    const plat::Bitmap& GetGlyph() const { return m_glyph; }

protected:
    void OnPaint(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(plat::Wnd* newCapture) override;

private:
    void Press();
    bool IsFlat() const { return (m_style & StyleFlat) != 0; }
    bool IsToggle() const { return (m_style & StyleToggle) != 0; }

    plat::Bitmap m_glyph;
    plat::Bitmap m_checkedGlyph;
    plat::Bitmap m_disabledGlyph;
    int m_hot = 0;
    bool m_pressed = false;
    bool m_checked = false;
    BYTE m_style = 0;
};
