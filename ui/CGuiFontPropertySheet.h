#pragma once
// Base of the program's property sheets: the pages' layouts are rewritten to
// the shared message font before their windows are made, like the dialogs of
// CGuiFontDialog. Runs modally with OK and Cancel, or modeless (for example
// as a child inside a dialog).

#include "ui/CDialogButton.h"
#include "ui/CPropertySheetPage.h"
#include "ui/CSheetTabCtrl.h"
#include "platform/Font.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CGuiFontPropertySheet : public plat::Wnd {
public:
    CGuiFontPropertySheet();
    CGuiFontPropertySheet(std::wstring caption, plat::Wnd* parent, int selectPage = 0);
    ~CGuiFontPropertySheet() override;

    // Once the sheet exists, the page's window is made at once, hidden, in
    // the place of the other pages, with a tab at the end.
    void AddPage(CPropertySheetPage* page);
    // Destroys the page's window and drops its tab; the page itself stays
    // the caller's. When it was the active page, the one now at its index
    // (else the last) becomes active.
    void RemovePage(int index);
    void RemovePage(CPropertySheetPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertySheetPage* GetPage(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    // -1 when the page is not in the sheet.
    int GetPageIndex(const CPropertySheetPage* page) const;
    CSheetTabCtrl* GetTabControl() { return m_tabs.IsCreated() ? &m_tabs : nullptr; }
    int GetActiveIndex() const { return m_active; }
    // Tells the page (OnSetActive) before it is shown.
    void SetActivePage(int index);

    // Loads every page's layout and rewrites it to the message font; false
    // when a page has no layout.
    bool BuildPropPageArray();
    // IDOK or IDCANCEL; -1 when the sheet cannot be made.
    int DoModal();
    void EndDialog(int result);
    bool IsRunning() const { return m_running; }
    // A modeless sheet; style 0 makes a top-level window, WS_CHILD a child of
    // the parent.
    bool Create(plat::Wnd* parent, DWORD style, const RECT& rect);

protected:
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint(plat::DC& dc) override;
    // A modal sheet keeps its buttons in its lower right corner; the tabs
    // and the pages take the rest, also where that is less than the pages'
    // size (a sheet shrunk to fit a small screen).
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The pages' common size and where tabs, pages and buttons go.
    SIZE LayOut(bool withButtons);
    bool CreateParts(bool withButtons);
    // Loads the page's layout and rewrites it to the message font.
    static bool PreparePage(CPropertySheetPage& page);
    // Where a page goes now: where the others are (the sheet may have been
    // resized since its parts were made).
    RECT CurrentPageRect() const;

    std::wstring m_caption;
    plat::Wnd* m_parent = nullptr;
    int m_active = 0;
    std::vector<CPropertySheetPage*> m_pages;
    CSheetTabCtrl m_tabs;
    plat::Font m_font;
    RECT m_tabRect{};
    RECT m_pageRect{};
    std::unique_ptr<CDialogButton> m_ok;
    std::unique_ptr<CDialogButton> m_cancel;
    bool m_running = false;
    int m_result = plat::IDCANCEL;
};
