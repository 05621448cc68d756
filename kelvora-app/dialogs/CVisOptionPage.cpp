/*
 * Keeps the page's state in plain int members copied from the presentation settings at
 * construction. ExchangeData moves these values between members and controls in either direction,
 * and UpdateControlStates first reads the controls back so that enabling follows the user's latest
 * clicks. Time formats are indexed eight per time base, and the list shows only the eight of the
 * current base. OnApply reads the controls once more, writes each value into the shared settings
 * and the profile, then runs the callback and the base apply.
 */
#include "kelvora-app/dialogs/CVisOptionPage.h"

#include "kelvora-app/views/SignalHeaderCell.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "core/TimeStamp.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "signals/AutoFormat.h"
#include "signals/CSignalNameShorteningDlg.h"
#include "signals/PresentationSettings.h"
#include "ui/CCheckBox.h"
#include "ui/CComboBox.h"
#include "ui/DialogItems.h"

namespace {

// Profile section under which OnApply writes every value.
constexpr const wchar_t* kSection = L"Settings";
constexpr UINT IDS_TIME_FIELD_LETTERS = 386;
constexpr UINT IDS_HEADER_FIELDS = 417;
constexpr UINT IDS_SHORTEN_TECHNICAL = 530;
constexpr UINT IDS_SHORTEN_SYMBOLIC = 531;
// Eight pictures per time base: two families in four precisions.
constexpr int kFormatsPerBase = 8;

} // namespace

// Copies each setting into a member. The int members hold check states as 0 or 1 and list
// selections as indexes, which is the form ExchangeData moves to and from the controls.
CVisOptionPage::CVisOptionPage(std::function<void()> onApplied) : m_onApplied(std::move(onApplied))
{
    const PresentationSettings& s = GetPresentationSettings();
    const BYTE flags = s.AutoFormatFlags.GetFlags();
    m_primaryKind = s.PrimaryHdrText;
    m_secondaryKind = s.SecondaryHdrText;
    m_symbolRule = s.SymbolShortening;
    m_nameRule = s.NameShortening;
    m_redCursor = s.RedCurSampleBar;
    m_blueCursor = s.BlueCurSampleBar;
    m_lastSample = s.LastSampleBar;
    // LabelBar encodes two controls: 0 means no label column, and n above 0 means the column with
    // label kind n-1. For example, 3 turns the column on with kind 2, the third list entry; 0
    // leaves the kind at 0 through the max below.
    m_labelColumn = s.LabelBar > 0 ? 1 : 0;
    m_curveColorValues = s.CurveColorValues;
    m_compact = s.CompactGraphView;
    m_unit = s.UnitBar;
    m_autoFormat = (flags & AutoFormat::Enabled) != 0 ? 1 : 0;
    m_autoColor = (flags & AutoFormat::VaryColor) != 0 ? 1 : 0;
    m_autoLineStyle = (flags & AutoFormat::VaryLineStyle) != 0 ? 1 : 0;
    m_autoMarker = (flags & AutoFormat::VaryMarkerStyle) != 0 ? 1 : 0;
    // 0 is the absolute and 1 the relative time base; it also picks which of the two format
    // indexes is active.
    m_timeBase = s.RelativeTimeDisplay ? 1 : 0;
    m_labelKind = std::max(s.LabelBar - 1, 0);
    // Both bases' format indexes are kept, so switching the radio buttons brings back the last
    // format chosen for that base.
    m_formatPair[0] = s.TimeFormatPair[0];
    m_formatPair[1] = s.TimeFormatPair[1];
}

