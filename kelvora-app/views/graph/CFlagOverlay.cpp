/*
 * Paints the graph's flag layer over the signal rows and finds flags by their labels.
 * FlagOverlayLayout turns times into x positions. Draw paints shading columns, the tint between
 * the red and blue cursors, the document end, and flag and time measurement columns, then the
 * labels and the two cursors. DrawMeasureValues and DrawDimensions draw cursor values and
 * measurement spans through a signal or callbacks. Loops that stop at the first flag beyond the
 * view rely on m_flags running in time order.
 */
#include "kelvora-app/views/graph/CFlagOverlay.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/PixelFilters.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/GraphTimeToX.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A flag's pixel range, with x0 inclusive and x1 exclusive, both clamped to the plot.
struct Column {
    const CFlag* flag;
    int x0;
    int x1;
};

// The top byte of a flag colour carries an alpha value, as GetColumnColors reads it; DrawFlag uses
// only the RGB part.
COLORREF WithoutAlpha(COLORREF colour)
{
    return colour & 0x00FFFFFF;
}

void ShadeRect(plat::DC& dc, const RECT& rect, COLORREF colour)
{
    // The filter is chosen by the display's colour depth.
    if (IsHighColorDisplay())
        FillRectWithPixelFilter(dc, rect, CShade50Filter(colour), 0xFFFFFF);
    else
        FillRectWithPixelFilter(dc, rect, CShade100Filter(colour), 0xFFFFFF);
}

int TextHeight(plat::DC& dc)
{
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    return metrics.tmHeight;
}

} // namespace

int FlagOverlayLayout::XAtTime(std::int64_t time) const
{
    return GraphTimeToX(time, visibleStart, timeScale, plotLeft);
}

std::int64_t FlagOverlayLayout::GetVisibleEnd() const
{
    // timeScale is pixels per time unit: a 1000-pixel plot at 0.001 ends 1,000,000 after
    // visibleStart.
    return visibleStart + static_cast<std::int64_t>((plotRight - plotLeft) / timeScale);
}

// Gives one colour per plot pixel column, or kNoColumn where no visible flag of the kind covers
// it; each flag covers at least 2 pixels from its start.
std::vector<COLORREF> CFlagOverlay::GetColumnColors(FlagKind kind) const
{
    const int width = std::max(0, m_layout.plotRight - m_layout.plotLeft);
    std::vector<COLORREF> colours(width, kNoColumn);
    std::vector<Column> columns;
    for (const CFlag* flag : m_flags) {
        if (flag->GetKind() != kind || !flag->IsVisible())
            continue;
        const int x0 = std::clamp(m_layout.XAtTime(flag->GetTime()), m_layout.plotLeft, m_layout.plotRight);
        const int end = std::max(x0 + 2, m_layout.XAtTime(flag->GetTime() + flag->GetDiff()));
        columns.push_back({flag, x0, std::clamp(end, m_layout.plotLeft, m_layout.plotRight)});
    }
    // Each column remembers the earliest flag that covers it.
    std::vector<int> earliest(width, -1);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        for (int x = columns[i].x0; x < columns[i].x1; ++x) {
            if (earliest[x - m_layout.plotLeft] < 0)
                earliest[x - m_layout.plotLeft] = i;
        }
    }
    for (int c = 0; c < width; ++c) {
        if (earliest[c] < 0)
            continue;
        const int x = m_layout.plotLeft + c;
        int channel[3] = {255, 255, 255};
        bool alpha = false;
        // Overlapping flags are composited in array order onto white, each with its alpha, or
        // opaque when the top byte is 0; the loop stops at the first flag starting right of x.
        for (int i = earliest[c]; i < static_cast<int>(columns.size()) && columns[i].x0 <= x; ++i) {
            if (columns[i].x1 <= x)
                continue;
            const COLORREF colour = columns[i].flag->GetColor();
            const int a = (colour >> 24) != 0 ? static_cast<int>(colour >> 24) : 255;
            alpha = alpha || (colour >> 24) != 0;
            const int k[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
            for (int n = 0; n < 3; ++n)
                channel[n] = (a * k[n] + (255 - a) * channel[n]) / 255;
        }
        // If any flag had alpha, each channel is darkened to 2v - 255: red 255, 0, 0 at alpha 128
        // over white gives 255, 127, 127, which becomes 255, 0, 0.
        if (alpha) {
            for (int& v : channel)
                v = std::max(0, 2 * v - 255);
        }
        colours[c] = RGB(channel[0], channel[1], channel[2]);
    }
    return colours;
}

