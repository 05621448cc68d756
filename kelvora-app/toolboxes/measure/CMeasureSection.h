#pragma once
// One collapsible section of the Measure tool box: a title line and, while
// expanded, lines of what lies between the cursors "R" and "B". The box
// updates the first section from the active document and hands the same
// measurement to the others, so that all show one state.

#include "core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFlag;
class CKelvoraDoc;
class CSignal;
namespace plat {
class DC;
class Font;
class Wnd;
} // namespace plat

// What the cursors measure on the active document's current signal.
struct MeasureState {
    CKelvoraDoc* document = nullptr;
    CFlag* red = nullptr;
    CFlag* blue = nullptr;
    // The current signal while it is shown.
    CSignal* signal = nullptr;
    // |B - R| in nanoseconds, with both cursors.
    std::int64_t distance = 0;
    // Sample index found at each cursor, -1 for none.
    std::int64_t redIndex = -1;
    std::int64_t blueIndex = -1;
    std::wstring redText;
    std::wstring blueText;
    // The found sample lies exactly at the cursor's time.
    bool redExact = false;
    bool blueExact = false;
};

// One line of a section: a cursor label (white on the cursor's colour) or a
// text label, and the value drawn right-aligned after it.
struct MeasureLine {
    enum class Label { Red, Blue, Text };
    // How a value that does not fit is shortened.
    enum class Fit { None, SignalName, Ellipsis };
    Label label = Label::Text;
    std::wstring text;
    std::wstring value;
    // Offset from the section's top, and of a text label from its left.
    int top = 0;
    int indent = 0;
    Fit fit = Fit::None;
};

class CMeasureSection {
public:
    CMeasureSection(UINT titleId, std::wstring settingsKey);
    // Writes the collapsed state once it was read.
    virtual ~CMeasureSection();
    CMeasureSection(const CMeasureSection&) = delete;
    CMeasureSection& operator=(const CMeasureSection&) = delete;

    // The title (read with the collapsed state on first use).
    virtual std::wstring GetTitle();
    // Draws the section's lines into the inner rectangle and sets its bottom.
    virtual void Paint(plat::DC& dc, RECT& rect, int lineHeight, const plat::Font& font, const plat::Font& bold);
    // The height of the inner rectangle while expanded, whatever it shows.
    virtual int GetHeight(int lineHeight) const { return lineHeight; }
    virtual void CreateControls(plat::Wnd* parent, const plat::Font* font);
    virtual void HideControls();
    // True when the section handled the command.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // The lines the section shows for the line height.
    virtual std::vector<MeasureLine> MakeLines(int lineHeight) const;

    bool IsCollapsed();
    void Collapse();
    void Expand();
    void SetHeaderRect(const RECT& rect) { m_header = rect; }
    bool HitTestHeader(POINT point) const { return m_header.Contains(point); }

    // Measures afresh on the document (null: nothing to measure).
    void Update(CKelvoraDoc* document);
    void CopyMeasurement(const CMeasureSection& other) { m_state = other.m_state; }
    const MeasureState& GetState() const { return m_state; }

protected:
    // The cursors' two lines at the offsets, the earlier cursor first; each
    // with the value its function gives.
    void AddCursorLines(std::vector<MeasureLine>& lines, int firstTop, int secondTop,
                        const std::function<std::wstring(bool red)>& valueOf) const;
    // The signal sections' first lines: the current signal's name, then the
    // cursors' lines; false (and no lines) without a current signal.
    bool AddSignalLines(std::vector<MeasureLine>& lines, int lineHeight,
                        const std::function<std::wstring(bool red)>& valueOf) const;
    // Draws the lines: cursor labels in one column, text labels in another,
    // values right-aligned within the rectangle.
    void PaintLines(plat::DC& dc, const RECT& rect, const std::vector<MeasureLine>& lines, const plat::Font& font,
                    const plat::Font& bold) const;
    bool HasBothCursors() const { return m_state.red != nullptr && m_state.blue != nullptr; }

    MeasureState m_state;

private:
    void Load();

    bool m_loaded = false;
    bool m_collapsed = false;
    RECT m_header{};
    UINT m_titleId;
    std::wstring m_title;
    std::wstring m_settingsKey;
};

// The string table's "n/a".
std::wstring NotAvailableText();
// printf-style text of the string-table format with one number.
std::wstring FormatNumber(UINT formatId, double value);
// A count or index with a blank between groups of three digits.
std::wstring GroupedNumber(std::int64_t value);
// A line with a string-table label.
MeasureLine MakeTextLine(UINT labelId, std::wstring value, int top, int indent);
// The "Signal:" line the signal sections start with; the name is shortened
// to the room it gets.
MeasureLine MakeSignalNameLine(const CSignal& signal);
