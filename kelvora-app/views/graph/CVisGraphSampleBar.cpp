// The sample bar right of the plot: per shown signal its label, its values
// at the cursors, its last value and its unit, each kind in a bar of its own.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "ui/DCTextExtent.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <optional>

namespace {

// The time that asks for each signal's last value with a value.
constexpr std::int64_t kLastValueTime = 0x3FFFFFFFFFFFFFFF;

COLORREF Sys(int index) { return plat::GetSysColor(index); }

} // namespace

// The bar ends at the client's right edge, or at the row scroll bar's left edge when that bar is
// shown.
int CVisGraph::GetSampleBarRight() const
{
    return Layout.GetClientWidth() - (Layout.RowScrollShown ? Layout.RowScrollBarWidth : 0);
}

void CVisGraph::DrawSampleBar(plat::DC& dc)
{
    // A zero or negative width means no bar is drawn, not even its splitter.
    if (Layout.SampleBarWidth <= 0)
        return;
    const int right = GetSampleBarRight();
    const int x = right - Layout.SampleBarWidth;
    const int height = Layout.RowAreaHeight;
    const COLORREF splitter = BlendColor(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), 2);
    const COLORREF bar = BlendColor(Sys(COLOR_WINDOW), Sys(COLOR_BTNFACE), 1);
    dc.FillSolidRect(RECT{x + 1, 0, x + 4, height}, splitter);
    RECT area{x + 4, 0, right, height};
    dc.FillSolidRect(area, bar);

    const int count = GetInfoBarCount();
    // With no bars enabled, the area shows resource string 418 word-wrapped inside a 5-px margin,
    // in a colour blended toward the button face.
    if (count == 0) {
        area = RECT{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
        const int saved = dc.SaveDC();
        dc.SelectObject(*GetDefaultFont());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(BlendColor(Sys(COLOR_WINDOWTEXT), Sys(COLOR_BTNFACE), 1));
        dc.DrawText(plat::LoadString(418), &area, DT_WORDBREAK | DT_LEFT);
        dc.RestoreDC(saved);
        return;
    }

    const PresentationSettings& settings = GetPresentationSettings();
    const CFlagList& flags = GetDocument()->GetFlagList();
    // The widths come from integer division, so an area of 302 with count 3 gives 100 each; the
    // bar placed with rest true also takes the 2 px left over.
    const int width = (area.right - area.left) / count;
    const int contentTop = Layout.GetChainBandHeight() + 5;
    int next = area.right;
    // Bars are laid out from the right; the last one may take the rest.
    const auto place = [&](bool rest) {
        // Each call moves next to the new bar's left edge, so the following bar lands to its left.
        // The returned content rect starts below the chain band and stops 5 px above the bottom.
        const RECT placed{rest ? area.left : next - width, 0, next, height};
        next = placed.left;
        dc.FillSolidRect(RECT{placed.left, 0, placed.left + 1, height}, splitter);
        dc.FillSolidRect(RECT{placed.right - 1, 0, placed.right + 1, height}, splitter);
        return RECT{placed.left, contentTop, placed.right, height - 5};
    };
    const auto cursorBar = [&](bool rest, const CFlag* cursor, COLORREF colour) {
        RECT content = place(rest);
        dc.FillSolidRect(RECT{content.left + 2, 0, content.right - 2, height},
                         BlendColor(colour, Sys(COLOR_WINDOW), 4));
        // The tint is drawn even without a cursor; values appear only when the cursor exists.
        if (cursor != nullptr)
            DrawInfoBar(dc, content, InfoBarValues, cursor->GetTime(), colour);
    };
    // From the right, the order is units, last value, blue cursor, red cursor and labels. The red
    // cursor bar takes the leftover width only when no label bar follows it.
    if (settings.UnitBar != 0)
        DrawInfoBar(dc, place(false), InfoBarUnits, 0, Sys(COLOR_WINDOWTEXT));
    if (settings.LastSampleBar != 0)
        DrawInfoBar(dc, place(false), InfoBarValues, kLastValueTime, Sys(COLOR_WINDOWTEXT));
    if (settings.BlueCurSampleBar != 0)
        cursorBar(false, flags.GetBlueCursor(), kBlueCursorColor);
    if (settings.RedCurSampleBar != 0)
        cursorBar(settings.LabelBar <= 0, flags.GetRedCursor(), kRedCursorColor);
    if (settings.LabelBar > 0)
        DrawInfoBar(dc, place(true), InfoBarLabels, 0, Sys(COLOR_WINDOWTEXT));
}

