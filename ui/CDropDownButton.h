#pragma once
// An owner-drawn button with a drop-down arrow in a square at its right end,
// the caption centred in the rest.

#include "ui/COwnerDrawnButton.h"

class CDropDownButton : public COwnerDrawnButton {
protected:
    void DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool pressed, bool disabled, bool themed) override;
};