void CFlagOverlay::DrawFlagColumns(plat::DC& dc, int textHeight, FlagKind kind) const
{
    // Time measurement columns start at 0 and the others below the level bands; flag and time
    // measurement columns also extend one text line into the label line.
    const bool timeFlags = kind == FlagKind::Flag || kind == FlagKind::TimeMeasurement;
    const int top = kind == FlagKind::TimeMeasurement ? 0 : m_layout.GetBandsBottom();
    const int bottom = m_layout.rowAreaHeight + (timeFlags ? textHeight : 0);
    const std::vector<COLORREF> colours = GetColumnColors(kind);
    for (int c = 0; c < static_cast<int>(colours.size()); ++c) {
        if (colours[c] == kNoColumn)
            continue;
        const int x = m_layout.plotLeft + c;
        ShadeRect(dc, RECT{x, top, x + 1, bottom}, colours[c]);
    }
}

void CFlagOverlay::DrawCursorTint(plat::DC& dc) const
{
    const CFlag* red = m_flags.GetRedCursor();
    const CFlag* blue = m_flags.GetBlueCursor();
    if (red == nullptr || blue == nullptr || !red->IsVisible() || !blue->IsVisible())
        return;
    const int xR = m_layout.XAtTime(red->GetTime());
    const int xB = m_layout.XAtTime(blue->GetTime());
    // The +2 skips the cursor's own 2-pixel column, which DrawFlag shades, so the tint starts
    // beside it.
    const int left = std::max(std::min(xR, xB) + 2, m_layout.plotLeft);
    const int right = std::min(std::max(xR, xB), m_layout.plotRight);
    if (left >= right)
        return;
    const COLORREF tint = BlendColor(plat::GetSysColor(COLOR_HIGHLIGHT), plat::GetSysColor(COLOR_WINDOW), 1);
    FillRectWithPixelFilter(dc, RECT{left, m_layout.GetBandsBottom(), right, m_layout.rowAreaHeight},
                            CShade25Filter(tint), 0xFFFFFF);
}

void CFlagOverlay::DrawDocumentEnd(plat::DC& dc, std::int64_t endTime) const
{
    if (endTime < m_layout.visibleStart || endTime > m_layout.GetVisibleEnd())
        return;
    const int x = m_layout.XAtTime(endTime);
    const plat::Pen previousPen = dc.SelectObject(plat::Pen(PS_DOT, 0, plat::GetSysColor(COLOR_WINDOWTEXT)));
    const COLORREF previousBk = dc.SetBkColor(plat::GetSysColor(COLOR_WINDOW));
    dc.MoveTo(x, 0);
    dc.LineTo(x, m_layout.rowAreaHeight);
    dc.SetBkColor(previousBk);
    dc.SelectObject(previousPen);
}

// Measures the name in the font DrawFlag uses, bold for cursors and the default font otherwise;
// trimmed measures the TrimFlagName form used for hit-testing.
int CFlagOverlay::GetTextWidth(plat::DC& dc, const CFlag& flag, bool trimmed) const
{
    const plat::Font* font = flag.IsCursor() ? GetBoldFont() : GetDefaultFont();
    const plat::Font previous = dc.SelectObject(font != nullptr ? *font : dc.GetCurrentFont());
    const std::wstring name = trimmed ? TrimFlagName(flag.GetName(), true) : flag.GetName();
    const int width = dc.GetTextExtent(name).cx;
    dc.SelectObject(previous);
    return width;
}

