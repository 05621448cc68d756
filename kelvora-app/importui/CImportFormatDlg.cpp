/*
 * Runs the format question for one unrecognised file. The constructor builds the prompt from a
 * string resource and the file name. OnInitDialogWindow lists the import descriptors except those
 * the hint starts with; it creates a filter from each only to read its description, then sorts the
 * list by that description. Selecting a row sets m_chosen and enables OK. OK records the check box
 * and ends the dialog, and GetResult hands both values back after DoModal returns.
 */
#include "kelvora-app/importui/CImportFormatDlg.h"

#include "kelvora-app/importui/SImportFileEntry.h"
#include "exchange/CImportFilter.h"
#include "exchange/CImportManager.h"
#include "core/FormatString.h"
#include "ui/CCheckBox.h"
#include "ui/CDialogListBox.h"
#include "platform/Resources.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT IDS_FORMAT_PROMPT = 374;

} // namespace

CImportFormatDlg::CImportFormatDlg(plat::Wnd* parent, std::wstring hint, const std::wstring& fileName,
                                   bool moreFiles, const CImportManager& manager)
    : CGuiFontDialog(IDD, parent),
      m_manager(manager),
      m_prompt(FormatString(plat::LoadString(IDS_FORMAT_PROMPT).c_str(), fileName.c_str())),
      m_hint(std::move(hint)),
      m_moreFiles(moreFiles)
{
}

bool CImportFormatDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"Specify File Format", SIZE{250, 168},
                {
                    {IdPrompt, Kind::Static, L"", 7, 7, 236, 18, false},
                    {IdFormats, Kind::ListBox, L"", 7, 29, 236, 90, false},
                    {IdApplyToAll, Kind::CheckBox, L"Apply file format to all subsequent unknown files automatically", 7,
                     124, 236, 10, true},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 85, 147, 50, 14, true},
                    {IdSkip, Kind::Button, L"&Skip", 139, 147, 50, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 193, 147, 50, 14, false},
                });
    return true;
}

bool CImportFormatDlg::OnInitDialogWindow()
{
    GetDlgItem(IdPrompt)->SetWindowText(m_prompt);
    m_formats.clear();
    // Without a hint the user picked no format that could be left out, and
    // nothing is offered.
    if (!m_hint.empty()) {
        for (CDllInfo* dll : m_manager.GetDlls()) {
            auto* info = static_cast<CImportDllInfo*>(dll);
            // A descriptor is skipped when the hint begins with its internal name, so the hint's
            // own format is not offered again.
            if (m_hint.starts_with(info->m_internalName))
                continue;
            // The filter exists only to read its description and is destroyed at the end of each
            // iteration. A descriptor whose filter cannot be created is not listed.
            std::unique_ptr<CImportFilter> filter(info->CreateFilter(nullptr));
            if (filter)
                m_formats.push_back(Format{FilterDescription(filter->GetFileFilter()), info});
        }
        // stable_sort keeps the manager's order among equal descriptions.
        std::stable_sort(m_formats.begin(), m_formats.end(),
                         [](const Format& a, const Format& b) { return a.name < b.name; });
    }
    if (auto* list = dynamic_cast<CDialogListBox*>(GetDlgItem(IdFormats)))
        list->SetTexts(GetFormatNames());
    if (!m_moreFiles) {
        // The last file cannot be skipped: OK takes the Skip button's place.
        plat::Wnd* skip = GetDlgItem(IdSkip);
        plat::Wnd* ok = GetDlgItem(plat::IDOK);
        RECT place;
        // Skip's screen rectangle is converted to client coordinates so OK can move exactly into
        // its place. Skip is hidden and also disabled.
        skip->GetWindowRect(&place);
        skip->ShowWindow(SW_HIDE);
        skip->EnableWindow(false);
        POINT topLeft{place.left, place.top};
        ScreenToClient(&topLeft);
        ok->MoveWindow(topLeft.x, topLeft.y, place.Width(), place.Height());
    }
    return true;
}

std::vector<std::wstring> CImportFormatDlg::GetFormatNames() const
{
    std::vector<std::wstring> names;
    for (const Format& format : m_formats)
        names.push_back(format.name);
    return names;
}

void CImportFormatDlg::SelectFormat(int row)
{
    if (auto* list = dynamic_cast<CDialogListBox*>(GetDlgItem(IdFormats)))
        list->SetCurSel(row);
    OnSelectionChanged();
}

void CImportFormatDlg::OnSelectionChanged()
{
    const auto* list = dynamic_cast<CDialogListBox*>(GetDlgItem(IdFormats));
    const int row = list != nullptr ? list->GetCurSel() : -1;
    // No selection, or a row beyond the list, gives no choice and disables OK and the check box.
    m_chosen = row >= 0 && row < static_cast<int>(m_formats.size()) ? m_formats[static_cast<std::size_t>(row)].info
                                                                    : nullptr;
    GetDlgItem(plat::IDOK)->EnableWindow(m_chosen != nullptr);
    // The check box is enabled only when a format is chosen and more files follow.
    GetDlgItem(IdApplyToAll)->EnableWindow(m_chosen != nullptr && m_moreFiles);
}

void CImportFormatDlg::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdFormats:
        if (code == CDialogListBox::LBN_SELCHANGE)
            OnSelectionChanged();
        return;
    case IdSkip:
        // Skip is ignored on the last file even if a command for it arrives.
        if (m_moreFiles)
            EndDialog(ResultSkip);
        return;
    case plat::IDOK:
        // OK without a choice is ignored, so a dialog ended with IDOK always has a non-null
        // m_chosen.
        if (m_chosen == nullptr)
            return;
        if (const auto* check = dynamic_cast<CCheckBox*>(GetDlgItem(IdApplyToAll)))
            m_applyToAll = check->GetCheck() && check->IsWindowEnabled();
        EndDialog(plat::IDOK);
        return;
    // Cancel and all other commands go to the base dialog.
    default: CGuiFontDialog::OnDialogCommand(id, code);
    }
}

CImportDllInfo* CImportFormatDlg::GetResult(bool& applyToAll) const
{
    applyToAll = m_applyToAll;
    return m_chosen;
}
