/*
 * Builds a tabbed sheet from caller-owned pages. BuildPropPageArray loads each page's template,
 * rewrites it to the message font, and takes the first page's font for the tabs and buttons.
 * LayOut sizes the tab control to the largest page, and CreateParts makes the tab control, the
 * pages and, for a modal sheet, OK and Cancel. DoModal runs these steps, then a modal loop until
 * EndDialog, then destroys every part; Create makes the same sheet modeless. SetActivePage tracks
 * m_active and shows only the chosen page, and OnSize keeps the buttons in the corner while it
 * stretches the tabs and pages.
 */
#include "ui/CGuiFontPropertySheet.h"

#include "ui/CGuiFontDialog.h"
#include "ui/ControlHelpers.h"
#include "ui/DialogKeys.h"
#include "ui/ModalLoop.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {
constexpr int Margin = 7;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
} // namespace

CGuiFontPropertySheet::CGuiFontPropertySheet() = default;

CGuiFontPropertySheet::CGuiFontPropertySheet(std::wstring caption, plat::Wnd* parent, int selectPage)
    : m_caption(std::move(caption)), m_parent(parent), m_active(selectPage)
{
}

// Only the page windows are destroyed; the page objects themselves are not deleted here.
CGuiFontPropertySheet::~CGuiFontPropertySheet()
{
    for (CPropertySheetPage* page : m_pages)
        page->DestroyWindow();
}

void CGuiFontPropertySheet::AddPage(CPropertySheetPage* page)
{
    m_pages.push_back(page);
    // Before the sheet exists the page is only queued; BuildPropPageArray and CreateParts handle
    // it later.
    if (!m_tabs.IsCreated())
        return;
    // The new page takes the place the existing pages occupy now, which may differ from m_pageRect
    // after a resize.
    if (PreparePage(*page) && page->CreatePage(*this, CurrentPageRect()))
        page->ShowWindow(SW_HIDE);
    m_tabs.InsertItem(m_tabs.GetItemCount(), page->GetTemplate().GetCaption());
    if (GetPageCount() == 1)
        SetActivePage(0);
}

void CGuiFontPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    m_pages[static_cast<std::size_t>(index)]->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    if (!m_tabs.IsCreated())
        return;
    m_tabs.DeleteItem(index);
    // Removing a tab before the active one shifts the index down. With pages 0 to 3 and page 2
    // active, removing page 0 leaves the same page active at index 1.
    if (index < m_active) {
        m_active -= 1;
        m_tabs.SetCurSel(m_active);
    } else if (index == m_active && GetPageCount() > 0) {
        SetActivePage(std::min(index, GetPageCount() - 1));
    }
}

void CGuiFontPropertySheet::RemovePage(CPropertySheetPage* page)
{
    RemovePage(GetPageIndex(page));
}

