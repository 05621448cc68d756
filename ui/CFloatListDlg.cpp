/*
 * Runs the float-list dialog over a working copy of the item. Entries, edit text, selection and
 * button enables live in members that the On* handlers change; after each command SyncControls
 * pushes them into the controls. OnInitDialogWindow fills this state before the first sync.
 * Closing the dialog writes the entries' values into the working copy, which the caller reads
 * afterwards.
 */
#include "ui/CFloatListDlg.h"

#include "ui/CDialogButton.h"
#include "ui/CDialogListBox.h"
#include "ui/CLineEdit.h"
#include "ui/PropertyText.h"

// The working copy starts nameless; only the title keeps the item's name.
CFloatListDlg::CFloatListDlg(const CFloatListProperty& item, plat::Wnd* parent)
    : CGuiFontDialog(IDD, parent), m_working(L"", L"", false), m_title(item.GetName())
{
    // An item whose selection disagreed starts the dialog empty.
    m_working.ApplyValueFrom(item);
}

bool CFloatListDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // The etched line takes id -1 because no command refers to it.
    layout.Load(L"", SIZE{219, 134},
                {
                    {IdEdit, Kind::Edit, L"", 7, 7, 148, 14, false},
                    {IdAdd, Kind::Button, L"&Add", 162, 7, 50, 14, true},
                    {IdList, Kind::ListBox, L"", 7, 26, 148, 78, false},
                    {IdRemove, Kind::Button, L"&Remove", 162, 26, 50, 14, true},
                    {static_cast<UINT>(-1), Kind::EtchedLine, L"", 1, 111, 218, 1, false},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 106, 116, 50, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 162, 116, 50, 14, false},
                });
    return true;
}

void CFloatListDlg::OnInitDialog()
{
    m_entries.clear();
    // Texts come from %g, so 0.1 + 0.2 shows as 0.3 while its entry still holds
    // 0.30000000000000004.
    for (double value : m_working.GetValues())
        m_entries.push_back({FormatPropertyDouble(L"%g", value), value});
    // Nothing is selected and both buttons stay disabled until the user types or selects.
    m_selection = -1;
    m_addEnabled = false;
    m_removeEnabled = false;
}

std::vector<std::wstring> CFloatListDlg::GetListTexts() const
{
    std::vector<std::wstring> texts;
    for (const Entry& entry : m_entries)
        texts.push_back(entry.text);
    return texts;
}

void CFloatListDlg::OnEditChanged(const std::wstring& text)
{
    m_editText = text;
    // Any non-empty text enables Add.
    m_addEnabled = !m_editText.empty();
}

void CFloatListDlg::OnAdd()
{
    if (m_editText.empty())
        return;
    const double value = ParsePropertyDouble(m_editText);
    std::size_t position = 0;
    // Skips entries whose shown text parses to no more than the value, so an equal value goes
    // after them; e.g. adding 2 to 1, 3 gives position 1.
    while (position < m_entries.size() && !(ParsePropertyDouble(m_entries[position].text) > value))
        ++position;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(position),
                     Entry{FormatPropertyDouble(L"%g", value), value});
    // Keeps the same entry selected: with 3 selected at index 1, inserting at 1 moves the
    // selection to 2.
    if (m_selection >= static_cast<int>(position))
        ++m_selection;
}

void CFloatListDlg::OnSelChange(int selection)
{
    // The list's -1 for no selection, or any index past the entries, becomes -1.
    m_selection = selection >= 0 && selection < static_cast<int>(m_entries.size()) ? selection : -1;
    m_removeEnabled = m_selection != -1;
    if (m_selection != -1) {
        // Selecting copies the entry's text into the edit field and enables Add for it.
        m_editText = m_entries[static_cast<std::size_t>(m_selection)].text;
        m_addEnabled = !m_editText.empty();
    }
}

void CFloatListDlg::OnRemove()
{
    if (m_selection == -1)
        return;
    m_entries.erase(m_entries.begin() + m_selection);
    // The list loses its selection, so Remove stays disabled until the next pick.
    m_selection = -1;
    m_removeEnabled = false;
}

void CFloatListDlg::OnDestroyDialog()
{
    // The exact values, not the rounded texts, go back into the item.
    std::vector<double> values;
    for (const Entry& entry : m_entries)
        values.push_back(entry.value);
    // Runs on every close, OK or Cancel; the caller decides whether to use the working copy.
    m_working.SetValues(std::move(values));
}

void CFloatListDlg::SyncControls()
{
    // The list texts are rebuilt in full on each sync, then the selection is set again.
    if (auto* list = dynamic_cast<CDialogListBox*>(GetDlgItem(IdList))) {
        list->SetTexts(GetListTexts());
        list->SetCurSel(m_selection);
    }
    // The field is written only when its text differs, so syncing after EN_CHANGE does not
    // overwrite what the user is typing.
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdEdit)); edit != nullptr && edit->GetEditText() != m_editText)
        edit->SetText(m_editText);
    if (plat::Wnd* add = GetDlgItem(IdAdd))
        add->EnableWindow(m_addEnabled);
    if (plat::Wnd* remove = GetDlgItem(IdRemove))
        remove->EnableWindow(m_removeEnabled);
}

bool CFloatListDlg::OnInitDialogWindow()
{
    // State first, then controls, since SyncControls only copies state into them.
    OnInitDialog();
    SetWindowText(m_title);
    SyncControls();
    return true;
}

void CFloatListDlg::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdEdit:
        if (code == CLineEdit::EN_CHANGE) {
            if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdEdit)))
                OnEditChanged(edit->GetEditText());
            SyncControls();
        }
        return;
    case IdAdd:
        OnAdd();
        SyncControls();
        // The edit text stays, selected and focused, so the next typing replaces it.
        if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdEdit))) {
            edit->SelectAll();
            edit->SetFocus();
        }
        return;
    case IdList:
        if (code == CDialogListBox::LBN_SELCHANGE) {
            if (auto* list = dynamic_cast<CDialogListBox*>(GetDlgItem(IdList)))
                OnSelChange(list->GetCurSel());
            SyncControls();
        }
        return;
    case IdRemove:
        OnRemove();
        SyncControls();
        return;
    default:
        // OK, Cancel and any other id go to the base dialog.
        CGuiFontDialog::OnDialogCommand(id, code);
    }
}

void CFloatListDlg::OnDialogDestroyed()
{
    OnDestroyDialog();
}
