#pragma once
// A single-line edit control drawn by the program: typing, deleting, caret
// movement, a selection, a text limit and automatic horizontal scrolling.
// Its parent hears of every change as WM_COMMAND with EN_CHANGE. Ctrl+A
// selects all the text. Copy, cut and paste go through the system clipboard
// (Ctrl+C/X/V, Ctrl+Insert, Shift+Delete, Shift+Insert).

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <string>

class CLineEdit : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT EN_CHANGE = 0x0300;
    static constexpr DWORD WS_BORDER = 0x00800000;

    CLineEdit();
    ~CLineEdit() override;
    std::wstring GetClassName() const override { return L"Edit"; }

    // Null means the shared default font.
    void SetFont(const plat::Font* font);
    const plat::Font& GetEditFont() const;
    void SetLimitText(int limit);
    int GetLimitText() const { return m_limit; }
    void SetText(const std::wstring& text);
    const std::wstring& GetEditText() const { return m_edit; }
    void SetSel(std::size_t anchor, std::size_t caret);
    void SelectAll() { SetSel(0, m_edit.size()); }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::wstring GetSelectedText() const;
    // Width and height of the text in the edit font.
    SIZE MeasureText(const std::wstring& text) const;
    // The selection to the clipboard; cut also removes it.
    void Copy();
    void Cut();
    // The clipboard's text up to its first line break, without NULs and
    // without what typing would refuse, within the text limit.
    void Paste();
    // A one-pixel frame around the text.
    void SetBorderStyle() { m_border = true; }
    // Pixels between the client area's edges (a frame included) and the text.
    void SetMargins(int left, int right);

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    // Typed characters and the moving keys are the edit's own.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Every change of the text, by the user or by SetText.
    virtual void OnTextChanged();
    // Whether a pasted character may go in; by default what typing lets in.
    virtual bool AcceptsPastedChar(UINT character) const;
    // In a dialog, Enter, Esc and Tab belong to the dialog; an editor laid
    // over a cell keeps them.
    void KeepDialogKeys() { m_forwardDialogKeys = false; }

private:
    void ReplaceSelection(const std::wstring& text);
    void MoveCaret(std::size_t position);
    int TextX(std::size_t position) const;

    const plat::Font* m_font = nullptr;
    bool m_border = false;
    bool m_forwardDialogKeys = true;
    bool m_focused = false;
    std::wstring m_edit;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    int m_limit = 30000;
    int m_scrollX = 0;
    int m_leftMargin;
    int m_rightMargin;
};