void CFlagOverlay::DrawFlag(plat::DC& dc, const CFlag& flag, bool full) const
{
    const int x = m_layout.XAtTime(flag.GetTime());
    const COLORREF colour = WithoutAlpha(flag.GetColor());
    RECT clip{};
    dc.GetClipBox(&clip);
    const int textHeight = TextHeight(dc);
    const int h = m_layout.rowAreaHeight;
    // full adds the 2-pixel shaded column, which is skipped when it lies wholly left of the clip
    // box.
    if (full && x >= clip.left - 1) {
        const int top = flag.GetKind() == FlagKind::Flag ? m_layout.GetBandsBottom() : 0;
        ShadeRect(dc, RECT{x, top, x + 2, h + textHeight}, colour);
    }
    // Flags of any kind other than Flag that are named with the dimension text get no label.
    if (flag.GetKind() != FlagKind::Flag && flag.GetName() == GetDimensionText())
        return;
    const plat::Font* font = flag.IsCursor() ? GetBoldFont() : GetDefaultFont();
    const plat::Font previousFont = dc.SelectObject(font != nullptr ? *font : dc.GetCurrentFont());
    const std::wstring name = flag.GetName();
    const int width = dc.GetTextExtent(name).cx;
    // The tab is the label's width plus 8 pixels, with the text indented 4, and is drawn only if
    // its right end reaches into the clip box; its top-left corner is cut from (x, h - 6) to (x +
    // 6, h).
    if (x + width + 8 > clip.left) {
        const POINT tab[] = {{x, h - 6}, {x, h + textHeight}, {x + width + 8, h + textHeight}, {x + width + 8, h},
                             {x + 6, h}};
        const plat::Pen previousPen = dc.SelectObject(plat::Pen(PS_SOLID, 1, colour));
        const plat::Brush previousBrush = dc.SelectObject(plat::Brush(colour));
        dc.Polygon(tab, 5);
        dc.SelectObject(previousBrush);
        dc.SelectObject(previousPen);
        const int previousMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF previousText = dc.SetTextColor(ContrastColor(colour));
        dc.TextOut(x + 4, h, name);
        dc.SetTextColor(previousText);
        dc.SetBkMode(previousMode);
    }
    dc.SelectObject(previousFont);
}

// Consecutive visible flags of the kind at the same x form a group, and only the group's widest
// label is drawn, which is why flags must come in time order.
void CFlagOverlay::DrawFlagLabels(plat::DC& dc, FlagKind kind) const
{
    const CFlag* widest = nullptr;
    int widestWidth = 0;
    int groupX = 0;
    for (const CFlag* flag : m_flags) {
        if (flag->GetKind() != kind || !flag->IsVisible())
            continue;
        const int x = m_layout.XAtTime(flag->GetTime());
        if (x > m_layout.plotRight)
            break;
        const int width = GetTextWidth(dc, *flag, false);
        if (widest != nullptr && x == groupX) {
            if (width > widestWidth) {
                widest = flag;
                widestWidth = width;
            }
            continue;
        }
        if (widest != nullptr)
            DrawFlag(dc, *widest, false);
        widest = flag;
        widestWidth = width;
        groupX = x;
    }
    if (widest != nullptr)
        DrawFlag(dc, *widest, false);
}

