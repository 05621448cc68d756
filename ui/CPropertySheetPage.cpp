/*
 * Builds a page in steps. EnsureTemplate fills the layout through the derived LoadTemplate, and
 * PrepareLayout makes its font. CreatePage then makes the child window, creates its controls and
 * calls OnInitPage.
 */
#include "ui/CPropertySheetPage.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"

CPropertySheetPage::CPropertySheetPage() = default;

CPropertySheetPage::~CPropertySheetPage() = default;

bool CPropertySheetPage::EnsureTemplate()
{
    // A layout already filled is kept, so LoadTemplate runs only while it is empty.
    return !m_template.IsEmpty() || LoadTemplate(m_template);
}

void CPropertySheetPage::PrepareLayout()
{
    m_layout.Prepare(m_template);
}

bool CPropertySheetPage::CreatePage(plat::Wnd& sheet, const RECT& rect)
{
    if (!Create(&sheet, 0, rect, plat::WS_CHILD, m_template.GetCaption()))
        return false;
    m_layout.CreateControls(*this, m_template);
    OnInitPage();
    return true;
}

void CPropertySheetPage::OnInitPage() {}

bool CPropertySheetPage::OnApply()
{
    SetModified(false);
    return true;
}

void CPropertySheetPage::OnSetActive() {}

void CPropertySheetPage::OnPageCommand(UINT, UINT) {}

bool CPropertySheetPage::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word of wParam is the control id and the high word the notification code.
    OnPageCommand(LOWORD(wParam), HIWORD(wParam));
    return true;
}

void CPropertySheetPage::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    m_layout.PaintDecorations(dc, m_template);
}
