/*
 * Runs the dialog that edits one SignalNameShortening rule. LoadTemplate builds the layout in
 * code. OnInitDialogWindow fills the controls from the rule and creates a draggable divider where
 * a placeholder static sits. Only after that does it set m_ready, so change notifications raised
 * while the controls are being filled are ignored. From then on, each control change or divider
 * move goes through UpdatePreview, which reads the controls back into m_rule and redraws the
 * example name. OK reads the controls once more before closing, and GetRule then hands out the
 * edited copy.
 */
#include "signals/CSignalNameShorteningDlg.h"

#include "ui/CCheckBox.h"
#include "ui/CComboBox.h"
#include "ui/CLineEdit.h"
#include "ui/DialogItems.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <algorithm>

namespace {

// The example the preview shortens; its "_" become the chosen separator.
constexpr const wchar_t* kExampleName = L"This_is_a_very_long_signal_name";

// Turns the child's screen rectangle into the parent's client coordinates, keeping its width and
// height. The divider placement and the preview widths are all measured in client pixels.
RECT ChildRectInParent(const plat::Wnd& parent, const plat::Wnd& child)
{
    RECT rect;
    child.GetWindowRect(&rect);
    POINT topLeft{rect.left, rect.top};
    parent.ScreenToClient(&topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
}

} // namespace

CSignalNameShorteningDlg::CSignalNameShorteningDlg(plat::Wnd* parent, std::wstring title,
                                                   const SignalNameShortening& rule)
    : CGuiFontDialog(IDD, parent), m_title(std::move(title)), m_rule(rule)
{
}

bool CSignalNameShorteningDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    const UINT none = static_cast<UINT>(-1);
    // Sizes and positions are in dialog template units. The shortened-name static starts 24 units
    // wide because UpdatePreview resizes it to reach the divider. The IdDividerPlace static only
    // marks where the divider goes.
    layout.Load(L"", SIZE{337, 178},
                {
                    {none, Kind::GroupBox, L"Settings", 7, 7, 323, 86},
                    {IdSplit, Kind::CheckBox, L"Cut signal names at sepa&rators", 16, 20, 200, 10},
                    {IdSeparatorLabel, Kind::Static, L"&Separator:", 28, 37, 58, 8},
                    {IdSeparator, Kind::Edit, L"", 88, 35, 20, 12},
                    {IdModeLabel, Kind::Static, L"&Mode:", 28, 55, 58, 8},
                    {IdMode, Kind::DropDownList, L"", 88, 53, 130, 40},
                    {none, Kind::Static, L"Shorten signal names with '...' &automatically:", 16, 74, 204, 8},
                    {IdEllipsize, Kind::DropDownList, L"", 222, 72, 100, 40},
                    {none, Kind::GroupBox, L"Preview", 7, 98, 323, 48},
                    {none, Kind::Static, L"Full name:", 16, 112, 70, 8},
                    {IdFullName, Kind::Static, L"", 88, 112, 236, 8},
                    {none, Kind::Static, L"Shortened name:", 16, 126, 70, 8},
                    {IdShortenedName, Kind::Static, L"", 88, 126, 24, 8},
                    {IdDividerPlace, Kind::Static, L"", 112, 124, 5, 12},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 224, 157, 50, 14},
                    {plat::IDCANCEL, Kind::Button, L"Abbrechen", 280, 157, 50, 14},
                });
    // The item order is the index order: ExchangeData stores and restores the selection index in
    // m_rule.Mode and m_rule.Ellipsize.
    layout.SetListItems(IdMode, {L"keep after last separator", L"keep before first separator"});
    layout.SetListItems(IdEllipsize, {L"at the beginning", L"at the end"});
    return true;
}

bool CSignalNameShorteningDlg::OnInitDialogWindow()
{
    m_ready = false;
    SetWindowText(m_title);
    // The separator edit takes one character, matching the preview, which uses only the first
    // character of m_rule.Char.
    auto* separator = dynamic_cast<CLineEdit*>(GetDlgItem(IdSeparator));
    if (separator != nullptr)
        separator->SetLimitText(1);
    ExchangeData(false);
    plat::Wnd* place = GetDlgItem(IdDividerPlace);
    plat::Wnd* ellipsize = GetDlgItem(IdEllipsize);
    // Without these controls no divider is made and m_ready stays false, so UpdatePreview does
    // nothing while the dialog still opens.
    if (separator == nullptr || place == nullptr || ellipsize == nullptr)
        return true;
    // The divider is created over the placeholder's rectangle, in client coordinates.
    m_divider.Create(plat::WS_CHILD | plat::WS_VISIBLE, ChildRectInParent(*this, *place), this, IdDivider, false, true);
    // The name column starts at the separator edit's left edge. That edge is the divider's minimum
    // before it and the base of the width handed to ShortenSignalName. The distance from the
    // mode-list's right edge to the client's right edge is given as the minimum after it.
    m_nameColumnLeft = ChildRectInParent(*this, *separator).left;
    RECT client;
    GetClientRect(&client);
    m_divider.SetMinBefore(m_nameColumnLeft);
    m_divider.SetMinAfter(client.right - ChildRectInParent(*this, *ellipsize).right);
    m_ready = true;
    UpdatePreview();
    // The focus goes where the dialog puts it by default.
    return true;
}

