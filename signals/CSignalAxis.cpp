/*
 * Gives a signal's value axis its properties, its range and its drawing. The range comes from the
 * enumeration table selected on the signal when there is one, else from the signal's "Min" and
 * "Max" float properties. SetRange writes only those two and refuses while a table is selected.
 * HasRange, IsVisible and IsSameAxis are all built on GetRange, so they follow the same rule. Draw
 * picks one colour for all signals sharing the axis, builds enumeration labels or numeric ticks,
 * shortens them to the room left of the tick marks, and paints the line, ticks and texts in one
 * pass, or two when highlighted.
 */
#include "signals/CSignalAxis.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/PixelFilters.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/DCTextExtent.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "signals/EnumTypeDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// Null when the signal has no enumeration property; otherwise the property's selected entry, which
// callers treat as "no table" when it is null.
const EnumTypeDefinition* SelectedEnumeration(CSignal& signal)
{
    CEnumTypeProperty* property = signal.GetEnumerationProperty();
    return property ? property->GetSelectedEntry() : nullptr;
}

} // namespace

// Both properties start with empty names and descriptions; AddProperties fills them in.
CSignalAxis::CSignalAxis(CSignal& signal)
    : m_signal(signal), m_unit(std::wstring(), std::wstring(), std::wstring(), false),
      m_axis(std::wstring(), std::wstring(), true, false)
{
}

void CSignalAxis::AddProperties(CPropertyGroup* group)
{
    if (!group)
        return;
    // Names come from the string table on every call, in the current language.
    m_axis.SetName(plat::LoadString(257));
    m_axis.SetDescription(plat::LoadString(258));
    m_axis.SetOwnedByGroup(false);
    m_unit.SetName(plat::LoadString(255));
    m_unit.SetDescription(plat::LoadString(256));
    m_unit.SetOwnedByGroup(false);
    m_unit.SetReadOnly(true);
    group->AddProperty(&m_axis);
    group->AddProperty(&m_unit);
}

// A table wins over the float properties: a table with rangeMin 0 and rangeMax 3 gives {0, 3},
// whatever "Min" and "Max" hold. Without a table both properties must exist. If either is missing,
// the result is empty, which HasRange and ComputeTicks read as no range.
std::vector<double> CSignalAxis::GetRange() const
{
    if (const EnumTypeDefinition* table = SelectedEnumeration(m_signal))
        return {table->rangeMin, table->rangeMax};
    const CFloatProperty* min = m_signal.GetMinProperty();
    const CFloatProperty* max = m_signal.GetMaxProperty();
    if (min && max)
        return {min->GetValue(), max->GetValue()};
    return {};
}

void CSignalAxis::SetRange(const std::vector<double>& range, int mode)
{
    CFloatProperty* min = m_signal.GetMinProperty();
    CFloatProperty* max = m_signal.GetMaxProperty();
    // A table's range cannot be edited here, and a list of any other length than two is ignored.
    if (SelectedEnumeration(m_signal) || !min || !max || range.size() != 2)
        return;
    double a = range[0];
    double b = range[1];
    // Mode 1 turns {0.2, 4.7} into Min 0 and Max 5, and mode 2 turns it into 1 and 4. With mode 2,
    // {0.2, 0.8} becomes 1 and 0, fails a < b and leaves both properties unchanged.
    if (mode == 1) {
        a = std::floor(a);
        b = std::ceil(b);
    } else if (mode == 2) {
        a = std::ceil(a);
        b = std::floor(b);
    }
    if (a < b) {
        min->SetValue(a);
        max->SetValue(b);
    }
}

bool CSignalAxis::HasRange() const
{
    return GetRange().size() == 2;
}

// A signal with neither a table nor both float properties never shows an axis, whatever the "Axis"
// box holds.
bool CSignalAxis::IsVisible() const
{
    return HasRange() && m_axis.GetValue();
}

void CSignalAxis::SetVisible(bool visible)
{
    m_axis.SetValue(visible);
}

bool CSignalAxis::IsSameAxis(const CSignalAxis& other) const
{
    // Axes with different tables, or one with a table and one without, never share, even when
    // their ranges are equal.
    if (SelectedEnumeration(m_signal) != SelectedEnumeration(other.m_signal))
        return false;
    // A NaN never equals, so a range holding one shares with nothing.
    return GetRange() == other.GetRange();
}

AxisLabels CSignalAxis::ComputeTicks(int textHeight, const RECT& rect, const std::vector<double>& range,
                                     bool integer, bool hex)
{
    if (range.size() != 2)
        return {};
    return ComputeAxisTicks(textHeight, rect, range[0], range[1], integer, hex);
}

