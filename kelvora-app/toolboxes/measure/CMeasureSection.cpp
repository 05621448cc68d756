/*
 * Base of the Measure tool box sections, plus helpers the sections share for making lines. Update
 * reads the flags found by the names "R" and "B", and the current signal while it is shown, from a
 * document into MeasureState. Derived sections turn that state into MeasureLine lists with
 * AddSignalLines and AddCursorLines and draw them with PaintLines. The title and the collapsed
 * state are read from the profile on first use, and the collapsed state is written back on
 * destruction only if it was read.
 */
#include "kelvora-app/toolboxes/measure/CMeasureSection.h"

#include "core/TextHelpers.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/DCTextExtent.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr UINT kNotAvailable = 177;
constexpr UINT kSignalLabel = 184;
// A stamp's flag bit that is no part of its time.
constexpr std::int64_t kStampFlagBit = std::int64_t(1) << 62;
constexpr COLORREF kRedCursorColour = 0x0000FF;
constexpr COLORREF kBlueCursorColour = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kColumnGap = 15;

const wchar_t* CursorLabel(MeasureLine::Label label)
{
    // Any label other than Red gives the blue text; the blanks pad the coloured box around the
    // letter.
    return label == MeasureLine::Label::Red ? L" R " : L" B ";
}

} // namespace

std::wstring NotAvailableText()
{
    return plat::LoadString(kNotAvailable);
}

std::wstring FormatNumber(UINT formatId, double value)
{
    wchar_t buffer[128];
    const std::wstring format = plat::LoadString(formatId);
    // swprintf returns a negative count when the text would not fit the 128 units or cannot be
    // encoded, and the result is then an empty string rather than a cut-off one.
    const int written = std::swprintf(buffer, std::size(buffer), format.c_str(), value);
    return written < 0 ? std::wstring() : std::wstring(buffer);
}

std::wstring GroupedNumber(std::int64_t value)
{
    std::wstring text = std::to_wstring(value);
    GroupDigits(text);
    return text;
}

MeasureLine MakeTextLine(UINT labelId, std::wstring value, int top, int indent)
{
    MeasureLine line;
    line.text = plat::LoadString(labelId);
    line.value = std::move(value);
    line.top = top;
    line.indent = indent;
    return line;
}

MeasureLine MakeSignalNameLine(const CSignal& signal)
{
    // The name is made here with no width limit; because of Fit::SignalName, PaintLines makes it
    // again for the room the value gets.
    MeasureLine line = MakeTextLine(kSignalLabel, GetShortSignalHeaderText(signal, true, nullptr, 0), 0, 0);
    line.fit = MeasureLine::Fit::SignalName;
    return line;
}

CMeasureSection::CMeasureSection(UINT titleId, std::wstring settingsKey)
    : m_titleId(titleId), m_settingsKey(std::move(settingsKey))
{
    // Starts from a cleared state: no document, no cursors and indices of -1.
    Update(nullptr);
}

CMeasureSection::~CMeasureSection()
{
    // A section whose state was never read leaves the profile entry as it is instead of writing
    // the default.
    if (m_loaded)
        plat::Profile::WriteInt(L"Settings", m_settingsKey, m_collapsed ? 1 : 0);
}

void CMeasureSection::Load()
{
    if (m_loaded)
        return;
    m_title = plat::LoadString(m_titleId);
    // The current value, false at first, is the fallback when the profile has no entry.
    m_collapsed = plat::Profile::GetInt(L"Settings", m_settingsKey, m_collapsed ? 1 : 0) != 0;
    m_loaded = true;
}

std::wstring CMeasureSection::GetTitle()
{
    Load();
    return m_title;
}

bool CMeasureSection::IsCollapsed()
{
    Load();
    return m_collapsed;
}

void CMeasureSection::Collapse()
{
    // Load runs first, here and in Expand, so that a later first read cannot overwrite the state
    // set here with the profile's.
    Load();
    m_collapsed = true;
}

void CMeasureSection::Expand()
{
    Load();
    m_collapsed = false;
}

void CMeasureSection::Paint(plat::DC&, RECT& rect, int lineHeight, const plat::Font&, const plat::Font&)
{
    // The base draws nothing; it only sets the bottom, so the tool box's frame and content height
    // agree with GetHeight.
    rect.bottom = rect.top + GetHeight(lineHeight);
}

void CMeasureSection::CreateControls(plat::Wnd*, const plat::Font*) {}

void CMeasureSection::HideControls() {}

bool CMeasureSection::OnCommand(WPARAM, LPARAM)
{
    return false;
}

std::vector<MeasureLine> CMeasureSection::MakeLines(int) const
{
    return {};
}

