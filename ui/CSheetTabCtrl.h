#pragma once
// The tab strip of a property sheet: one tab per page; a click on a tab
// tells the parent through WM_NOTIFY with TCN_SELCHANGE.

#include "platform/Font.h"
#include "platform/Wnd.h"

#include <string>
#include <vector>

class CSheetTabCtrl : public plat::Wnd {
public:
    static constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

    void SetTabs(std::vector<std::wstring> texts, const plat::Font* font);
    int GetItemCount() const { return static_cast<int>(m_texts.size()); }
    void InsertItem(int index, const std::wstring& text);
    void DeleteItem(int index);
    void SetItemText(int index, const std::wstring& text);
    // The text as a buffer of that many characters receives it: cut to one
    // less, for the terminating zero.
    std::wstring GetItemText(int index, std::size_t bufferSize) const;
    void SetCurSel(int index);
    int GetCurSel() const { return m_selection; }
    // Height of the row of tabs; the pages go below it.
    int GetTabHeight() const;

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    std::vector<RECT> TabRects() const;

    std::vector<std::wstring> m_texts;
    const plat::Font* m_font = nullptr;
    int m_selection = 0;
};
