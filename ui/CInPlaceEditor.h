#pragma once
// A single-line editor laid over a cell. It ends exactly once, on Enter, Esc
// or losing the focus, and reports that to its parent with WM_NOTIFY 0xF000
// (committed) or 0xF001 (cancelled); for property items it hands the final
// text to the item's input filter before the parent hears of it.

#include "ui/CLineEdit.h"

#include <string>

class IInPlaceEditInputFilter;

class CInPlaceEditor : public CLineEdit {
public:
    static constexpr int MaxText = 1000;

    // The owner keeps the object and calls Create or CreateAtPoint.
    CInPlaceEditor();
    // Creates the window at once; the object deletes itself when its window
    // is closed.
    CInPlaceEditor(const RECT& rect, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                   bool cancelOnFocusLoss, bool modified, DWORD extraStyle);
    ~CInPlaceEditor() override;

    bool Create(const RECT& rect, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                bool cancelOnFocusLoss, bool modified, DWORD extraStyle);
    // The window sized to the text (width + 25, height + 4) from the point.
    bool CreateAtPoint(POINT point, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                       bool cancelOnFocusLoss, bool modified, DWORD extraStyle);
    // Null means the shared default font; with resize the window fits the
    // text, keeping its top-left corner.
    void SetEditorFont(const plat::Font* font, bool resize);
    void SetInputFilter(IInPlaceEditInputFilter* filter) { m_filter = filter; }
    bool IsOpen() const { return IsCreated(); }
    // After a commit the final text, otherwise the initial one.
    const std::wstring& GetText() const { return m_text; }
    // The text of the editor that ended last, in the whole process.
    static const std::wstring& GetLastText();
    void EndEdit(bool commit);
    // Ends as losing the focus does: committing a modified text unless the
    // editor cancels on focus loss.
    void EndAsOnFocusLoss();
    bool IsModified() const { return m_modified; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnTextChanged() override;
    bool AcceptsPastedChar(UINT character) const override;

private:
    std::wstring m_text;
    bool m_ignoreNextChange = false;
    bool m_autoDelete = false;
    bool m_cancelOnFocusLoss = false;
    bool m_modified = false;
    bool m_ended = false;
    IInPlaceEditInputFilter* m_filter = nullptr;
};