int CGuiFontPropertySheet::GetPageIndex(const CPropertySheetPage* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

bool CGuiFontPropertySheet::PreparePage(CPropertySheetPage& page)
{
    if (!page.EnsureTemplate())
        return false;
    ApplyGuiFontToTemplate(page.GetTemplate());
    page.PrepareLayout();
    return true;
}

// Converts the first created page's screen rectangle back to client coordinates; when no page is
// created yet, it falls back to the laid-out m_pageRect.
RECT CGuiFontPropertySheet::CurrentPageRect() const
{
    for (const CPropertySheetPage* page : m_pages) {
        if (!page->IsCreated())
            continue;
        RECT rect;
        page->GetWindowRect(&rect);
        POINT topLeft{rect.left, rect.top};
        POINT bottomRight{rect.right, rect.bottom};
        ScreenToClient(&topLeft);
        ScreenToClient(&bottomRight);
        return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    return m_pageRect;
}

bool CGuiFontPropertySheet::BuildPropPageArray()
{
    for (CPropertySheetPage* page : m_pages) {
        if (!PreparePage(*page))
            return false;
    }
    if (!m_pages.empty()) {
        const CDialogTemplate& first = m_pages.front()->GetTemplate();
        // CreatePointFont takes tenths of a point: a 9-point face gives 90.
        m_font.CreatePointFont(first.GetPointSize() * 10, first.GetFaceName());
    }
    return true;
}

// Width and height are each the largest over all pages. With pages of 300×200 and 250×240 and tabs
// 20 high, the tab rectangle is (7,7)-(311,271) and the page rectangle (9,28)-(309,268). With
// buttons, the sheet is 318 wide and 271+7+23+7=308 high.
SIZE CGuiFontPropertySheet::LayOut(bool withButtons)
{
    SIZE page{0, 0};
    for (const CPropertySheetPage* page_ : m_pages) {
        const SIZE size = page_->GetPixelSize();
        page.cx = std::max(page.cx, size.cx);
        page.cy = std::max(page.cy, size.cy);
    }
    // Sets the font with no tabs so that GetTabHeight measures with the sheet's font.
    m_tabs.SetTabs({}, &m_font);
    const int tabHeight = m_tabs.GetTabHeight();
    m_tabRect = {Margin, Margin, Margin + page.cx + 4, Margin + tabHeight + page.cy + 4};
    m_pageRect = {m_tabRect.left + 2, m_tabRect.top + tabHeight + 1, m_tabRect.right - 2, m_tabRect.bottom - 3};
    const int height = m_tabRect.bottom + Margin + (withButtons ? ButtonHeight + Margin : 0);
    return {m_tabRect.right + Margin, height};
}

bool CGuiFontPropertySheet::CreateParts(bool withButtons)
{
    if (!m_tabs.Create(this, 0x3020, m_tabRect))
        return false;
    std::vector<std::wstring> texts;
    for (const CPropertySheetPage* page : m_pages)
        texts.push_back(page->GetTemplate().GetCaption());
    m_tabs.SetTabs(texts, &m_font);
    // By index: a page may add pages of its own while it is made.
    const std::size_t count = m_pages.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_pages[i]->CreatePage(*this, m_pageRect))
            return false;
    }
    if (withButtons) {
        RECT client;
        GetClientRect(&client);
        const int top = m_tabRect.bottom + Margin;
        const int right = m_tabRect.right;
        m_ok = std::make_unique<CDialogButton>(L"OK", true, &m_font);
        m_cancel = std::make_unique<CDialogButton>(L"Cancel", false, &m_font);
        // OK sits left of Cancel with a 6-pixel gap, and both align with the tab control's right
        // edge.
        m_ok->Create(this, plat::IDOK, RECT{right - 2 * ButtonWidth - 6, top, right - ButtonWidth - 6, top + ButtonHeight});
        m_cancel->Create(this, plat::IDCANCEL, RECT{right - ButtonWidth, top, right, top + ButtonHeight});
    }
    // Clamps the requested start page into range, giving 0 when there are no pages: selectPage 5
    // on a three-page sheet activates page 2.
    SetActivePage(std::clamp(m_active, 0, std::max(GetPageCount() - 1, 0)));
    return true;
}

void CGuiFontPropertySheet::SetActivePage(int index)
{
    m_active = index;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (i != index)
            GetPage(i)->ShowWindow(SW_HIDE);
    }
    // An out-of-range index, such as -1 from a tab control with no selection, only hides every
    // page and moves the tab selection.
    if (index >= 0 && index < GetPageCount() && GetPage(index)->IsCreated()) {
        GetPage(index)->OnSetActive();
        GetPage(index)->ShowWindow(SW_SHOW);
    }
    if (m_tabs.IsCreated())
        m_tabs.SetCurSel(index);
}