// Builds the page from a fixed layout in dialog units. The drop-down lists get their entries here,
// so a stored header kind is simply the index of its entry.
bool CVisOptionPage::LoadTemplate(CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    const UINT none = static_cast<UINT>(-1);
    layout.Load(L"Presentation", SIZE{329, 312},
                {
                    {none, Kind::Static, L"Signal names", 7, 7, 42, 8},
                    {none, Kind::EtchedLine, L"", 52, 11, 275, 1},
                    {none, Kind::Static, L"&Primary label:", 25, 22, 64, 8},
                    {IdPrimary, Kind::DropDownList, L"", 112, 19, 80, 85},
                    {IdPrimaryRule, Kind::Button, L"...", 193, 19, 13, 13},
                    {IdPreview, Kind::Static, L"", 217, 19, 105, 31},
                    {none, Kind::Static, L"&Secondary label:", 25, 39, 64, 8},
                    {IdSecondary, Kind::DropDownList, L"", 112, 37, 80, 81},
                    {IdSecondaryRule, Kind::Button, L"...", 193, 36, 13, 13},
                    {IdCompact, Kind::CheckBox, L"Co&mpact graph view", 112, 58, 121, 10},
                    {none, Kind::Static, L"Signal curves", 7, 78, 43, 8},
                    {none, Kind::EtchedLine, L"", 53, 83, 274, 1},
                    {IdAutoFormat, Kind::CheckBox, L"F&ormat automatically:", 25, 94, 85, 10},
                    {IdAutoColor, Kind::CheckBox, L"Line/fill color", 112, 94, 55, 10},
                    {IdAutoLineStyle, Kind::CheckBox, L"Line style", 112, 108, 46, 10},
                    {IdAutoMarker, Kind::CheckBox, L"Marker style", 112, 122, 55, 10},
                    {none, Kind::Static, L"Time stamps", 7, 142, 40, 8},
                    {none, Kind::EtchedLine, L"", 50, 146, 277, 1},
                    {none, Kind::Static, L"&Timeline:", 25, 157, 45, 8},
                    {IdAbsoluteTime, Kind::RadioButton, L"Absolute time", 112, 157, 59, 10},
                    {IdRelativeTime, Kind::RadioButton, L"Relative measurement time", 217, 157, 105, 10},
                    {none, Kind::Static, L"&Format:", 25, 174, 24, 8},
                    {IdTimeFormat, Kind::DropDownList, L"", 112, 172, 210, 79},
                    {none, Kind::Static, L"Sample bar", 7, 200, 36, 8},
                    {none, Kind::EtchedLine, L"", 46, 204, 281, 1},
                    {none, Kind::Static, L"Columns:", 25, 214, 30, 8},
                    {IdLabelColumn, Kind::CheckBox, L"Signal l&abel:", 112, 214, 60, 10},
                    {IdLabelKind, Kind::DropDownList, L"", 217, 212, 105, 85},
                    {IdRedCursor, Kind::CheckBox, L"&Red cursor", 112, 228, 60, 10},
                    {IdBlueCursor, Kind::CheckBox, L"&Blue cursor", 112, 242, 60, 10},
                    {IdLastSample, Kind::CheckBox, L"&Last sample", 112, 256, 60, 10},
                    {IdUnit, Kind::CheckBox, L"&Unit", 112, 270, 29, 10},
                    {none, Kind::Static, L"Color:", 25, 292, 19, 8},
                    {IdCurveColorValues, Kind::CheckBox, L"Use curve &color to display values ", 112, 290, 122, 10},
                });
    layout.SetListItems(IdPrimary, {L"Symbolic Name", L"Technical Name", L"Comment"});
    // Only the secondary line offers the data source and no text, as kinds 3 and 4.
    layout.SetListItems(IdSecondary, {L"Symbolic Name", L"Technical Name", L"Comment", L"Data Source", L"(none)"});
    layout.SetListItems(IdLabelKind, {L"Symbolic Name", L"Technical Name", L"Comment"});
    return true;
}

// The order matters: the controls must hold the members before the time list is filled for
// m_timeBase, and UpdateControlStates reads the controls back before it enables anything.
void CVisOptionPage::OnInitPage()
{
    // The preview frame only marks where the cell is painted.
    if (plat::Wnd* preview = GetDlgItem(IdPreview))
        preview->ShowWindow(SW_HIDE);
    ExchangeData(false);
    FillTimeFormatList();
    UpdateControlStates();
}

