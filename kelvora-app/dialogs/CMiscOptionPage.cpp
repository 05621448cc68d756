/*
 * Keeps a working copy of three user-interface settings, taken from GetUiSettings when the page is
 * built. OnInitPage shows them as radio buttons and a check box. On Apply the page reads the
 * controls back, stores the values in the shared settings and in the profile's "Settings" section,
 * and then runs the callback. A click on any of the five live controls marks the page modified.
 * The language controls are in the template but are hidden on every init.
 */
#include "kelvora-app/dialogs/CMiscOptionPage.h"

#include "kelvora-app/views/UiSettings.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "ui/CCheckBox.h"

namespace {

constexpr UINT IDS_RESTART = 216;
constexpr const wchar_t* kSection = L"Settings";

} // namespace

CMiscOptionPage::CMiscOptionPage(std::function<void()> onApplied)
    : m_onApplied(std::move(onApplied)),
      m_largeIcons(GetUiSettings().largeIcons),
      m_rightClickBehaviour(GetUiSettings().rightClickBehaviour),
      m_shade(GetUiSettings().shadeBetweenCursors)
{
}

bool CMiscOptionPage::LoadTemplate(CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Static labels and etched lines get -1 as their id because they are never looked up.
    const UINT none = static_cast<UINT>(-1);
    layout.Load(L"User Interface", SIZE{329, 243},
                {
                    {none, Kind::Static, L"Toolbars", 7, 7, 50, 8, false},
                    {none, Kind::EtchedLine, L"", 60, 11, 262, 1, false},
                    {IdSmallIcons, Kind::RadioButton, L"&Small icons", 14, 20, 150, 10, false},
                    {IdLargeIcons, Kind::RadioButton, L"&Large icons", 14, 33, 150, 10, false},
                    {none, Kind::Static, L"Cursors in graph view", 7, 52, 80, 8, false},
                    {none, Kind::EtchedLine, L"", 90, 56, 232, 1, false},
                    {IdRightClickSetsCursor, Kind::RadioButton,
                     L"Right click sets blue cursor,\nCtrl + right click shows context &menu", 14, 65, 300, 18, false},
                    {IdRightClickShowsMenu, Kind::RadioButton,
                     L"Shift + right click sets &blue cursor,\nright click shows context menu", 14, 86, 300, 18, false},
                    {IdShade, Kind::CheckBox, L"Shade &region between cursors", 14, 109, 300, 10, false},
                    {IdLanguageLabel, Kind::Static, L"Language", 7, 128, 50, 8, false},
                    {IdGerman, Kind::RadioButton, L"&German", 40, 145, 100, 10, false},
                    {IdEnglish, Kind::RadioButton, L"&English", 40, 165, 100, 10, false},
                    {IdGermanFlag, Kind::Static, L"", 14, 142, 20, 14, false},
                    {IdEnglishFlag, Kind::Static, L"", 14, 162, 20, 14, false},
                });
    return true;
}

void CMiscOptionPage::OnInitPage()
{
    const auto check = [this](UINT id, bool checked) {
        if (auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(id)))
            box->SetCheck(checked);
    };
    // Only the button for the current choice is checked; its partner keeps the template's state.
    // Any nonzero value counts as on, so a stored largeIcons of 2 checks Large icons.
    check(m_largeIcons != 0 ? IdLargeIcons : IdSmallIcons, true);
    check(m_rightClickBehaviour != 0 ? IdRightClickShowsMenu : IdRightClickSetsCursor, true);
    check(IdShade, m_shade != 0);
    // Because these controls are hidden, the user can never change them, and OnPageCommand has no
    // case for their ids.
    for (UINT id : {IdLanguageLabel, IdGermanFlag, IdEnglishFlag, IdGerman, IdEnglish})
        if (plat::Wnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
}

void CMiscOptionPage::OnPageCommand(UINT id, UINT)
{
    switch (id) {
    case IdSmallIcons:
    case IdLargeIcons:
    case IdRightClickSetsCursor:
    case IdRightClickShowsMenu:
    case IdShade:
        SetModified();
        break;
    default:
        break;
    }
}

void CMiscOptionPage::ReadControls()
{
    const auto checked = [this](UINT id) {
        auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(id));
        return box != nullptr && box->GetCheck();
    };
    // Before the page window exists the controls cannot be read. In that case the values from
    // construction are kept, and OnApply writes them back unchanged.
    if (!IsCreated())
        return;
    // Values are always stored as 0 or 1, so a setting of 2 read at construction becomes 1 after
    // one apply.
    m_largeIcons = checked(IdLargeIcons) ? 1 : 0;
    m_rightClickBehaviour = checked(IdRightClickShowsMenu) ? 1 : 0;
    m_shade = checked(IdShade) ? 1 : 0;
}

bool CMiscOptionPage::OnApply()
{
    ReadControls();
    UiSettings& settings = GetUiSettings();
    // The icon size takes effect when the tool bars are made, at the next start.
    if (m_largeIcons != settings.largeIcons)
        plat::MessageBox(this, plat::LoadString(IDS_RESTART), {}, plat::MB_OK | plat::MB_ICONINFORMATION);
    // The comparison above must run before this assignment; if the two were swapped, the restart
    // message could never appear.
    settings.largeIcons = m_largeIcons;
    settings.rightClickBehaviour = m_rightClickBehaviour;
    settings.shadeBetweenCursors = m_shade;
    plat::Profile::WriteInt(kSection, L"LargeIcons", m_largeIcons);
    plat::Profile::WriteInt(kSection, L"RightClickBehaviour", m_rightClickBehaviour);
    plat::Profile::WriteInt(kSection, L"ShadeBetweenCursors", m_shade);
    // The callback runs after the shared settings and the profile are written, so anything it
    // triggers already sees the new values.
    if (m_onApplied)
        m_onApplied();
    return CPropertySheetPage::OnApply();
}