int CGuiFontPropertySheet::DoModal()
{
    if (!BuildPropPageArray())
        return -1;
    const RECT rect = CentreOver(m_parent, LayOut(true));
    if (!plat::Wnd::Create(nullptr, 0, rect, 0, m_caption) || !CreateParts(true))
        return -1;
    m_result = plat::IDCANCEL;
    m_running = true;
    // Dialog keys send their id as WM_COMMAND, so they take the same path as the buttons,
    // including the pages' OnApply check on OK.
    InstallDialogKeys(*this, plat::IDOK, [this](UINT id) { SendMessage(WM_COMMAND, id, 0); });
    ShowWindow(SW_SHOW);
    RunModalLoop(m_running, *this, m_parent);
    m_running = false;
    for (CPropertySheetPage* page : m_pages)
        page->DestroyWindow();
    m_ok.reset();
    m_cancel.reset();
    m_tabs.DestroyWindow();
    DestroyWindow();
    return m_result;
}

void CGuiFontPropertySheet::EndDialog(int result)
{
    m_result = result;
    m_running = false;
}

bool CGuiFontPropertySheet::Create(plat::Wnd* parent, DWORD style, const RECT& rect)
{
    if (!BuildPropPageArray())
        return false;
    // The returned size is not used: the caller's rectangle decides, and LayOut only fills
    // m_tabRect and m_pageRect.
    LayOut(false);
    m_parent = parent;
    // Shown once its parts exist, so that its first size message sees them.
    if (!plat::Wnd::Create((style & plat::WS_CHILD) != 0 ? parent : nullptr, 0, rect, style & ~plat::WS_VISIBLE,
                           m_caption) ||
        !CreateParts(false))
        return false;
    ShowWindow(SW_SHOW);
    return true;
}

bool CGuiFontPropertySheet::OnNotify(WPARAM, NMHDR* header, LRESULT* result)
{
    if (header->code != CSheetTabCtrl::TCN_SELCHANGE)
        return false;
    SetActivePage(m_tabs.GetCurSel());
    *result = 0;
    return true;
}

bool CGuiFontPropertySheet::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    // A page whose OnApply returns false keeps the sheet open, and the pages after it are not
    // asked.
    if (id == plat::IDOK)
        for (CPropertySheetPage* page : m_pages)
            if (page->IsCreated() && !page->OnApply())
                return true;
    if (id == plat::IDOK || id == plat::IDCANCEL)
        EndDialog(static_cast<int>(id));
    return true;
}

void CGuiFontPropertySheet::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    if (!m_ok || !m_cancel || !m_tabs.IsCreated())
        return;
    // For a 400×300 client area, the buttons' top is 300-7-23=270, their right edge 393, and the
    // tab control's bottom 263.
    const int buttonsTop = cy - Margin - ButtonHeight;
    const int right = cx - Margin;
    m_ok->MoveWindow(RECT{right - 2 * ButtonWidth - 6, buttonsTop, right - ButtonWidth - 6, buttonsTop + ButtonHeight});
    m_cancel->MoveWindow(RECT{right - ButtonWidth, buttonsTop, right, buttonsTop + ButtonHeight});
    const RECT page = CurrentPageRect();
    const RECT tabs = m_tabRect;
    // The std::max calls keep the rectangles from turning inside out when the window gets very
    // small.
    m_tabRect = RECT{tabs.left, tabs.top, std::max(tabs.left, right), std::max(tabs.top, buttonsTop - Margin)};
    m_tabs.MoveWindow(m_tabRect);
    // The pages keep their distances from the tab control's edges.
    m_pageRect = RECT{page.left, page.top, std::max(page.left, page.right + m_tabRect.right - tabs.right),
                      std::max(page.top, page.bottom + m_tabRect.bottom - tabs.bottom)};
    for (CPropertySheetPage* each : m_pages)
        if (each->IsCreated())
            each->MoveWindow(m_pageRect);
}

void CGuiFontPropertySheet::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
}

LRESULT CGuiFontPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only while running modally; a modeless sheet leaves WM_CLOSE to the base window.
    if (message == WM_CLOSE && m_running) {
        EndDialog(plat::IDCANCEL);
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
