/*
 * Runs the modal MDF4 import dialog. While the file is scanned, a progress bar shows, and idle
 * turns drive the signal page's scan. Then the bar hides and a property sheet appears with the
 * signal page, an optional bus-logging page, and bus signal pages that are added or removed by bus
 * key. The summary line adds up present and newly selected signals over all namespace pages. OK
 * commits and Cancel reverts every namespace page before the dialog ends; F3 goes to the active
 * page.
 */
#include "kelvora-app/importui/COptionDlg.h"

#include "exchange/CNamespaceNode.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "core/FormatString.h"
#include "ui/CProgressCtrl.h"
#include "platform/KeyPreview.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"

namespace {

// The function-key codes are consecutive, so this is the F3 key code.
constexpr UINT kKeyF3 = VK_F1 + 2;
// Where the sheet sits, in dialog units: above the buttons.
constexpr RECT kSheetUnits{0, 0, 309, 314};

} // namespace

COptionDlg::COptionDlg(CMdfImportFilter& filter, DM::SourceRef* target, plat::Wnd* parent, bool withBusLogging)
    : CResizableDialog(IDD, parent), m_filter(filter), m_settings(filter.GetBusLogging().GetSettings()),
      m_target(target), m_withBusLogging(withBusLogging), m_signalPage(this, this, filter.GetImport(), target),
      m_busLoggingPage(*this, m_settings, filter)
{
}

COptionDlg::~COptionDlg() = default;

bool COptionDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"Signal Selection for MDF4 Import", SIZE{309, 340},
                {
                    {IdProgressLabel, Kind::Static, L"Reading file...", 7, 7, 295, 8, false},
                    {IdProgress, Kind::ProgressBar, L"", 7, 18, 295, 8, false},
                    {IdSummary, Kind::Static, L"...", 7, 322, 186, 8, false},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 198, 319, 50, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 252, 319, 50, 14, false},
                });
    return true;
}

bool COptionDlg::OnInitDialogWindow()
{
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetRange(0, 100);
    for (UINT id : {IdProgressLabel, IdProgress})
        GetResizer().SetControlFlags(*GetDlgItem(id), CResizer::kStretchX | CResizer::kFixedY);
    GetResizer().SetControlFlags(*GetDlgItem(IdSummary), CResizer::kStretchX | CResizer::kMoveY);
    for (UINT id : {plat::IDOK, plat::IDCANCEL})
        GetResizer().SetControlFlags(*GetDlgItem(static_cast<UINT>(id)), CResizer::kMoveX | CResizer::kMoveY);

    m_sheet.AddPage(&m_signalPage);
    if (m_withBusLogging)
        m_sheet.AddPage(&m_busLoggingPage);
    // The sheet is a child window placed at kSheetUnits, converted to pixels, and it stretches
    // with the dialog.
    if (m_sheet.Create(this, plat::WS_CHILD, DialogUnitsToPixels(kSheetUnits))) {
        // Hidden until the file has been read.
        m_sheet.ShowWindow(SW_HIDE);
        GetResizer().SetControlFlags(m_sheet, CResizer::kStretchX | CResizer::kStretchY);
    }
    // Clears the "..." placeholder from the template until the first UpdateSelectionSummary.
    GetDlgItem(IdSummary)->SetWindowText(L"");
    // The preview consumes only F3 key-down messages. Every other key returns false and goes on as
    // usual.
    plat::SetKeyPreview(*this, [this](UINT message, WPARAM key) {
        if (message != WM_KEYDOWN || key != kKeyF3)
            return false;
        OnFindKey(plat::IsKeyDown(VK_SHIFT));
        return true;
    });
    return true;
}

bool COptionDlg::ArePagesShown() const
{
    return m_sheet.IsCreated() && m_sheet.IsWindowVisible();
}

bool COptionDlg::OnKickIdle()
{
    // Idle work ends once the sheet is visible, or before the signal page's window exists.
    if (ArePagesShown() || !m_signalPage.IsCreated())
        return false;
    return m_signalPage.OnKickIdle();
}

void COptionDlg::SetProgress(int percent)
{
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetPos(percent);
}

void COptionDlg::ShowPages()
{
    for (UINT id : {IdProgressLabel, IdProgress})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    m_sheet.ShowWindow(SW_SHOWNA);
}

// Example: 3 present and 2 new gives total 5, the plural text, and the new count of 2 appended.
// With 0 present and 2 new, new equals the total and nothing is appended.
std::wstring COptionDlg::FormatSelectionSummary(int present, int newlySelected)
{
    const int total = present + newlySelected;
    std::wstring text = FormatString(plat::LoadString(total == 1 ? IDS_ONE_SELECTED : IDS_MORE_SELECTED).c_str(), total);
    if (newlySelected != 0 && newlySelected != total)
        text += FormatString(plat::LoadString(IDS_NEW_SELECTED).c_str(), newlySelected);
    return text;
}

