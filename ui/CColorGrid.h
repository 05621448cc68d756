#pragma once
// A grid of colour cells; a click selects a cell and tells the parent with
// WM_COMMAND and CGN_SELCHANGE.

#include "platform/Wnd.h"

#include <vector>

class CColorGrid : public plat::Wnd {
public:
    static constexpr UINT CGN_SELCHANGE = 1;

    CColorGrid(std::vector<COLORREF> colors, int columns);

    void SetColors(std::vector<COLORREF> colors);
    COLORREF GetColor(int index) const { return m_colors[static_cast<std::size_t>(index)]; }
    int GetCurSel() const { return m_selection; }
    void SetCurSel(int index);
    // The cell under the point (client coordinates), or -1.
    int CellAt(POINT point) const;

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    RECT CellRect(int index) const;

    std::vector<COLORREF> m_colors;
    int m_columns;
    int m_selection = -1;
};
