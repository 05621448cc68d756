/*
 * Keeps the tab texts, an optional font and the selected index, and invalidates after each change.
 * TabRects lays the tabs out left to right by measuring each text with that font. Painting and hit
 * testing both use TabRects, so what is drawn and what is clicked agree.
 */
#include "ui/CSheetTabCtrl.h"

#include "ui/ControlHelpers.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

void CSheetTabCtrl::SetTabs(std::vector<std::wstring> texts, const plat::Font* font)
{
    m_texts = std::move(texts);
    m_font = font;
    Invalidate();
}

void CSheetTabCtrl::InsertItem(int index, const std::wstring& text)
{
    // The index must lie in 0 .. count.
    m_texts.insert(m_texts.begin() + index, text);
    Invalidate();
}

void CSheetTabCtrl::DeleteItem(int index)
{
    m_texts.erase(m_texts.begin() + index);
    Invalidate();
}

void CSheetTabCtrl::SetItemText(int index, const std::wstring& text)
{
    m_texts[static_cast<std::size_t>(index)] = text;
    Invalidate();
}

std::wstring CSheetTabCtrl::GetItemText(int index, std::size_t bufferSize) const
{
    if (index < 0 || index >= GetItemCount() || bufferSize == 0)
        return {};
    // Example: a buffer size of 1 yields an empty string, and size 5 keeps at most 4 characters.
    return m_texts[static_cast<std::size_t>(index)].substr(0, bufferSize - 1);
}

void CSheetTabCtrl::SetCurSel(int index)
{
    m_selection = index;
    Invalidate();
}

int CSheetTabCtrl::GetTabHeight() const
{
    // Without a font a text height of 16 is assumed, and 8 pixels of padding are added either way.
    return (m_font != nullptr ? GetFontMetrics(*m_font).tmHeight : 16) + 8;
}

std::vector<RECT> CSheetTabCtrl::TabRects() const
{
    // A one-pixel bitmap gives a scratch device context, so extents are measured with the same
    // font OnPaint draws with.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    std::vector<RECT> rects;
    int x = 2;
    const int height = GetTabHeight();
    for (const std::wstring& text : m_texts) {
        // Example: tabs start at x 2 and touch, so texts 40 and 60 wide give spans 2..54 and
        // 54..126.
        const int width = dc.GetTextExtent(text).cx + 12;
        rects.push_back({x, 2, x + width, height});
        x += width;
    }
    return rects;
}

void CSheetTabCtrl::OnLButtonDown(UINT, POINT point)
{
    const std::vector<RECT> rects = TabRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // A click on the tab already selected sends no notification.
        if (rects[i].Contains(point) && static_cast<int>(i) != m_selection) {
            SetCurSel(static_cast<int>(i));
            NotifyParent(TCN_SELCHANGE);
        }
    }
}

bool CSheetTabCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CSheetTabCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    const int height = GetTabHeight();
    // The frame of the page area below the tabs.
    dc.Draw3dRect(RECT{client.left, height - 1, client.right, client.bottom}, plat::GetSysColor(COLOR_BTNHIGHLIGHT),
                  plat::GetSysColor(COLOR_BTNSHADOW));
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
    const std::vector<RECT> rects = TabRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        RECT tab = rects[i];
        const bool selected = static_cast<int>(i) == m_selection;
        if (selected)
            tab = {tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 1};
        dc.FillSolidRect(tab, plat::GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(RECT{tab.left, tab.top, tab.right, tab.bottom + 1}, plat::GetSysColor(COLOR_BTNHIGHLIGHT),
                      plat::GetSysColor(COLOR_BTNSHADOW));
        if (selected)
            dc.FillSolidRect(RECT{tab.left + 1, tab.bottom - 1, tab.right - 1, tab.bottom + 1},
                             plat::GetSysColor(COLOR_BTNFACE));
        dc.DrawText(m_texts[i], &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}
