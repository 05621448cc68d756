/*
 * Implements the graph window's zoom mode. A left click zooms time in at the pointer and a right
 * click zooms out. A left drag inside the plot draws a band that zooms time to its width and, when
 * one stack of rows clearly dominates it, the values of that stack's signals to its height.
 * OnLButtonDown captures the mouse, OnMouseMove grows the band, and OnLButtonUp or CancelBand
 * releases the capture. The wheel with Control or Shift zooms even when the mode is off.
 */
#include "kelvora-app/views/graph/CZoomTool.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/CBooleanProperty.h"
#include "ui/gfx/PixelFilters.h"

#include <algorithm>

namespace {

// A drag shorter than this (width plus height) is a click.
constexpr int kBandThreshold = 4;
// How far a band may reach beyond its row and still zoom its values.
constexpr int kRowSlack = 10;
// The zoom pointer: the platform's cross stands in for the original picture.
constexpr UINT kZoomCursor = plat::IDC_CROSS;

RECT Normalised(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Contains(const RECT& rect, POINT point)
{
    // Half-open on the right and bottom, like the rectangles it is tested against.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

RECT Inflated(RECT rect, int by) { return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by}; }

} // namespace

bool CZoomTool::IsZoomZone(GraphHitZone zone)
{
    return zone == GraphHitZone::Plot || zone == GraphHitZone::FlagLabelLine || zone == GraphHitZone::TimeAxis ||
           zone == GraphHitZone::ChainArea;
}

void CZoomTool::SetOn(bool on)
{
    m_on = on;
    // Leaving zoom mode drops any press or band in progress.
    if (!on)
        CancelBand();
}

void CZoomTool::Release()
{
    // Capture is released only when the owner holds it, so another window's capture is left alone.
    if (plat::Wnd::GetCapture() == &m_owner)
        plat::Wnd::ReleaseCapture();
    m_pressed = false;
}

void CZoomTool::CancelBand()
{
    if (!m_pressed)
        return;
    Release();
    if (m_bandShown) {
        m_bandShown = false;
        // Repaints to erase the band.
        m_owner.Invalidate(false);
    }
}

bool CZoomTool::OnKeyDown(UINT virtualKey)
{
    if (!m_on || virtualKey != VK_ESCAPE)
        return false;
    // Escape first cancels a visible band; a second Escape leaves zoom mode. Either way the key
    // counts as handled.
    if (m_bandShown)
        CancelBand();
    else
        SetOn(false);
    return true;
}

bool CZoomTool::OnLButtonDown(POINT point, GraphHitZone zone)
{
    if (!m_on || !IsZoomZone(zone))
        return false;
    m_owner.SetCapture();
    m_pressPoint = point;
    m_pressed = true;
    m_bandShown = false;
    return true;
}

bool CZoomTool::OnMouseMove(POINT point)
{
    if (!m_pressed)
        return false;
    const RECT rect = Normalised(m_pressPoint, point);
    const RECT plot = m_owner.GetPlotRect();
    if (!m_bandShown) {
        // A band starts only when the press was inside the plot and width plus height exceeds 4. A
        // 3 by 2 drag starts one; a 2 by 2 drag does not. A press on the time axis therefore
        // always ends as a click.
        if (!Contains(plot, m_pressPoint) ||
            (rect.right - rect.left) + (rect.bottom - rect.top) <= kBandThreshold)
            return false;
        m_bandShown = true;
    }
    // The band is clipped to the plot rectangle. It answers false in every case.
    m_band = RECT{std::max(rect.left, plot.left), std::max(rect.top, plot.top), std::min(rect.right, plot.right),
                  std::min(rect.bottom, plot.bottom)};
    m_owner.Invalidate(false);
    return false;
}

bool CZoomTool::OnLButtonUp(UINT keyFlags, POINT point)
{
    if (!m_pressed)
        return false;
    Release();
    if (m_bandShown) {
        ZoomToBand();
        m_bandShown = false;
    } else {
        // A release without a band is a click that zooms in.
        ZoomAtPoint(keyFlags, point, true);
    }
    return true;
}

bool CZoomTool::OnRButtonDown(UINT keyFlags, POINT point, GraphHitZone zone)
{
    if (!m_on || !IsZoomZone(zone))
        return false;
    // A right click during a band cancels it instead of zooming out.
    if (m_bandShown)
        CancelBand();
    else
        ZoomAtPoint(keyFlags, point, false);
    return true;
}

void CZoomTool::ZoomAtPoint(UINT keyFlags, POINT point, bool zoomIn)
{
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    const bool control = (keyFlags & MK_CONTROL) != 0;
    // Shift alone zooms values only, Shift with Control zooms both, and otherwise only time is
    // zoomed.
    if (!shift || control)
        ZoomTimeAtPoint(point, zoomIn);
    if (shift)
        m_owner.ZoomValueRange(point, zoomIn);
}

bool CZoomTool::OnMouseWheel(UINT keyFlags, short delta, POINT point, GraphHitZone zone)
{
    bool applied = false;
    if ((keyFlags & MK_CONTROL) != 0 && IsZoomZone(zone)) {
        ZoomTimeAtPoint(point, delta > 0);
        applied = true;
    }
    if ((keyFlags & MK_SHIFT) != 0 && (zone == GraphHitZone::AxisColumn || zone == GraphHitZone::Plot)) {
        m_owner.ZoomValueRange(point, delta > 0);
        applied = true;
    }
    return applied;
}

bool CZoomTool::OnSetCursor(GraphHitZone zone)
{
    if (!m_on || !IsZoomZone(zone))
        return false;
    m_owner.SetCursor(kZoomCursor);
    return true;
}

void CZoomTool::ZoomTimeAtPoint(POINT point, bool zoomIn)
{
    CVisGraphTime& time = m_owner.Time;
    const std::int64_t t = m_owner.TimeAtX(point.x);
    // TimeAtX clamps into the plot, so this is the left edge's time.
    const std::int64_t left = m_owner.TimeAtX(m_owner.Layout.GetPlotLeft());
    const double scale = time.TimeScale;
    const double zoomed = zoomIn ? std::min(m_owner.GetLargestScale(), scale * CVisGraphTime::ZoomStep)
                                 : std::max(CVisGraphTime::SmallestTimeScale, scale / CVisGraphTime::ZoomStep);
    if (zoomed == scale)
        return;
    m_owner.SetScale(zoomed);
    // Keeps the time under the pointer in place. Example: t = 1000, left = 0, zooming in by the
    // square root of 2 gives 1000 - 707 = 293 as the new start.
    m_owner.SetVisibleStart(t - static_cast<std::int64_t>((t - left) * scale / zoomed), true);
}

void CZoomTool::ZoomToBand()
{
    const std::int64_t a = m_owner.TimeAtX(m_band.left);
    const std::int64_t b = m_owner.TimeAtX(m_band.right);
    CKelvoraDoc* document = m_owner.GetDocument();
    const std::int64_t end = document->GetEndTime();
    // A band starting at or after the document's end only repaints to erase the band.
    if (a >= end) {
        m_owner.Invalidate(false);
        return;
    }
    // In floating point: a band without width zooms to the largest scale
    // instead of dividing by zero.
    const double span = static_cast<double>(std::min(end, b) - a);
    const double largest = m_owner.GetLargestScale();
    m_owner.SetScale(span > 0 ? CVisGraphTime::ClampScale(m_owner.Layout.PlotWidth / span, largest) : largest);
    m_owner.SetVisibleStart(a, true);

    const std::vector<CSignal*>& signals = document->GetSignals();
    std::vector<RowGroup> groups;
    m_owner.MakeRows().ForEachPlotRow([&](const GraphRowVisit& visit) {
        // Rows whose StackBottom is negative are skipped.
        if (visit.StackBottom < 0)
            return true;
        const int overlap = std::min(visit.StackBottom, int(m_band.bottom)) - std::max(visit.StackTop, int(m_band.top));
        if (overlap <= 0)
            return true;
        RowGroup group;
        group.Overlap = overlap;
        group.Top = visit.StackTop;
        group.Bottom = visit.StackBottom;
        // A group holds the shown signals of the whole stack, from StackFirst through the visited
        // row.
        for (int i = visit.StackFirst; i <= visit.Index; ++i)
            if (signals[std::size_t(i)]->IsShown())
                group.Signals.push_back(signals[std::size_t(i)]);
        groups.push_back(std::move(group));
        return true;
    });
    const RowGroup* row = FindDominantRow(groups, m_band);
    if (row == nullptr)
        return;
    const int mode = GraphValueAxes::HasCommonIntegerRange(row->Signals) ? 1 : 0;
    RECT stack = m_owner.GetPlotRect();
    stack.top = row->Top;
    stack.bottom = row->Bottom;
    for (CSignal* signal : row->Signals) {
        double low = 0;
        double high = 0;
        // Signals with an empty axis range or a failed pixel conversion are skipped. The band's
        // bottom pixel gives the low value and its top pixel the high one.
        if (signal->GetAxis().GetRange().empty() || !signal->PixelToValue(stack, m_band.bottom, &low) ||
            !signal->PixelToValue(stack, m_band.top, &high))
            continue;
        signal->GetAxis().SetRange({low, high}, mode);
        // A signal that has an auto-scale property has it set to false before its properties are
        // committed.
        if (CBooleanProperty* autoScale = signal->GetAutoScaleProperty())
            autoScale->SetValue(false);
        signal->CommitProperties();
    }
    m_owner.UpdatePropertyToolBox(1);
    m_owner.InvalidateAll();
}

const CZoomTool::RowGroup* CZoomTool::FindDominantRow(std::vector<RowGroup>& groups, const RECT& band)
{
    if (groups.empty())
        return nullptr;
    // The stable sort keeps row order among equal overlaps.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const RowGroup& a, const RowGroup& b) { return a.Overlap > b.Overlap; });
    const RowGroup& first = groups.front();
    // The largest overlap must be at least twice the next one. 40 against 20 qualifies; 30 against
    // 20 gives no row.
    if (groups.size() > 1 && first.Overlap < 2 * groups[1].Overlap)
        return nullptr;
    // A band reaching more than kRowSlack pixels beyond the chosen stack zooms no values. The
    // result points into groups and is valid only while that vector lives.
    if (band.top < first.Top - kRowSlack || band.bottom > first.Bottom + kRowSlack)
        return nullptr;
    return &first;
}

void CZoomTool::DrawBand(plat::DC& dc) const
{
    if (!m_bandShown)
        return;
    const plat::Brush white(0xFFFFFF);
    const plat::Brush black(0x000000);
    // Two black frames between two white ones, then a shaded fill over the band.
    dc.FrameRect(Inflated(m_band, 1), white);
    dc.FrameRect(m_band, black);
    dc.FrameRect(Inflated(m_band, -1), black);
    dc.FrameRect(Inflated(m_band, -2), white);
    FillRectWithPixelFilter(dc, m_band, CShade12Filter(0x808080), 0x808080);
}
