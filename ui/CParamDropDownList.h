#pragma once
// The choices of a parameter cell, shown as a pop-up list under the cell
// being edited. Like the toolkit's other pop-up lists it holds the mouse and
// the keyboard while it is open: the pointer selects, a release or Enter
// takes the choice into the edit box and closes, Escape or a press outside
// closes it, and the edit box gets the focus back.

#include "platform/Font.h"
#include "platform/Wnd.h"

#include <string>
#include <vector>

class CParamEditBox;
class CParamListCtrl;

class CParamDropDownList : public plat::Wnd {
public:
    static constexpr UINT Id = 12345;
    static constexpr int FirstHeight = 100;

    CParamDropDownList() = default;
    ~CParamDropDownList() override;

    void AddChoice(const std::wstring& text);
    void ClearChoices();
    std::vector<std::wstring> GetChoices() const { return m_choices; }
    // The choice nearest to the trimmed text (weighted edit distance,
    // ignoring case; the first on ties) replaces it; -1 and an empty text
    // when the text is empty or there is no choice.
    int FindBestMatch(std::wstring& text) const;

    // Opens under the cell the list is editing.
    void ShowDropDown(CParamListCtrl& list, int row, int column);
    // The selected choice goes into the edit box and to the list.
    void TakeSelection();
    void Close();
    bool IsOpen() const { return IsCreated() && IsWindowVisible(); }
    int GetCurSel() const { return m_selection; }
    void SetCurSel(int index);
    int GetLastChosen() const { return m_chosen; }

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnCaptureChanged(plat::Wnd* newCapture) override;

private:
    int RowHeight() const;
    int ChoiceAt(POINT point) const;
    const plat::Font& ChoiceFont() const;

    CParamEditBox* m_editBox = nullptr;
    CParamListCtrl* m_list = nullptr;
    int m_chosen = -1;
    int m_selection = -1;
    std::vector<std::wstring> m_choices;
    bool m_closing = false;
};