// Walks the visible flags and time measurements up to x, except those named with the dimension
// text, and answers the last one whose trimmed label plus 8 pixels covers x; once a cursor is
// found, later flags no longer replace it.
const CFlag* CFlagOverlay::FlagAtLabel(plat::DC& dc, int x) const
{
    const CFlag* answer = nullptr;
    for (const CFlag* flag : m_flags) {
        if (!flag->IsVisible())
            continue;
        const bool candidate = flag->GetKind() == FlagKind::Flag ||
                               (flag->GetKind() == FlagKind::TimeMeasurement && flag->GetName() != GetDimensionText());
        if (!candidate)
            continue;
        const int x0 = m_layout.XAtTime(flag->GetTime());
        if (x < x0)
            break;
        if (x < x0 + GetTextWidth(dc, *flag, true) + 8 && (answer == nullptr || !answer->IsCursor()))
            answer = flag;
    }
    return answer;
}

void CFlagOverlay::Draw(plat::DC& dc, const FlagOverlayOptions& options) const
{
    const plat::Font* defaultFont = GetDefaultFont();
    // The default font is selected before SaveDC, so RestoreDC returns to it, and the caller's
    // font is put back last.
    const plat::Font previousFont = dc.SelectObject(defaultFont != nullptr ? *defaultFont : dc.GetCurrentFont());
    const int textHeight = TextHeight(dc);
    const int saved = dc.SaveDC();

    // Shading, tint and document end are drawn before any clip is selected here.
    DrawFlagColumns(dc, textHeight, FlagKind::Shading);
    if (options.shadeBetweenCursors)
        DrawCursorTint(dc);
    DrawDocumentEnd(dc, options.documentEnd);

    const RECT plotColumns{m_layout.plotLeft, m_layout.client.top, m_layout.plotRight, m_layout.client.bottom};
    // Flag and time measurement columns are clipped to the plot's x range over the full client
    // height.
    dc.SelectClipRect(&plotColumns);
    DrawFlagColumns(dc, textHeight, FlagKind::Flag);
    DrawFlagColumns(dc, textHeight, FlagKind::TimeMeasurement);

    // Labels may run into the sample bar right of the plot; nothing drawn
    // from here on reaches below the label line.
    const RECT labels{m_layout.plotLeft, m_layout.client.top, m_layout.client.right,
                      std::max<int>(m_layout.rowAreaHeight + textHeight, m_layout.client.top)};
    dc.SelectClipRect(&labels);
    DrawFlagLabels(dc, FlagKind::Flag);
    DrawFlagLabels(dc, FlagKind::TimeMeasurement);
    // The cursors are drawn last, with their columns, so they lie over the other labels; a cursor
    // at or right of the plot's right edge is skipped.
    for (const CFlag* cursor : {m_flags.GetRedCursor(), m_flags.GetBlueCursor()}) {
        if (cursor != nullptr && cursor->IsVisible() && m_layout.XAtTime(cursor->GetTime()) < m_layout.plotRight)
            DrawFlag(dc, *cursor, true);
    }

    dc.RestoreDC(saved);
    dc.SelectObject(previousFont);
}

void CFlagOverlay::DrawMeasureValues(plat::DC& dc, CSignal& signal, const RECT& stack, int axisColumnRight) const
{
    // Values are clipped to the part of the stack that lies right of the axis column, 5 pixels
    // below the level bands and 5 above the label line.
    const RECT clip{axisColumnRight, std::max<int>(m_layout.GetBandsBottom() + 5, stack.top), m_layout.plotRight,
                    std::min<int>(m_layout.rowAreaHeight - 5, stack.bottom)};
    const int saved = dc.SaveDC();
    dc.SelectClipRect(&clip);
    const std::pair<const CFlag*, COLORREF> cursors[] = {{m_flags.GetRedCursor(), kRedCursorColor},
                                                         {m_flags.GetBlueCursor(), kBlueCursorColor}};
    for (const auto& [cursor, colour] : cursors) {
        if (cursor == nullptr || !cursor->IsVisible())
            continue;
        double value = 0.0;
        // A cursor draws its value line only where the signal has a sample at its time and the
        // value is a number.
        if (signal.FindSample(cursor->GetTime(), nullptr, nullptr, nullptr, &value) && !std::isnan(value))
            signal.DrawValueLine(dc, stack, value, colour);
    }
    dc.RestoreDC(saved);
}

