/*
 * Edits the shared CFileSplitSettings through a SplitFileForm. On init the settings become a form
 * that ShowForm puts into the controls. OnOK collects the controls with ReadForm and passes the
 * form to ApplySplitFileForm. The dialog closes only when that check passes; otherwise it shows
 * the message and focuses the field the check names. The Split now button follows m_canSplitNow,
 * which is asked again on every idle turn, and the band behind it is filled by OnPaint.
 */
#include "kelvora-app/dialogs/CSplitFileDlg.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageBox.h"
#include "platform/SystemColors.h"
#include "ui/CCheckBox.h"
#include "ui/CDialogListBox.h"
#include "ui/DialogItems.h"
#include "ui/CLineEdit.h"

namespace {

constexpr UINT kNone = static_cast<UINT>(-1);

std::wstring EditText(const plat::Wnd& dialog, UINT id)
{
    auto* edit = dynamic_cast<CLineEdit*>(dialog.GetDlgItem(id));
    // A missing control, or one that is not an edit, reads as an empty string.
    return edit != nullptr ? edit->GetEditText() : std::wstring();
}

void SetEditText(plat::Wnd& dialog, UINT id, const std::wstring& text)
{
    if (auto* edit = dynamic_cast<CLineEdit*>(dialog.GetDlgItem(id)))
        edit->SetText(text);
}

void Enable(plat::Wnd& dialog, std::initializer_list<UINT> ids, bool enable)
{
    for (UINT id : ids)
        if (plat::Wnd* control = dialog.GetDlgItem(id))
            control->EnableWindow(enable);
}

// The per-channel mean of the tooltip and window backgrounds.
COLORREF HintBackground()
{
    const COLORREF info = plat::GetSysColor(COLOR_INFOBK);
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    // Each channel is halved before adding, so the sum never passes 254 and cannot overflow a
    // byte: 255 and 255 give 127 + 127 = 254.
    return RGB(GetRValue(info) / 2 + GetRValue(window) / 2, GetGValue(info) / 2 + GetGValue(window) / 2,
               GetBValue(info) / 2 + GetBValue(window) / 2);
}

} // namespace

CSplitFileDlg::CSplitFileDlg(CFileSplitSettings& settings, plat::Wnd* parent, std::function<bool()> canSplitNow,
                             std::function<void()> splitNow)
    : CGuiFontDialog(IDD, parent),
      m_settings(settings),
      m_canSplitNow(std::move(canSplitNow)),
      m_splitNow(std::move(splitNow))
{
}

bool CSplitFileDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"Split Trace File", SIZE{262, 196},
                {
                    {IdNoSplit, Kind::RadioButton, L"&Do not split", 10, 10, 120, 10, false},
                    {IdBySize, Kind::RadioButton, L"Split by &size:", 10, 26, 86, 10, false},
                    {IdByTime, Kind::RadioButton, L"Split by &time, every", 10, 44, 86, 10, false},
                    {IdFileSize, Kind::Edit, L"", 100, 24, 40, 13, false},
                    {IdSizeUnit, Kind::Static, L"MB", 146, 26, 30, 8, false},
                    {IdTimeValue, Kind::Edit, L"", 100, 42, 40, 13, false},
                    {IdTimeUnit, Kind::ListBox, L"", 146, 42, 60, 32, false},
                    {IdAlign, Kind::CheckBox, L"&Align to", 24, 80, 60, 10, false},
                    {IdAlignDate, Kind::Edit, L"", 100, 78, 60, 13, false},
                    {IdAlignTime, Kind::Edit, L"", 166, 78, 50, 13, false},
                    {IdRingBuffer, Kind::CheckBox, L"&Ring buffer of", 10, 100, 86, 10, false},
                    {IdRingDays, Kind::Edit, L"", 100, 98, 40, 13, false},
                    {kNone, Kind::Static, L"days", 146, 100, 30, 8, false},
                    {IdBand, Kind::Static, L"", 0, 120, 262, 28, false},
                    {IdSplitNow, Kind::Button, L"Split &now", 10, 127, 70, 14, false},
                    {kNone, Kind::Static, L"Continues the running recording in a new file.", 86, 130, 170, 8, false},
                    {kNone, Kind::EtchedLine, L"", 0, 168, 262, 1, false},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 148, 175, 50, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 205, 175, 50, 14, false},
                });
    return true;
}

bool CSplitFileDlg::OnInitDialogWindow()
{
    if (auto* units = dynamic_cast<CDialogListBox*>(GetDlgItem(IdTimeUnit)))
        units->SetTexts({L"minutes", L"hours", L"days"});
    // The band is drawn by the dialog itself.
    if (plat::Wnd* band = GetDlgItem(IdBand))
        band->ShowWindow(SW_HIDE);
    ShowForm(SplitFileForm::From(m_settings));
    // Enabling is derived from the checked buttons, so it has to come after ShowForm.
    UpdateEnabling();
    UpdateSplitNow();
    // Returns true because no control was given focus here.
    return true;
}

