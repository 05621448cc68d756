/*
 * Builds the "Values" section's lines from the current signal's samples at the cursors, and owns a
 * check box that switches the reference lines at those values. CreateControls makes the check box
 * and loads its state from the profile; Paint draws the lines and places the check box under them;
 * OnCommand stores a click in the profile and asks the view host to redraw every document.
 */
#include "kelvora-app/toolboxes/measure/CValueMeasureSection.h"

#include "kelvora-app/flags/MeasureValuesSwitch.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"

#include <cmath>
#include <cwchar>
#include <iterator>

namespace {

constexpr UINT kTitle = 187;
constexpr UINT kDifference = 178;
constexpr UINT kSlope = 188;
constexpr UINT kSlopeFormat = 189;
constexpr UINT kCheckBoxText = 190;
// Views redraw their flags, cursors and reference lines.
constexpr LPARAM kFlagsChangedHint = 4;

// A sample that cannot be read yields NaN, just like a sample that holds no number, so callers
// need only one test.
double NumericValue(CSignal& signal, std::int64_t index)
{
    double value = std::nan("");
    std::int64_t time = 0;
    if (!signal.GetSampleAt(index, &time, nullptr, &value))
        return std::nan("");
    return value;
}

} // namespace

CValueMeasureSection::CValueMeasureSection() : CMeasureSection(kTitle, L"ValueMeasureSection") {}

std::vector<MeasureLine> CValueMeasureSection::MakeLines(int a) const
{
    std::vector<MeasureLine> lines;
    const bool shown = AddSignalLines(lines, a, [&](bool red) {
        const std::int64_t index = red ? m_state.redIndex : m_state.blueIndex;
        return index != -1 ? (red ? m_state.redText : m_state.blueText) : std::wstring();
    });
    // Lines that are not plain text labels carry the value texts, which may be long; they are cut
    // with an ellipsis.
    for (MeasureLine& line : lines)
        if (line.label != MeasureLine::Label::Text)
            line.fit = MeasureLine::Fit::Ellipsis;
    if (!shown || !HasBothCursors())
        return lines;
    std::wstring difference;
    std::wstring slope;
    if (m_state.redIndex != -1 && m_state.blueIndex != -1) {
        // The values are taken in index order, so the difference is always later minus earlier.
        // Example: red at index 20 holding 5, blue at index 10 holding 2 give first = 2 and second
        // = 5, a difference of 3.
        const bool redFirst = m_state.redIndex <= m_state.blueIndex;
        const double first = NumericValue(*m_state.signal, redFirst ? m_state.redIndex : m_state.blueIndex);
        const double second = NumericValue(*m_state.signal, redFirst ? m_state.blueIndex : m_state.redIndex);
        // A zero distance or an unreadable value makes both the difference and the slope "n/a".
        if (m_state.distance == 0 || std::isnan(first) || std::isnan(second)) {
            difference = slope = NotAvailableText();
        } else {
            wchar_t buffer[64];
            std::swprintf(buffer, std::size(buffer), L"%g", second - first);
            difference = buffer;
            // The slope is per second, because the distance is in nanoseconds: a difference of 3
            // over 1,500,000,000 ns gives 2.
            slope = FormatNumber(kSlopeFormat, (second - first) * 1e9 / double(m_state.distance));
        }
    }
    lines.push_back(MakeTextLine(kDifference, difference, 3 * a + 6, 5));
    lines.push_back(MakeTextLine(kSlope, slope, 4 * a + 6, 5));
    return lines;
}

// Twelve more pixels than the "Samples" section and one more line leave room for the check box row
// at the bottom. Example: a = 16 gives 108, and Paint puts the 18-pixel check box 18 pixels above
// the bottom.
int CValueMeasureSection::GetHeight(int a) const { return 6 * a + 12; }

void CValueMeasureSection::Paint(plat::DC& dc, RECT& rect, int a, const plat::Font& font, const plat::Font& bold)
{
    rect.bottom = rect.top + GetHeight(a);
    PaintLines(dc, rect, MakeLines(a), font, bold);
    // Before CreateControls has succeeded, only the lines are drawn.
    if (!m_checkBox.IsCreated())
        return;
    if (m_state.signal == nullptr) {
        m_checkBox.ShowWindow(SW_HIDE);
        return;
    }
    m_checkBox.MoveWindow(rect.left, rect.bottom - a - 2, rect.right - rect.left, a + 2);
    m_checkBox.ShowWindow(SW_SHOW);
}

void CValueMeasureSection::CreateControls(plat::Wnd* parent, const plat::Font*)
{
    // The check box draws with the shared default font, the one the box hands over.
    if (!m_checkBox.Create(parent, kCheckBoxId, RECT{}, plat::WS_CHILD, plat::LoadString(kCheckBoxText)))
        return;
    // The profile stores the switch as 0 or 1; the current state serves as the default when the
    // profile has no value.
    SetDrawMeasureValues(plat::Profile::GetInt(L"Settings", L"DrawMeasureValues", GetDrawMeasureValues() ? 1 : 0) != 0);
    m_checkBox.SetCheck(GetDrawMeasureValues());
}

void CValueMeasureSection::HideControls()
{
    if (m_checkBox.IsCreated())
        m_checkBox.ShowWindow(SW_HIDE);
}

bool CValueMeasureSection::OnCommand(WPARAM wParam, LPARAM)
{
    // Any other command is left to the caller by returning false.
    if (LOWORD(wParam) != kCheckBoxId || HIWORD(wParam) != CCheckBox::BN_CLICKED)
        return false;
    SetDrawMeasureValues(m_checkBox.GetCheck());
    plat::Profile::WriteInt(L"Settings", L"DrawMeasureValues", GetDrawMeasureValues() ? 1 : 0);
    // Without a view host the new state is still set and stored; only the redraw is skipped.
    if (IViewHost* host = GetViewHost())
        host->UpdateAllDocuments(kFlagsChangedHint);
    return true;
}
