#pragma once
// A list of texts, each with a check box: a click on an enabled entry (or
// Space on the current one) toggles it and tells the parent with
// WM_COMMAND / CLBN_CHKCHANGE. Disabled entries are greyed and keep their state.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <string>
#include <vector>

class CCheckListBox : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT CLBN_CHKCHANGE = 40;

    explicit CCheckListBox(const plat::Font* font = nullptr) : m_font(font) {}
    std::wstring GetClassName() const override { return L"ListBox"; }

    void ResetContent();
    int AddString(const std::wstring& text);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::wstring GetText(int index) const;
    void SetCheck(int index, bool checked);
    bool GetCheck(int index) const;
    void Enable(int index, bool enabled);
    bool IsEnabled(int index) const;
    int GetItemHeight() const;
    // Toggles an enabled entry as a click does; false for a disabled one.
    bool Toggle(int index);

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;

private:
    struct Item {
        std::wstring text;
        bool checked = false;
        bool enabled = true;
    };
    const plat::Font* m_font;
    std::vector<Item> m_items;
    int m_current = 0;
};