void CSignalNameShorteningDlg::ExchangeData(bool save)
{
    auto* split = dynamic_cast<CCheckBox*>(GetDlgItem(IdSplit));
    auto* separator = dynamic_cast<CLineEdit*>(GetDlgItem(IdSeparator));
    auto* mode = dynamic_cast<CComboBox*>(GetDlgItem(IdMode));
    auto* ellipsize = dynamic_cast<CComboBox*>(GetDlgItem(IdEllipsize));
    if (split == nullptr || separator == nullptr || mode == nullptr || ellipsize == nullptr)
        return;
    if (save) {
        // The check state is stored as 1 or 0.
        m_rule.Split = split->GetCheck() ? 1 : 0;
        // An empty separator is kept as one blank.
        m_rule.Char = separator->GetEditText().empty() ? std::wstring(L" ") : separator->GetEditText();
        m_rule.Mode = mode->GetCurSel();
        m_rule.Ellipsize = ellipsize->GetCurSel();
    } else {
        split->SetCheck(m_rule.Split != 0);
        separator->SetText(m_rule.Char);
        mode->SetCurSel(m_rule.Mode);
        ellipsize->SetCurSel(m_rule.Ellipsize);
    }
}

void CSignalNameShorteningDlg::UpdatePreview()
{
    if (!m_ready)
        return;
    ExchangeData(true);
    // The separator and mode controls are enabled only while cutting at separators is on.
    const UINT splitControls[] = {IdSeparatorLabel, IdSeparator, IdModeLabel, IdMode};
    EnableDlgItems(this, splitControls, 4, m_rule.Split != 0);

    // With cutting on and separator "." the example becomes "This.is.a.very.long.signal.name";
    // with cutting off the underscores stay.
    std::wstring fullName = kExampleName;
    if (m_rule.Split != 0 && !m_rule.Char.empty())
        std::replace(fullName.begin(), fullName.end(), L'_', m_rule.Char.front());
    if (plat::Wnd* full = GetDlgItem(IdFullName))
        full->SetWindowText(fullName);

    plat::Wnd* shortened = GetDlgItem(IdShortenedName);
    if (shortened == nullptr)
        return;
    const int dividerLeft = m_divider.GetPosition();
    const RECT rect = ChildRectInParent(*this, *shortened);
    // The shortened-name static is stretched or shrunk to end at the divider. Its width never goes
    // below zero: a static at left 150 with the divider at 120 gets width 0.
    shortened->MoveWindow(rect.left, rect.top, std::max(dividerLeft - rect.left, 0), rect.Height());
    // A 1×1 bitmap gives a DC with the dialog font for measuring. The width allowed is the divider
    // position minus the name column's left edge, so a divider at 300 with the column at 140
    // allows 160 pixels.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(GetDialogFont());
    shortened->SetWindowText(ShortenSignalName(fullName, m_rule, &dc, dividerLeft - m_nameColumnLeft));
}

void CSignalNameShorteningDlg::OnDialogCommand(UINT id, UINT code)
{
    if (id == plat::IDOK) {
        ExchangeData(true);
        EndDialog(plat::IDOK);
        return;
    }
    // Only these notifications redraw the preview; every other command, Cancel included, goes to
    // the base dialog.
    const bool changed = (id == IdSplit && code == CCheckBox::BN_CLICKED) ||
                         (id == IdSeparator && code == CLineEdit::EN_CHANGE) ||
                         ((id == IdMode || id == IdEllipsize) && code == CComboBox::CBN_SELCHANGE);
    if (changed)
        UpdatePreview();
    else
        CGuiFontDialog::OnDialogCommand(id, code);
}

bool CSignalNameShorteningDlg::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // Only the divider's position-changed notification is handled here. It redraws the preview and
    // reports 0; all other notifications go to the base window.
    if (id != IdDivider || header->code != CDivider::kPositionChanged)
        return plat::Wnd::OnNotify(id, header, result);
    UpdatePreview();
    *result = 0;
    return true;
}