AxisLabels CSignalAxis::ComputeEnumLabels(const EnumTypeDefinition& definition)
{
    return ComputeEnumAxisLabels(definition);
}

void CSignalAxis::Draw(plat::DC& dc, const RECT& rect, const std::vector<CSignal*>& signals, bool several,
                       bool integer)
{
    if (signals.empty())
        return;
    // One colour for the group, black as soon as two signals differ.
    COLORREF colour = signals.front()->GetCurveColor();
    // A selected signal only leads to a highlight when the row holds several axes.
    bool highlight = false;
    for (CSignal* signal : signals) {
        if (signal->GetCurveColor() != colour)
            colour = 0;
        highlight = highlight || signal->IsSelected();
    }
    highlight = highlight && several;
    // The axis colour is pushed away from the window background. Against a light window (luma 128
    // or more) the curve colour is darkened towards luma − 96, so a window luma of 200 gives a
    // target of 104. Against a dark window it is lightened towards luma + 96.
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    const int luma = ColorLuma(window);
    const COLORREF axisColour = luma >= 128 ? DarkenToLuma(colour, luma - 96) : LightenToLuma(colour, luma + 96);

    // The default font is selected before measuring, so the text metrics and the label shortening
    // match what DrawText paints. The old font is selected again at the end.
    const plat::Font oldFont = dc.SelectObject(*GetDefaultFont());
    plat::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const int h = metrics.tmHeight;
    const int ascent = metrics.tmAscent;

    AxisLabels labels;
    if (const EnumTypeDefinition* table = SelectedEnumeration(m_signal)) {
        labels = ComputeEnumLabels(*table);
    } else {
        CBooleanProperty* hex = m_signal.GetHexadecimalProperty();
        labels = ComputeTicks(h, rect, GetRange(), integer, hex && hex->GetValue());
    }

    // Tick marks take the 4 pixels left of the right edge, and texts end 4 pixels further left.
    // Both are clamped to rect.left, so in a rectangle from 0 to 6 tickX is 2 and textRight is 0,
    // which leaves no width for labels.
    const int tickX = std::max<int>(rect.left, rect.right - 4);
    const int textRight = std::max<int>(rect.left, tickX - 4);
    // texts is indexed in step with labels; an empty entry means the label did not fit, and it is
    // skipped along with its tick.
    const std::vector<std::wstring> texts = ShortenAxisLabels(labels, DCTextExtent(dc), textRight - rect.left);

    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const int passes = highlight ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The first pass of a highlight draws in the highlight colour blended with white. The glow
        // filter then softens it, and the second pass draws the normal axis colour on top.
        const COLORREF c = (highlight && pass == 0) ? BlendColor(plat::GetSysColor(COLOR_HIGHLIGHT), 0xFFFFFF, 1)
                                                    : axisColour;
        const plat::Pen pen(PS_SOLID, 1, c);
        const plat::Pen oldPen = dc.SelectObject(pen);
        const COLORREF oldText = dc.SetTextColor(c);
        // The axis line is two pixels wide: the right edge and the column left of it.
        for (int x : {static_cast<int>(rect.right), static_cast<int>(rect.right) - 1}) {
            dc.MoveTo(x, rect.top);
            dc.LineTo(x, rect.bottom);
        }
        int lastTop = rect.bottom;
        std::size_t index = 0;
        for (const auto& entry : labels) {
            const std::wstring& text = texts[index++];
            if (text.empty())
                continue;
            int y = 0;
            m_signal.ValueToPixel(rect, entry.first, &y);
            // Each label is centred on its tick and kept inside the rectangle. A label whose
            // baseline would fall below the top of the last drawn label is dropped with its tick.
            // With h 16 and ascent 13, a tick at y 100 puts its label at 92. A tick at y 95 would
            // give 87, and 87 + 13 = 100 > 92, so it is skipped.
            int t = y - h / 2;
            t = t < rect.top ? rect.top : std::min<int>(t, rect.bottom - h);
            if (t + ascent > lastTop)
                continue;
            RECT box{rect.left, t, textRight, rect.bottom};
            dc.DrawText(text, &box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
            lastTop = t;
            dc.MoveTo(tickX, y);
            dc.LineTo(rect.right, y);
        }
        dc.SetTextColor(oldText);
        dc.SelectObject(oldPen);
        if (highlight && pass == 0) {
            // A soft glow behind the axis that the second pass draws over.
            const RECT glow{rect.left - 1, rect.top - 2, rect.right + 3, rect.bottom + 2};
            const CGaussianBlurFilter blur(5);
            // The blur is run twice over the same glow rectangle, filling with the window colour.
            FillRectWithPixelFilter(dc, glow, blur, window);
            FillRectWithPixelFilter(dc, glow, blur, window);
        }
    }
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
}
