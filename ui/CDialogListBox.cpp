/*
 * A list of texts that keeps a selection (-1 for none) and m_top, the first visible entry. Rows
 * are GetItemHeight pixels tall and start one pixel below the border. Painting, clicks and the
 * wheel all count rows from m_top. A click selects and notifies the parent; other characters go to
 * ForwardDialogKey.
 */
#include "ui/CDialogListBox.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

CDialogListBox::CDialogListBox(const plat::Font* font) : m_font(font) {}

int CDialogListBox::GetItemHeight() const
{
    // The font height is floored at 1, so the row arithmetic in clicks never divides by zero;
    // without a font, rows are 16 px.
    return m_font != nullptr ? std::max(GetFontMetrics(*m_font).tmHeight, 1) : 16;
}

void CDialogListBox::SetTexts(std::vector<std::wstring> texts)
{
    m_texts = std::move(texts);
    // Only an out-of-range selection is cleared. A kept index may now name a different text.
    if (m_selection >= static_cast<int>(m_texts.size()))
        m_selection = -1;
    // Clamping to the last entry keeps at least one entry visible; an empty list gives 0.
    m_top = std::min(m_top, std::max<int>(static_cast<int>(m_texts.size()) - 1, 0));
    Invalidate();
}

void CDialogListBox::SetCurSel(int index)
{
    m_selection = index >= 0 && index < static_cast<int>(m_texts.size()) ? index : -1;
    Invalidate();
}

void CDialogListBox::OnLButtonDown(UINT, POINT point)
{
    SetFocus();
    // One pixel is subtracted for the border. With 13 px rows, m_top 0 and y 30, the index is 29 /
    // 13 = 2. Truncation toward zero maps y 0 to the first visible row too.
    const int index = m_top + (point.y - 1) / GetItemHeight();
    if (index < 0 || index >= static_cast<int>(m_texts.size()))
        return;
    m_selection = index;
    Invalidate();
    // A click on the already selected entry still sends LBN_SELCHANGE.
    NotifyParentCommand(*this, LBN_SELCHANGE);
}

bool CDialogListBox::OnMouseWheel(UINT, short delta, POINT)
{
    const int last = std::max<int>(static_cast<int>(m_texts.size()) - 1, 0);
    // Each wheel message scrolls one row, whatever the size of delta, down to the point where the
    // last entry is at the top.
    m_top = std::clamp(m_top + (delta > 0 ? -1 : 1), 0, last);
    Invalidate();
    return true;
}

void CDialogListBox::OnChar(UINT character, UINT, UINT)
{
    ForwardDialogKey(*this, character);
}

bool CDialogListBox::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CDialogListBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_BTNSHADOW)));
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    dc.SetBkMode(TRANSPARENT);
    const int height = GetItemHeight();
    int y = 1;
    for (int i = m_top; i < static_cast<int>(m_texts.size()) && y < client.bottom; ++i, y += height) {
        RECT row{1, y, client.right - 1, y + height};
        const bool selected = i == m_selection;
        if (selected)
            dc.FillSolidRect(row, plat::GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(plat::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // Text starts 2 px inside the row; the highlight fill still spans the full row.
        row.left += 2;
        dc.DrawText(m_texts[static_cast<std::size_t>(i)], &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}