void CVisGraph::DrawInfoBar(plat::DC& dc, const RECT& rect, InfoBarKind kind, std::int64_t time, COLORREF colour)
{
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    dc.SelectObject(*GetBoldFont());
    dc.SetBkMode(TRANSPARENT);
    const PresentationSettings& settings = GetPresentationSettings();
    const int luma = ColorLuma(Sys(COLOR_WINDOW));
    // At the document's end no sample lies exactly on the time.
    bool exactPossible = true;
    // Stepping one unit back lets the search find the final sample, while exactPossible keeps that
    // sample from being marked exact.
    if (kind == InfoBarValues && time == GetDocument()->GetEndTime()) {
        --time;
        exactPossible = false;
    }
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    const int textWidth = rect.right - rect.left - 6;
    MakeRows().ForEachPlotRow([&](const GraphRowVisit& visit) {
        // Returning false ends the walk once a line starts below the bar; lines ending above its
        // top are skipped further down instead.
        if (visit.LineTop > rect.bottom)
            return false;
        CSignal* signal = signals[static_cast<std::size_t>(visit.Index)];
        COLORREF ink = settings.CurveColorValues != 0 ? signal->GetCurveColor() : colour;
        // The ink is pushed 96 luma away from the window background: a white window (luma 255)
        // darkens it to luma 159, and a dark one lightens it.
        ink = luma >= 128 ? DarkenToLuma(ink, luma - 96) : LightenToLuma(ink, luma + 96);

        std::wstring text;
        bool exact = false;
        bool compact = true;
        if (kind == InfoBarValues) {
            std::int64_t sampleTime = 0;
            // A negative last-sample index leaves text empty, so that row draws nothing.
            if (time == kLastValueTime) {
                const std::int64_t last = signal->GetLastValueSample();
                if (last >= 0)
                    signal->GetSampleAt(last, &sampleTime, &text, nullptr);
            } else if (signal->FindSample(time, nullptr, &sampleTime, &text, nullptr)) {
                exact = exactPossible && sampleTime == time;
            }
        } else if (kind == InfoBarUnits) {
            const std::wstring unit = signal->GetUnit();
            if (!unit.empty())
                text = L"[" + unit + L"]";
        } else if (settings.LabelBar == 1) {
            text = GetShortSignalSymbol(*signal, &dc, textWidth);
            // Symbol and name come already shortened to textWidth by their getters, so they skip
            // the path compaction that values, units and comments get.
            compact = false;
        } else if (settings.LabelBar == 2) {
            text = GetShortSignalName(*signal, &dc, textWidth);
            compact = false;
        } else if (settings.LabelBar == 3) {
            text = signal->GetComment();
        }
        if (compact && !text.empty())
            CompactPathToWidth(text, dc, textWidth, false, false);

        RECT cell{rect.left + 2, visit.LineTop, rect.right - 4, visit.LineBottom};
        // Rows ending at or above the bar's content top draw nothing, but the walk continues.
        if (text.empty() || cell.bottom <= rect.top)
            return true;
        const UINT align = kind == InfoBarLabels ? DT_LEFT : DT_RIGHT;
        if (exact) {
            // An exact value is drawn inverted in a rounded box of its colour.
            const SIZE extent = dc.GetTextExtent(text);
            const int middle = (cell.top + cell.bottom) / 2;
            // The box is the text's extent, centred vertically in the cell and aligned like the
            // text, then widened 2 px on each side.
            RECT box{align == DT_RIGHT ? cell.right - extent.cx : cell.left, middle - extent.cy / 2,
                     align == DT_RIGHT ? cell.right : cell.left + extent.cx, middle - extent.cy / 2 + extent.cy};
            box.left -= 2;
            box.right += 2;
            FillGradientRoundRect(dc, box, ink, 2, 2, false);
            // Text on the filled box takes the bar's background colour, so it reads inverted.
            dc.SetTextColor(BlendColor(Sys(COLOR_WINDOW), Sys(COLOR_BTNFACE), 1));
        } else {
            dc.SetTextColor(ink);
        }
        dc.DrawText(text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return true;
    });
    dc.RestoreDC(saved);
}

void CVisGraph::RedrawSampleBar()
{
    // Nothing is drawn when no incremental DC is available.
    if (std::unique_ptr<plat::DC> dc = BeginIncrementalDraw()) {
        DrawSampleBar(*dc);
        const int right = GetSampleBarRight();
        // The area handed back starts 5 px right of the bar's left edge and spans the full client
        // height.
        const RECT shown{right - Layout.SampleBarWidth + 5, 0, right, Layout.GetClientHeight()};
        EndIncrementalDraw(std::move(dc), &shown);
    }
}