void CMeasureSection::Update(CKelvoraDoc* document)
{
    // The state is reset as a whole, so nothing of an earlier document survives a change of
    // document or a null document.
    m_state = MeasureState{};
    m_state.document = document;
    if (document == nullptr)
        return;
    CFlagList& flags = document->GetFlagList();
    m_state.red = flags.FindFlag(L"R");
    m_state.blue = flags.FindFlag(L"B");
    m_state.signal = document->GetCurrentSignal();
    // A hidden current signal is treated as none: there are no sample lookups and no signal lines.
    if (m_state.signal != nullptr && !m_state.signal->IsShown())
        m_state.signal = nullptr;
    // With no cursor or no signal, the index stays -1, the text stays empty and exact stays false.
    // Otherwise the found stamp, with bit 62 cleared, is compared with the cursor's time: a cursor
    // at 1000 and a sample stamped 1000 with that bit set is still exact. An empty text becomes
    // the n/a string.
    auto find = [this](const CFlag* cursor, std::int64_t& index, std::wstring& text, bool& exact) {
        if (cursor == nullptr || m_state.signal == nullptr)
            return;
        std::int64_t stamp = 0;
        if (m_state.signal->FindSample(cursor->GetTime(), &index, &stamp, &text, nullptr))
            exact = (stamp & ~kStampFlagBit) == cursor->GetTime();
        if (text.empty())
            text = NotAvailableText();
    };
    find(m_state.red, m_state.redIndex, m_state.redText, m_state.redExact);
    find(m_state.blue, m_state.blueIndex, m_state.blueText, m_state.blueExact);
    if (HasBothCursors()) {
        const std::int64_t red = m_state.red->GetTime();
        const std::int64_t blue = m_state.blue->GetTime();
        // The difference is absolute, so the order of the cursors does not matter; the distance
        // needs both cursors but no signal.
        m_state.distance = blue > red ? blue - red : red - blue;
    }
}

void CMeasureSection::AddCursorLines(std::vector<MeasureLine>& lines, int firstTop, int secondTop,
                                     const std::function<std::wstring(bool red)>& valueOf) const
{
    // Red goes in first, and blue goes before it only when strictly earlier, so equal times keep
    // red first; a missing cursor gives no line.
    std::vector<MeasureLine::Label> order;
    if (m_state.red != nullptr)
        order.push_back(MeasureLine::Label::Red);
    if (m_state.blue != nullptr) {
        const bool blueFirst = m_state.red != nullptr && m_state.blue->GetTime() < m_state.red->GetTime();
        order.insert(blueFirst ? order.begin() : order.end(), MeasureLine::Label::Blue);
    }
    int top = firstTop;
    for (MeasureLine::Label label : order) {
        MeasureLine line;
        line.label = label;
        line.top = top;
        line.value = valueOf(label == MeasureLine::Label::Red);
        lines.push_back(std::move(line));
        // Only the first line sits at firstTop and every later one at secondTop. Example with a
        // line height of 14: AddSignalLines puts the name at 0 and the cursor lines at 17 and 31.
        top = secondTop;
    }
}

bool CMeasureSection::AddSignalLines(std::vector<MeasureLine>& lines, int a,
                                     const std::function<std::wstring(bool red)>& valueOf) const
{
    if (m_state.signal == nullptr)
        return false;
    lines.push_back(MakeSignalNameLine(*m_state.signal));
    AddCursorLines(lines, a + 3, 2 * a + 3, valueOf);
    return true;
}

void CMeasureSection::PaintLines(plat::DC& dc, const RECT& rect, const std::vector<MeasureLine>& lines,
                                 const plat::Font& font, const plat::Font& bold) const
{
    dc.SelectObject(bold);
    // The cursor column is wide enough for either label in bold plus the gap, so the values of
    // both cursor lines share one left bound.
    const int cursorColumn =
        std::max(dc.GetTextExtent(CursorLabel(MeasureLine::Label::Red)).cx,
                 dc.GetTextExtent(CursorLabel(MeasureLine::Label::Blue)).cx) + kColumnGap;
    dc.SelectObject(font);
    // The text column fits the widest text label with its indent in the regular font; with no text
    // lines it stays 0.
    int textColumn = 0;
    for (const MeasureLine& line : lines)
        if (line.label == MeasureLine::Label::Text)
            textColumn = std::max(textColumn, line.indent + dc.GetTextExtent(line.text).cx + kColumnGap);

    // Saved so that the white of each cursor label can be undone for the value that follows.
    const COLORREF textColour = dc.GetTextColor();
    for (const MeasureLine& line : lines) {
        const int y = rect.top + line.top;
        int column = textColumn;
        if (line.label == MeasureLine::Label::Text) {
            dc.SelectObject(font);
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(plat::GetSysColor(COLOR_BTNFACE));
            dc.TextOut(rect.left + line.indent, y, line.text);
        } else {
            column = cursorColumn;
            dc.SelectObject(bold);
            dc.SetBkMode(OPAQUE);
            dc.SetTextColor(kWhite);
            dc.SetBkColor(line.label == MeasureLine::Label::Red ? kRedCursorColour : kBlueCursorColour);
            dc.TextOut(rect.left, y, CursorLabel(line.label));
            dc.SetTextColor(textColour);
        }
        dc.SelectObject(font);
        dc.SetBkColor(plat::GetSysColor(COLOR_BTNFACE));
        std::wstring value = line.value;
        // The room for the value to the right of its column, never negative.
        const int available = std::max(0, int(rect.right - rect.left) - column);
        if (line.fit == MeasureLine::Fit::SignalName && m_state.signal != nullptr)
            value = GetShortSignalHeaderText(*m_state.signal, true, &dc, available);
        else if (line.fit == MeasureLine::Fit::Ellipsis)
            CompactPathToWidth(value, dc, available, false, false);
        const int width = dc.GetTextExtent(value).cx;
        // The value is right-aligned in the rectangle but never starts left of its column: a value
        // wider than the room starts at the column and runs past the right edge.
        dc.TextOut(std::max<int>(rect.left + column, rect.right - width), y, value);
    }
}
