#pragma once
// A drop-down list combo box drawn by the program: a field that shows the
// selected entry and a button that opens the list of entries below it (above
// it near the bottom of the screen). The parent hears WM_COMMAND with the
// CBN_... codes. As on the original platform, the height the window is
// created or moved with is the height of the open list; the field itself
// keeps the height its font needs.

#include "platform/Font.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComboListWnd;

class CComboBox : public plat::Wnd, public IControlClass {
public:
    static constexpr int CB_ERR = -1;
    static constexpr UINT CBN_SELCHANGE = 1;
    static constexpr UINT CBN_DROPDOWN = 7;
    static constexpr UINT CBN_CLOSEUP = 8;
    static constexpr UINT CBN_SELENDOK = 9;
    static constexpr UINT CBN_SELENDCANCEL = 10;

    explicit CComboBox(const plat::Font* font = nullptr);
    ~CComboBox() override;
    std::wstring GetClassName() const override { return L"ComboBox"; }

    void SetFont(const plat::Font* font);
    const plat::Font& GetFont() const;

    // Index of the new entry.
    int AddString(const std::wstring& text);
    // Before the entry at index; -1 appends. CB_ERR past the end.
    int InsertString(int index, const std::wstring& text);
    // The number of entries left, or CB_ERR.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Empty for an index out of range.
    std::wstring GetLBText(int index) const;
    bool SetItemData(int index, std::uintptr_t data);
    // 0 for an index out of range.
    std::uintptr_t GetItemData(int index) const;

    int GetCurSel() const { return m_selection; }
    // -1 clears the selection; out of range clears it and answers CB_ERR.
    // Sends no notification, as on the original platform.
    int SetCurSel(int index);
    // The first entry after `start` (-1: from the top, wrapping around) equal
    // to the text, or beginning with it, regardless of case; CB_ERR if none.
    int FindStringExact(int start, const std::wstring& text) const;
    int FindString(int start, const std::wstring& prefix) const;
    // Selects what FindString finds; answers its index or CB_ERR.
    int SelectString(int start, const std::wstring& prefix);

    void ShowDropDown(bool show = true);
    bool GetDroppedState() const;
    // The height of the closed control for the font.
    int GetFieldHeight() const;
    int GetDroppedHeight() const { return m_droppedHeight; }
    // The list window while it is or was open (null before the first opening).
    CComboListWnd* GetListWnd() const { return m_list.get(); }

    // Called by the open list when it closes: with the entry chosen, or -1
    // when the choice was cancelled.
    void OnListClosed(int chosen);

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    // A typed letter picks an entry; the moving keys step through them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Entry {
        std::wstring text;
        std::uintptr_t data = 0;
    };

    // Selects the entry as the user does: the parent hears CBN_SELCHANGE when
    // the selection changed.
    void SelectByUser(int index);
    void ToggleDropDown();
    RECT ButtonRect() const;

    const plat::Font* m_font;
    std::vector<Entry> m_entries;
    int m_selection = -1;
    int m_droppedHeight = 0;
    bool m_sizing = false;
    std::unique_ptr<CComboListWnd> m_list;

    friend class CComboListWnd;
};
