#pragma once
// A flat tool-bar button with an image that stays pushed while checked.

#include "ui/CImageButton.h"

class CCheckImageButton : public CImageButton {
public:
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }

protected:
    void DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool pressed, bool disabled, bool themed) override;

private:
    bool m_checked = false;
};