// With save true the controls are read into the members; otherwise the members are written to the
// controls. A control that is absent or of another class is skipped, and its member keeps its
// value.
void CVisOptionPage::ExchangeData(bool save)
{
    const auto check = [this, save](UINT id, int& member) {
        if (auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(id))) {
            if (save)
                member = box->GetCheck() ? 1 : 0;
            else
                box->SetCheck(member != 0);
        }
    };
    const auto index = [this, save](UINT id, int& member) {
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
            if (save)
                member = list->GetCurSel();
            else
                list->SetCurSel(member);
        }
    };
    check(IdAutoFormat, m_autoFormat);
    check(IdAutoColor, m_autoColor);
    check(IdAutoLineStyle, m_autoLineStyle);
    check(IdAutoMarker, m_autoMarker);
    index(IdPrimary, m_primaryKind);
    index(IdSecondary, m_secondaryKind);
    check(IdRedCursor, m_redCursor);
    check(IdBlueCursor, m_blueCursor);
    check(IdLastSample, m_lastSample);
    check(IdLabelColumn, m_labelColumn);
    check(IdCurveColorValues, m_curveColorValues);
    check(IdCompact, m_compact);
    check(IdUnit, m_unit);
    // The radio group: the index of the checked button.
    auto* absolute = dynamic_cast<CCheckBox*>(GetDlgItem(IdAbsoluteTime));
    auto* relative = dynamic_cast<CCheckBox*>(GetDlgItem(IdRelativeTime));
    // When loading, only the button for the stored base is checked. When saving, any state other
    // than relative checked counts as absolute.
    if (absolute != nullptr && relative != nullptr) {
        if (save)
            m_timeBase = relative->GetCheck() ? 1 : 0;
        else
            (m_timeBase == 1 ? relative : absolute)->SetCheck(true);
    }
    index(IdLabelKind, m_labelKind);
}

// Shows the eight formats of the current time base, each as a mask built from its pattern and the
// field letters, and selects the stored one. The selection is the stored index minus the base
// offset: in the relative base, index 11 shows as entry 3.
void CVisOptionPage::FillTimeFormatList()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IdTimeFormat));
    if (list == nullptr)
        return;
    LoadTimeFormatPatterns();
    const std::wstring letters = LoadResourceString(IDS_TIME_FIELD_LETTERS);
    list->ResetContent();
    const int first = kFormatsPerBase * m_timeBase;
    for (int i = first; i < first + kFormatsPerBase; ++i)
        list->AddString(BuildTimeFieldMask(GetTimeStampPattern(i), letters));
    list->SetCurSel(m_formatPair[m_timeBase] - first);
}

void CVisOptionPage::OnTimeFormatChanged()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IdTimeFormat));
    if (list == nullptr || list->GetCurSel() < 0)
        return;
    // List entry i in base b is format index 8*b+i. The low two bits of an index are its
    // precision, and the bits above them its family and base. Example: in the relative base entry
    // 3 gives 11, and an absolute index of 5 becomes (5 & ~3) | (11 & 3) = 7.
    std::int32_t& chosen = m_formatPair[m_timeBase];
    std::int32_t& other = m_formatPair[1 - m_timeBase];
    chosen = list->GetCurSel() + kFormatsPerBase * m_timeBase;
    // The other base keeps its family and takes the new precision.
    other = (other & ~3) | (chosen & 3);
    SetModified();
}

