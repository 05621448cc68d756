#pragma once
// A single-selection list of texts drawn by the program; a click on an entry
// selects it and sends WM_COMMAND with LBN_SELCHANGE to the parent.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <string>
#include <vector>

class CDialogListBox : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT LBN_SELCHANGE = 1;

    explicit CDialogListBox(const plat::Font* font);
    std::wstring GetClassName() const override { return L"ListBox"; }

    void SetTexts(std::vector<std::wstring> texts);
    const std::vector<std::wstring>& GetTexts() const { return m_texts; }
    void SetCurSel(int index);
    int GetCurSel() const { return m_selection; }
    int GetItemHeight() const;

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;

private:
    const plat::Font* m_font;
    std::vector<std::wstring> m_texts;
    int m_selection = -1;
    int m_top = 0;
};