// Consecutive members of each time measurement group give one span, placed in the group's level
// band: with levelCount 3, level 1 lies 2 band heights down. A pair is kept when it overlaps the
// visible time, and its span starts 1 pixel right of the earlier member.
std::vector<FlagSpan> CFlagOverlay::GetChainSpans() const
{
    std::vector<FlagSpan> spans;
    const std::int64_t visibleEnd = m_layout.GetVisibleEnd();
    for (const CFlag* flag : m_flags) {
        if (flag->GetTime() > visibleEnd)
            break;
        if (flag->GetKind() != FlagKind::TimeMeasurement || !flag->IsVisible() || !flag->IsFirstInGroup())
            continue;
        const CFlagGroup* group = flag->GetGroup();
        const int top = (m_layout.levelCount - group->GetLevel()) * FlagOverlayLayout::kBandHeight;
        const CFlag* previous = nullptr;
        for (const CFlag* member : group->GetMembers()) {
            if (previous != nullptr && previous->GetTime() < visibleEnd && member->GetTime() >= m_layout.visibleStart)
                spans.push_back({previous, m_layout.XAtTime(previous->GetTime()) + 1,
                                 m_layout.XAtTime(member->GetTime()), top, top + FlagOverlayLayout::kBandHeight,
                                 member->GetTime() - previous->GetTime()});
            previous = member;
        }
    }
    return spans;
}

// Visible binary measurements that overlap the view become spans over their signal's row as
// findRow reports it; a flag without a signal, or whose row is not found, is skipped.
std::vector<FlagSpan> CFlagOverlay::GetSignalDimensionSpans(const SignalRowFinder& findRow) const
{
    std::vector<FlagSpan> spans;
    const std::int64_t visibleEnd = m_layout.GetVisibleEnd();
    for (const CFlag* flag : m_flags) {
        if (flag->GetTime() > visibleEnd)
            break;
        if (flag->GetKind() != FlagKind::BinaryMeasurement || !flag->IsVisible() ||
            flag->GetTime() + flag->GetDiff() < m_layout.visibleStart)
            continue;
        int top = 0;
        int bottom = 0;
        if (flag->GetSignal() == nullptr || !findRow(flag->GetSignal(), &top, &bottom))
            continue;
        spans.push_back({flag, m_layout.XAtTime(flag->GetTime()), m_layout.XAtTime(flag->GetTime() + flag->GetDiff()),
                         top, bottom, flag->GetDiff()});
    }
    return spans;
}

void CFlagOverlay::DrawDimensions(plat::DC& dc, const SignalRowFinder& findRow, const TimeSpanPainter& paint) const
{
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    const int bottom = m_layout.rowAreaHeight - 5;
    const RECT signalClip{m_layout.plotLeft, m_layout.GetBandsBottom() + 5, m_layout.plotRight, bottom};
    for (const FlagSpan& span : GetSignalDimensionSpans(findRow)) {
        CSignal* signal = span.from->GetSignal();
        // The span is filled with the signal's curve colour only for background-coloured flags on
        // filled signals, and with the window colour otherwise.
        const COLORREF colour = span.from->IsBkColored() && signal->IsFilled() ? signal->GetCurveColor() : window;
        paint(dc, {RECT{span.left, span.top, span.right, span.bottom}, signalClip, span.length, colour, false});
    }
    // Chain spans may reach into the level bands from the top, while signal spans stay 5 pixels
    // below them; the last argument marks chain spans for the painter.
    const RECT chainClip{m_layout.plotLeft, 0, m_layout.plotRight, bottom};
    for (const FlagSpan& span : GetChainSpans())
        paint(dc, {RECT{span.left, span.top, span.right, span.bottom}, chainClip, span.length, window, true});
}