// Reads the controls first, so every enabling decision below follows the current clicks and
// selections rather than the values from construction.
void CVisOptionPage::UpdateControlStates()
{
    ExchangeData(true);
    const auto enable = [this](UINT id, bool on) {
        if (plat::Wnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    // The label kind list is usable only while the label column is shown.
    enable(IdLabelKind, m_labelColumn != 0);
    // Only symbolic and technical names have shortening rules.
    enable(IdPrimaryRule, m_primaryKind >= 0 && m_primaryKind < 2);
    enable(IdSecondaryRule, m_secondaryKind >= 0 && m_secondaryKind < 2);
    const UINT aspects[] = {IdAutoColor, IdAutoLineStyle, IdAutoMarker};
    // The three aspect boxes are usable only while automatic formatting is on.
    EnableDlgItems(this, aspects, 3, m_autoFormat != 0);
}

// The frame is hidden, but its window rectangle still gives the place; it is converted from screen
// to page coordinates. Without the frame the result is an empty rectangle.
RECT CVisOptionPage::GetPreviewRect() const
{
    plat::Wnd* preview = GetDlgItem(IdPreview);
    if (preview == nullptr)
        return RECT{};
    RECT rect;
    preview->GetWindowRect(&rect);
    POINT topLeft{rect.left, rect.top};
    ScreenToClient(&topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
}

void CVisOptionPage::InvalidatePreview()
{
    // Only the preview area is redrawn, with its background erased, so OnPaint draws the cell with
    // the new kinds.
    const RECT rect = GetPreviewRect();
    InvalidateRect(&rect, true);
}

void CVisOptionPage::OnPaint(plat::DC& dc)
{
    // The page paints first so the cell is drawn over it. The two texts are the fields of the
    // header resource string at the selected kind indexes.
    CPropertySheetPage::OnPaint(dc);
    // Both lines with the rule that changes nothing, as the views' painter
    // shows an unselected cell.
    SignalHeaderCell cell;
    cell.Primary = LoadStringField(IDS_HEADER_FIELDS, m_primaryKind);
    cell.Secondary = LoadStringField(IDS_HEADER_FIELDS, m_secondaryKind);
    cell.PrimaryRule = GetPresentationSettings().UnchangedRule;
    cell.SecondaryRule = GetPresentationSettings().UnchangedRule;
    DrawSignalHeaderCell(dc, GetPreviewRect(), cell);
}

void CVisOptionPage::OnPageCommand(UINT id, UINT code)
{
    switch (id) {
    case IdPrimary:
    // A new header kind may gain or lose a shortening rule, so enabling and the preview are
    // refreshed.
    case IdSecondary:
        if (code == CComboBox::CBN_SELCHANGE) {
            UpdateControlStates();
            InvalidatePreview();
            SetModified();
        }
        break;
    case IdTimeFormat:
        if (code == CComboBox::CBN_SELCHANGE)
            OnTimeFormatChanged();
        break;
    case IdLabelKind:
        if (code == CComboBox::CBN_SELCHANGE) {
            UpdateControlStates();
            SetModified();
        }
        break;
    case IdAbsoluteTime:
    // The new base is read back from the buttons before the list is refilled with that base's
    // eight formats.
    case IdRelativeTime:
        if (code == CCheckBox::BN_CLICKED) {
            ExchangeData(true);
            FillTimeFormatList();
            SetModified();
        }
        break;
    case IdPrimaryRule:
    // The rule edited belongs to the kind currently chosen in the matching list. Those members are
    // current because UpdateControlStates runs at init and on every selection change.
    case IdSecondaryRule:
        if (code == CCheckBox::BN_CLICKED)
            EditShorteningRule(id == IdPrimaryRule ? m_primaryKind : m_secondaryKind);
        break;
    case IdAutoFormat:
    case IdAutoColor:
    case IdAutoLineStyle:
    case IdAutoMarker:
    case IdRedCursor:
    case IdBlueCursor:
    case IdLastSample:
    case IdLabelColumn:
    case IdCurveColorValues:
    case IdCompact:
    case IdUnit:
        if (code == CCheckBox::BN_CLICKED) {
            UpdateControlStates();
            SetModified();
        }
        break;
    default:
        break;
    }
}

// Kind 0 edits the symbolic-name rule and kind 1 the technical-name rule, each under its own
// title. Any other kind returns IDCANCEL without a dialog. Only an OK marks the page modified.
int CVisOptionPage::EditShorteningRule(int kind)
{
    if (kind != 0 && kind != 1)
        return plat::IDCANCEL;
    SignalNameShortening& rule = kind == 0 ? m_symbolRule : m_nameRule;
    const int result =
        RunShorteningDialog(LoadResourceString(kind == 0 ? IDS_SHORTEN_SYMBOLIC : IDS_SHORTEN_TECHNICAL), rule);
    if (result == plat::IDOK)
        SetModified();
    return result;
}

int CVisOptionPage::RunShorteningDialog(const std::wstring& title, SignalNameShortening& rule)
{
    // On OK the dialog's four rule fields are copied back into the page's copy of the rule, which
    // OnApply later stores.
    CSignalNameShorteningDlg dialog(this, title, rule);
    const int result = dialog.DoModal();
    if (result == plat::IDOK) {
        const SignalNameShortening& edited = dialog.GetRule();
        rule.Split = edited.Split;
        rule.Char = edited.Char;
        rule.Mode = edited.Mode;
        rule.Ellipsize = edited.Ellipsize;
    }
    return result;
}

// Reads the controls once more, then writes each value both into the shared settings and into the
// profile under kSection.
bool CVisOptionPage::OnApply()
{
    ExchangeData(true);
    PresentationSettings& s = GetPresentationSettings();
    // store keeps the in-memory setting and the profile in step for one integer value.
    const auto store = [](const wchar_t* name, std::int32_t& setting, int value) {
        setting = value;
        plat::Profile::WriteInt(kSection, name, value);
    };
    // A rule goes to the profile as its JSON text, converted from UTF-8.
    const auto storeRule = [](const wchar_t* name, SignalNameShortening& setting, const SignalNameShortening& rule) {
        setting = rule;
        plat::Profile::WriteString(kSection, name, Utf8ToWide(rule.WriteJson()));
    };

    s.RelativeTimeDisplay = m_timeBase == 1;
    // Both format indexes go to the settings, but the profile receives only the index of the
    // active base, as TimeFormat.
    s.TimeFormatPair[0] = m_formatPair[0];
    s.TimeFormatPair[1] = m_formatPair[1];
    store(L"TimeFormat", s.TimeFormat, m_formatPair[m_timeBase]);
    store(L"PrimaryHdrText", s.PrimaryHdrText, m_primaryKind);
    store(L"SecondaryHdrText", s.SecondaryHdrText, m_secondaryKind);
    store(L"CompactGraphView", s.CompactGraphView, m_compact);
    storeRule(L"SymbolShortening", s.SymbolShortening, m_symbolRule);
    storeRule(L"NameShortening", s.NameShortening, m_nameRule);

    // The aspect bits come from the three boxes. With color and marker checked and formatting on,
    // the flags are VaryColor | VaryMarkerStyle | Enabled.
    const int aspects = (m_autoColor != 0 ? AutoFormat::VaryColor : 0) |
                        (m_autoLineStyle != 0 ? AutoFormat::VaryLineStyle : 0) |
                        (m_autoMarker != 0 ? AutoFormat::VaryMarkerStyle : 0);
    // Formatting with nothing to vary is no formatting.
    if (m_autoFormat != 0 && aspects == 0) {
        // The switch-off is pushed back to the controls and the aspect boxes are disabled, so the
        // page shows what is stored.
        m_autoFormat = 0;
        ExchangeData(false);
        UpdateControlStates();
    }
    const int flags = aspects | (m_autoFormat != 0 ? AutoFormat::Enabled : 0);
    s.AutoFormatFlags.SetFlags(static_cast<BYTE>(flags));
    plat::Profile::WriteInt(kSection, L"AutoFormat", flags);

    // The column and kind fold back into one value, the inverse of the constructor: column on with
    // kind 2 stores 3, and column off stores 0.
    store(L"LabelBar", s.LabelBar, m_labelColumn != 0 ? m_labelKind + 1 : 0);
    store(L"RedCurSampleBar", s.RedCurSampleBar, m_redCursor);
    store(L"BlueCurSampleBar", s.BlueCurSampleBar, m_blueCursor);
    store(L"LastSampleBar", s.LastSampleBar, m_lastSample);
    store(L"CurveColorValues", s.CurveColorValues, m_curveColorValues);
    store(L"UnitBar", s.UnitBar, m_unit);

    // The callback runs after every value is in the settings and the profile, and before the base
    // page finishes the apply.
    if (m_onApplied)
        m_onApplied();
    return CPropertySheetPage::OnApply();
}