void COptionDlg::UpdateSelectionSummary()
{
    int present = 0;
    int newlySelected = 0;
    for (int i = 0; i < m_sheet.GetPageCount(); ++i) {
        const auto* page = dynamic_cast<const CNamespacePage*>(m_sheet.GetPage(i));
        const CNamespaceNode* root = page != nullptr ? page->GetRoot() : nullptr;
        if (root == nullptr)
            continue;
        present += root->GetPresentCount();
        newlySelected += root->CountNewSelected();
    }
    m_summary = FormatSelectionSummary(present, newlySelected);
    if (plat::Wnd* summary = GetDlgItem(IdSummary)) {
        summary->SetWindowText(m_summary);
        summary->Invalidate();
    }
}

void COptionDlg::AddBusSignalPage(const std::wstring& busKey)
{
    // The page is owned by m_busPages; the sheet only holds its pointer.
    auto page = std::make_unique<CBusSignalPage>(this, m_settings, m_target, busKey, m_filter.GetXmlRpcClient());
    m_sheet.AddPage(page.get());
    page->LoadTree(CBusSignalPage::Restore);
    m_busPages.push_back(std::move(page));
    if (CSheetTabCtrl* tabs = m_sheet.GetTabControl())
        tabs->SetItemText(tabs->GetItemCount() - 1, busKey);
    UpdateSelectionSummary();
}

void COptionDlg::RemoveBusSignalPage(const std::wstring& busKey)
{
    CSheetTabCtrl* tabs = m_sheet.GetTabControl();
    // Only tabs from FirstBusSignalPage on are compared, so fixed pages are never removed, and
    // only the first tab with a matching key goes.
    for (int i = FirstBusSignalPage; tabs != nullptr && i < m_sheet.GetPageCount(); ++i) {
        if (tabs->GetItemText(i, TabTextBuffer) == busKey) {
            DeleteBusSignalPage(i);
            break;
        }
    }
    UpdateSelectionSummary();
}

void COptionDlg::RemoveAllBusSignalPages()
{
    // Removing from the end keeps the remaining indices valid.
    for (int i = m_sheet.GetPageCount() - 1; i >= FirstBusSignalPage; --i)
        DeleteBusSignalPage(i);
}

void COptionDlg::DeleteBusSignalPage(int index)
{
    // The page is removed from the sheet before its owner erases and destroys it, so the sheet
    // never holds a destroyed page.
    CPropertySheetPage* page = m_sheet.GetPage(index);
    if (auto* namespacePage = dynamic_cast<CNamespacePage*>(page))
        namespacePage->StopFilter();
    m_sheet.RemovePage(index);
    std::erase_if(m_busPages, [page](const auto& owned) { return owned.get() == page; });
}

void COptionDlg::RefreshBusSignalPages()
{
    // Backwards, as in RemoveAllBusSignalPages. Only pages that cast to CBusSignalPage are
    // reloaded.
    for (int i = m_sheet.GetPageCount() - 1; i >= FirstBusSignalPage; --i) {
        if (auto* page = dynamic_cast<CBusSignalPage*>(m_sheet.GetPage(i)))
            page->LoadTree(CBusSignalPage::Reload);
    }
    UpdateSelectionSummary();
}

void COptionDlg::OnFindKey(bool shift)
{
    const int active = m_sheet.GetActiveIndex();
    if (active < 0 || active >= m_sheet.GetPageCount())
        return;
    if (auto* page = dynamic_cast<CNamespacePage*>(m_sheet.GetPage(active)))
        page->OnFindKey(shift);
}

void COptionDlg::OnDialogCommand(UINT id, UINT code)
{
    // OK commits and Cancel reverts each namespace page. The bus-logging page acts only on OK.
    if (id == plat::IDOK || id == plat::IDCANCEL) {
        for (int i = 0; i < m_sheet.GetPageCount(); ++i) {
            if (auto* page = dynamic_cast<CNamespacePage*>(m_sheet.GetPage(i))) {
                if (id == plat::IDOK)
                    page->OnOK();
                else
                    page->OnCancel();
            } else if (id == plat::IDOK && m_sheet.GetPage(i) == &m_busLoggingPage) {
                m_busLoggingPage.OnOK();
            }
        }
        EndDialog(static_cast<int>(id));
        return;
    }
    CResizableDialog::OnDialogCommand(id, code);
}

void COptionDlg::OnDialogDestroyed()
{
    // Bus pages are removed while the sheet still exists, so their workers stop and the pages are
    // destroyed first.
    RemoveAllBusSignalPages();
    CResizableDialog::OnDialogDestroyed();
}

LRESULT COptionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing from the frame is Cancel: the pages revert.
    if (message == WM_CLOSE) {
        OnDialogCommand(plat::IDCANCEL, 0);
        return 0;
    }
    return CResizableDialog::WindowProc(message, wParam, lParam);
}

// Returns DoModal's result, which is the IDOK or IDCANCEL passed to EndDialog.
int RunMdf4OptionDialog(CMdfImportFilter& filter, DM::SourceRef* target)
{
    COptionDlg dialog(filter, target, CGuiFontDialog::GetRunningDialog());
    return dialog.DoModal();
}
