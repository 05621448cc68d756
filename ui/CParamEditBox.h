#pragma once
// The edit box a parameter list lays over the cell being edited. Enter, Tab,
// Escape, Up and Down belong to the list, or to the drop-down while one is
// open for the box.

#include "ui/CLineEdit.h"

class CParamDropDownList;

class CParamEditBox : public CLineEdit {
public:
    static constexpr UINT Id = 1000;
    static constexpr int MaxText = 1000;

    CParamEditBox();

    void SetDropDown(CParamDropDownList* list) { m_dropDown = list; }
    CParamDropDownList* GetDropDown() const { return m_dropDown; }
    // Hides the box and closes an open drop-down.
    void Hide();
    // A text the list puts in; not a change of the user's.
    void SetCellText(const std::wstring& text);
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // Only digits can be typed or pasted.
    void SetDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }

protected:
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    void OnTextChanged() override;
    bool AcceptsPastedChar(UINT character) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Where a navigation key goes: the open drop-down, the list, or nowhere
    // (the edit box's own).
    plat::Wnd* KeyTarget(UINT virtualKey, bool down) const;

    CParamDropDownList* m_dropDown = nullptr;
    bool m_modified = false;
    bool m_settingText = false;
    bool m_digitsOnly = false;
};