void CSplitFileDlg::ShowForm(const SplitFileForm& form)
{
    CheckDlgButton(*this, IdNoSplit, form.mode == CFileSplitSettings::DoNotSplit);
    CheckDlgButton(*this, IdBySize, form.mode == CFileSplitSettings::BySize);
    CheckDlgButton(*this, IdByTime, form.mode == CFileSplitSettings::ByTime);
    SetEditText(*this, IdFileSize, form.fileSize);
    SetEditText(*this, IdTimeValue, form.timeValue);
    if (auto* units = dynamic_cast<CDialogListBox*>(GetDlgItem(IdTimeUnit)))
        units->SetCurSel(form.unit);
    CheckDlgButton(*this, IdAlign, form.align);
    SetEditText(*this, IdAlignDate, form.date);
    SetEditText(*this, IdAlignTime, form.time);
    CheckDlgButton(*this, IdRingBuffer, form.ringBuffer);
    SetEditText(*this, IdRingDays, form.ringDays);
}

SplitFileForm CSplitFileDlg::ReadForm() const
{
    SplitFileForm form;
    // The buttons are tested in order and the first checked one wins. When none is checked the
    // mode is NoChoice, which is left for ApplySplitFileForm to judge.
    form.mode = IsDlgButtonChecked(*this, IdNoSplit)  ? CFileSplitSettings::DoNotSplit
                : IsDlgButtonChecked(*this, IdBySize) ? CFileSplitSettings::BySize
                : IsDlgButtonChecked(*this, IdByTime) ? CFileSplitSettings::ByTime
                                             : CFileSplitSettings::NoChoice;
    form.fileSize = EditText(*this, IdFileSize);
    form.timeValue = EditText(*this, IdTimeValue);
    auto* units = dynamic_cast<CDialogListBox*>(GetDlgItem(IdTimeUnit));
    // -1 stands for no unit when the list control is absent.
    form.unit = units != nullptr ? units->GetCurSel() : -1;
    form.align = IsDlgButtonChecked(*this, IdAlign);
    form.date = EditText(*this, IdAlignDate);
    form.time = EditText(*this, IdAlignTime);
    form.ringBuffer = IsDlgButtonChecked(*this, IdRingBuffer);
    form.ringDays = EditText(*this, IdRingDays);
    return form;
}

void CSplitFileDlg::UpdateEnabling()
{
    // The MB label is enabled with its field so the whole size row greys out together. Align and
    // its date and time follow By time, not the Align check.
    Enable(*this, {IdFileSize, IdSizeUnit}, IsDlgButtonChecked(*this, IdBySize));
    Enable(*this, {IdTimeValue, IdTimeUnit, IdAlign, IdAlignDate, IdAlignTime}, IsDlgButtonChecked(*this, IdByTime));
    Enable(*this, {IdRingDays}, IsDlgButtonChecked(*this, IdRingBuffer));
}

void CSplitFileDlg::UpdateSplitNow()
{
    // A missing callback counts as unable to split.
    Enable(*this, {IdSplitNow}, m_canSplitNow && m_canSplitNow());
}

bool CSplitFileDlg::OnKickIdle()
{
    UpdateSplitNow();
    // Returns false because this check needs no further idle turns.
    return false;
}

void CSplitFileDlg::OnOK()
{
    const SplitFileCheck check = ApplySplitFileForm(ReadForm(), m_settings);
    if (check.ok) {
        EndDialog(plat::IDOK);
        return;
    }
    plat::MessageBox(this, check.message, {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    // focusId names the field that failed; an id with no control leaves focus where it was.
    if (plat::Wnd* field = GetDlgItem(check.focusId))
        field->SetFocus();
}

void CSplitFileDlg::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdNoSplit:
    case IdBySize:
    case IdByTime:
    case IdRingBuffer:
        UpdateEnabling();
        return;
    case IdSplitNow:
        // Disabled at once so a second click cannot split twice; the next idle turn enables it
        // again from m_canSplitNow.
        Enable(*this, {IdSplitNow}, false);
        if (m_splitNow)
            m_splitNow();
        return;
    // OK goes through OnOK so the form is checked first; Cancel and any other id go to the base
    // class.
    case plat::IDOK:
        OnOK();
        return;
    default:
        CGuiFontDialog::OnDialogCommand(id, code);
    }
}

void CSplitFileDlg::OnPaint(plat::DC& dc)
{
    // The base paints first, so the band fill is drawn over its output.
    CGuiFontDialog::OnPaint(dc);
    if (plat::Wnd* band = GetDlgItem(IdBand)) {
        RECT rect;
        band->GetWindowRect(&rect);
        // The hidden static only supplies a rectangle. Its screen corners are converted to client
        // coordinates so the fill covers the area the template gave it, 0,120 to 262,148 in dialog
        // units.
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ScreenToClient(&corners[0]);
        ScreenToClient(&corners[1]);
        dc.FillSolidRect(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, HintBackground());
    }
}
