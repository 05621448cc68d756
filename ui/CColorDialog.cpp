/*
 * Builds the colour dialog's layout, then on initialisation fills two colour grids sized to the
 * space above the text field: 48 basic colours, and the 16 custom colours from the caller's array.
 * Picking a cell in either grid selects its colour and rewrites the "#RRGGBB" text. Typing a valid
 * text changes the colour without touching the grids. Add to Custom Colors writes the colour into
 * the caller's array in place, cycling through its 16 slots from the first.
 */
#include "ui/CColorDialog.h"

#include "core/ColorOrder.h"
#include "ui/CColorGrid.h"
#include "ui/CLineEdit.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Six rows of eight: greys, then darker to lighter hues.
std::vector<COLORREF> BasicColors()
{
    const BYTE levels[] = {0, 64, 128, 192, 255};
    std::vector<COLORREF> colors;
    for (int i = 0; i < 8; ++i) {
        // Greys run from 0 to 255 in seven steps: i = 1 gives 36, and i = 7 gives 255.
        const auto grey = static_cast<BYTE>(i * 255 / 7);
        colors.push_back(RGB(grey, grey, grey));
    }
    const COLORREF hues[8] = {RGB(255, 0, 0), RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                              RGB(0, 255, 255), RGB(0, 0, 255), RGB(128, 0, 255), RGB(255, 0, 255)};
    // Four rows of the eight hues scaled by 64, 128, 192 and 255, so red at 64 becomes RGB(64, 0,
    // 0); then one row mixed halfway to white, where red gives RGB(255, 127, 127).
    for (BYTE level : {levels[1], levels[2], levels[3], levels[4]}) {
        for (COLORREF hue : hues)
            colors.push_back(RGB(GetRValue(hue) * level / 255, GetGValue(hue) * level / 255, GetBValue(hue) * level / 255));
    }
    for (COLORREF hue : hues)
        colors.push_back(RGB((GetRValue(hue) + 255) / 2, (GetGValue(hue) + 255) / 2, (GetBValue(hue) + 255) / 2));
    return colors;
}

} // namespace

// The top byte of the starting colour is dropped, so only the red, green and blue bytes are kept.
CColorDialog::CColorDialog(plat::Wnd* parent, COLORREF initial, COLORREF* customColors)
    : CGuiFontDialog(IDD, parent), m_color(initial & 0xFFFFFF), m_customColors(customColors)
{
}

CColorDialog::~CColorDialog() = default;

std::wstring CColorDialog::ColorText(COLORREF color)
{
    wchar_t text[16];
    // Red comes first in the text, read from the COLORREF's low byte by GetRValue.
    std::swprintf(text, std::size(text), L"#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

bool CColorDialog::ParseColorText(const std::wstring& text, COLORREF& color)
{
    const wchar_t* digits = text.c_str();
    // Leading spaces and one '#' are skipped. wcstoul stops at the first non-hex character, so
    // "#12zz" gives 0x12. With more than six digits only the last six are kept: "#1234567" gives
    // 0x234567.
    while (std::iswspace(static_cast<wint_t>(*digits)))
        ++digits;
    if (*digits == L'#')
        ++digits;
    if (!std::iswxdigit(static_cast<wint_t>(*digits)))
        return false;
    const unsigned long rgb = std::wcstoul(digits, nullptr, 16) & 0xFFFFFF;
    color = RgbToColorRef(static_cast<DWORD>(rgb));
    return true;
}

bool CColorDialog::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Only the text field, the buttons and the line are in the template; the grids are created in
    // OnInitDialogWindow, in the space above the text field.
    layout.Load(L"Color", SIZE{180, 150},
                {
                    {IdText, Kind::Edit, L"", 7, 108, 70, 14, false},
                    {IdAddCustom, Kind::Button, L"&Add to Custom Colors", 84, 108, 89, 14, false},
                    {static_cast<UINT>(-1), Kind::EtchedLine, L"", 1, 127, 178, 1, false},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 67, 131, 50, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 123, 131, 50, 14, false},
                });
    return true;
}

bool CColorDialog::OnInitDialogWindow()
{
    // The custom colours are copied for the grid; the array itself is written only by Add to
    // Custom Colors.
    const std::vector<COLORREF> custom(m_customColors, m_customColors + 16);
    m_basic = std::make_unique<CColorGrid>(BasicColors(), 8);
    m_custom = std::make_unique<CColorGrid>(custom, 8);
    // The six rows of basic and two rows of custom colours share the space
    // above the text field.
    RECT client;
    GetClientRect(&client);
    RECT text{};
    if (plat::Wnd* edit = GetDlgItem(IdText))
        edit->GetWindowRect(&text);
    POINT textTop{text.left, text.top};
    ScreenToClient(&textTop);
    const int width = client.Width() - 14;
    // Each of the eight rows gets an equal share of the height from 7 down to the text field, less
    // 12 pixels of gaps, and at least 4. A text top of 200 gives 22: basic rows span 7 to 139 and
    // custom rows 143 to 187.
    const int row = std::max((textTop.y - 7 - 12) / 8, 4);
    m_basic->Create(this, IdBasic, RECT{7, 7, 7 + width, 7 + 6 * row});
    m_custom->Create(this, IdCustom, RECT{7, 11 + 6 * row, 7 + width, 11 + 8 * row});
    // Shows the starting colour as text; neither grid has a cell selected.
    Select(m_color);
    return true;
}

void CColorDialog::Select(COLORREF color)
{
    m_color = color & 0xFFFFFF;
    // A text that already reads the colour is left as it is.
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdText)); edit != nullptr && edit->GetEditText() != ColorText(m_color))
        edit->SetText(ColorText(m_color));
}

void CColorDialog::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdBasic:
    case IdCustom: {
        CColorGrid* grid = id == IdBasic ? m_basic.get() : m_custom.get();
        // A selection change is acted on only when a cell is actually selected.
        if (code == CColorGrid::CGN_SELCHANGE && grid->GetCurSel() >= 0)
            Select(grid->GetColor(grid->GetCurSel()));
        return;
    }
    case IdText:
        if (code == CLineEdit::EN_CHANGE) {
            COLORREF parsed = 0;
            // Unparsable text leaves m_color as it was. A valid one sets it directly, not through
            // Select, so the text being typed is not rewritten.
            if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdText)); edit != nullptr &&
                                                                           ParseColorText(edit->GetEditText(), parsed))
                m_color = parsed;
        }
        return;
    case IdAddCustom:
        // m_nextCustom starts at 0 for each dialog, so the first addition replaces slot 0 and the
        // 17th wraps back to it. The grid is then refilled from the array to show the change.
        m_customColors[m_nextCustom] = m_color;
        m_nextCustom = (m_nextCustom + 1) % 16;
        m_custom->SetColors(std::vector<COLORREF>(m_customColors, m_customColors + 16));
        return;
    default:
        CGuiFontDialog::OnDialogCommand(id, code);
    }
}
