#pragma once
// A property sheet made as a child window inside a dialog; when the dialog
// resizes it, the tab control and the pages keep their distances from the
// sheet's edges, measured once when the first page exists.

#include "ui/CGuiFontPropertySheet.h"

class CNestedResizablePropertySheet : public CGuiFontPropertySheet {
public:
    CNestedResizablePropertySheet();

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    bool m_measured = false;
    RECT m_tabMargins{};
    RECT m_pageMargins{};
};
