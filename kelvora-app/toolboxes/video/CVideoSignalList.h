#pragma once
// The drop-down list of the Video tool box: the selected entry's text with
// an arrow; a click opens the entries under it. A choice made there tells
// the parent with CBN_SELCHANGE.

#include "platform/Wnd.h"
#include "ui/IChoiceProperty.h"
#include "ui/ITextProvider.h"

#include <string>
#include <vector>

class CSignal;

class CVideoSignalList : public plat::Wnd, public IChoiceProperty, public ITextProvider {
public:
    static constexpr UINT CBN_SELCHANGE = 1;

    void ResetContent();
    int AddString(const std::wstring& text, CSignal* data);
    int GetCount() const override { return int(m_entries.size()); }
    int GetCurSel() const { return m_selection; }
    // -1 selects nothing.
    void SetCurSel(int index);
    CSignal* GetItemData(int index) const;
    std::wstring GetText(std::int32_t index) const override;
    // The user's choice: selects and tells the parent.
    void SelectIndex(std::int32_t index) override;

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    struct Entry {
        std::wstring text;
        CSignal* data;
    };
    std::vector<Entry> m_entries;
    int m_selection = -1;
};
