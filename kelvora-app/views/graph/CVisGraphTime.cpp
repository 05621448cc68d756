/*
 * Keeps the graph's time scale, scroll range and visible start within the document's time range,
 * which SetDocumentRange must supply first. Range moves go through ScrollToTime, which clamps the
 * range start into the document and shifts the scroller by the same amount. UpdateScrollTool
 * resizes the scroller and records a repaint request. Requests accumulate as bits in m_requests
 * until the window collects them with TakeRequests. The scroller's position becomes VisibleStart
 * only when the window calls SyncVisibleStart.
 */
#include "kelvora-app/views/graph/CVisGraphTime.h"

#include "kelvora-app/views/graph/CVisGraphLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

const double CVisGraphTime::InitialTimeScale = std::ldexp(1.0000000000000002, -27);
const double CVisGraphTime::SmallestTimeScale = std::ldexp(1.0000000000000002, -40);
const double CVisGraphTime::ZoomStep = std::sqrt(2.0);

namespace {

// Times near the ends of the 64-bit range stop there instead of wrapping.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // On overflow the sign of b picks the limit, since adding a positive value can only overflow
    // upward.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace

void CVisGraphTime::SetDocumentRange(std::int64_t start, std::int64_t end)
{
    m_documentStart = start;
    m_documentEnd = end;
}

std::int64_t CVisGraphTime::GetScrollRangeSpan() const
{
    return ::GetScrollRangeSpan(ScrollRangeMode, m_documentStart, m_documentEnd);
}

std::int64_t CVisGraphTime::GetVisibleSpan() const
{
    // Truncates toward zero. For example, 800 pixels at the initial scale cover roughly 1.07e11
    // time units.
    return static_cast<std::int64_t>(m_layout.PlotWidth / TimeScale);
}

void CVisGraphTime::GetRangeButtonBitmaps(int* backPage, int* forwardPage) const
{
    switch (ScrollRangeMode) {
    case ScrollRange::OneDay:
        *backPage = 132;
        *forwardPage = 137;
        break;
    case ScrollRange::OneHour:
        *backPage = 202;
        *forwardPage = 134;
        break;
    default:
        *backPage = 136;
        *forwardPage = 135;
        break;
    }
}

void CVisGraphTime::UpdateScrollTool(bool repaint)
{
    TimeScroller.Enabled = !IsDocumentEmpty();
    const std::int64_t page = GetVisibleSpan();
    // The line step is 1/50 of the visible span plus one, so it is never zero; for example, a span
    // of 1000 gives a step of 21. The page is the visible span.
    TimeScroller.SetRange(RangeStart, RangeStart + GetScrollRangeSpan(), page / 50 + 1, page);
    // A repaint asks for the whole picture; otherwise only the overview strip is redrawn.
    m_requests |= repaint ? RequestInvalidateAll : RequestOverviewStrip;
}

void CVisGraphTime::SetVisibleStart(std::int64_t t, bool exact)
{
    const auto half = static_cast<std::int64_t>(m_layout.PlotWidth / (2 * TimeScale));
    // Without exact, t is centred in the plot by starting half a visible span earlier.
    std::int64_t s = exact ? t : t - half;
    // The upper bound is raised to the start when the document is empty or reversed, because
    // std::clamp requires lo <= hi.
    s = std::clamp(s, m_documentStart, std::max(m_documentStart, m_documentEnd));
    const std::int64_t span = GetScrollRangeSpan();
    // The range moves only when the window would leave it. Example: RangeStart 0, span 1000 and
    // half 100 give s = 950 > 800, so the range moves to start at 150 and the window ends at its
    // end.
    if (s < RangeStart)
        ScrollToTime(s);
    else if (s > RangeStart + span - 2 * half)
        ScrollToTime(s + 2 * half - span);
    TimeScroller.SetPos(s);
}

bool CVisGraphTime::ScrollToTime(std::int64_t t)
{
    // The larger of the two spans is used, so the range and the visible window both still fit
    // before the document's end.
    const std::int64_t span = std::max(GetVisibleSpan(), GetScrollRangeSpan());
    if (t > m_documentEnd - span)
        t = m_documentEnd - span;
    // The start clamp comes second, so it wins when the document is shorter than the span.
    if (t < m_documentStart)
        t = m_documentStart;
    if (t == RangeStart)
        return false;
    // The scroller is shifted by the range's own offset, keeping the visible window at the same
    // place within the range. SetPos comes after UpdateScrollTool has set the scroller's new
    // bounds.
    const std::int64_t position = TimeScroller.Position;
    const std::int64_t old = RangeStart;
    RangeStart = t;
    UpdateScrollTool(true);
    TimeScroller.SetPos(position + (t - old));
    return true;
}

bool CVisGraphTime::StepRange(bool forward, bool page)
{
    const std::int64_t distance = page ? GetScrollRangePage(ScrollRangeMode) : GetScrollRangeStep(ScrollRangeMode);
    if (distance == 0)
        return false;
    // Saturating addition keeps a step near the 64-bit limits from wrapping to the other end.
    return ScrollToTime(SaturatingAdd(RangeStart, forward ? distance : -distance));
}

void CVisGraphTime::ScrollToBegin()
{
    // RangeStart is set here without ScrollToTime's clamping, and only the overview strip is
    // redrawn.
    RangeStart = m_documentStart;
    UpdateScrollTool(false);
    TimeScroller.SetPos(m_documentStart);
}

void CVisGraphTime::ScrollToEnd()
{
    // The max keeps the range at the document's start when the document is shorter than the range.
    RangeStart = std::max(m_documentStart, m_documentEnd - GetScrollRangeSpan());
    UpdateScrollTool(false);
    TimeScroller.SetPos(m_documentEnd - GetVisibleSpan());
}

bool CVisGraphTime::SetWholeDocumentRange()
{
    if (ScrollRangeMode == ScrollRange::WholeDocument)
        return false;
    RangeStart = m_documentStart;
    ScrollRangeMode = ScrollRange::WholeDocument;
    return true;
}

void CVisGraphTime::ZoomToRange(std::int64_t from, std::int64_t to, double maxZoomScale)
{
    if (from >= to)
        return;
    // The span taken unsigned: it fits even where to - from would overflow.
    const auto span = static_cast<double>(static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from));
    const double scale = std::min(std::max((m_layout.PlotWidth - 1) / span, SmallestTimeScale), maxZoomScale);
    if (scale != TimeScale) {
        TimeScale = scale;
        UpdateScrollTool(true);
    }
    TimeScroller.SetPos(from);
}

double CVisGraphTime::ClampScale(double scale, double maxZoomScale)
{
    // NaN needs its own test: std::max returns its first argument when a comparison with NaN is
    // false, so NaN would otherwise pass through.
    if (std::isnan(scale))
        return maxZoomScale;
    return std::min(std::max(scale, SmallestTimeScale), maxZoomScale);
}

bool CVisGraphTime::SetScale(double scale)
{
    if (scale == TimeScale)
        return false;
    TimeScale = scale;
    UpdateScrollTool(true);
    return true;
}

bool CVisGraphTime::ZoomIn(double maxZoomScale)
{
    return SetScale(std::min(maxZoomScale, TimeScale * ZoomStep));
}

bool CVisGraphTime::ZoomOut()
{
    const double scale = std::max(SmallestTimeScale, TimeScale / ZoomStep);
    if (scale == TimeScale)
        return false;
    TimeScale = scale;
    // A wider window may push the range back into the document; that
    // updates the scroller already.
    if (!ScrollToTime(RangeStart))
        UpdateScrollTool(true);
    return true;
}

void CVisGraphTime::ZoomBetween(std::int64_t first, std::int64_t second, double maxZoomScale)
{
    const std::int64_t low = std::min(first, second);
    const std::int64_t high = std::max(first, second);
    const auto span = static_cast<double>(static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low));
    // Example: times 0 and 3000 give a margin of 100, a start of -100 and a total of 3200, so the
    // scale is PlotWidth / 3200.
    const auto margin = static_cast<std::int64_t>(span / 30.0);
    const std::int64_t start = SaturatingAdd(low, -margin);
    // Cursors at one time have no span: the largest scale, not a division by zero.
    const double total = span + 2.0 * static_cast<double>(margin);
    const double scale = total > 0 ? ClampScale(m_layout.PlotWidth / total, maxZoomScale) : maxZoomScale;
    const bool changed = scale != TimeScale;
    TimeScale = scale;
    // The range moves only when the new start lies outside the part of the range where a full
    // visible window can start.
    if (start < RangeStart || start > RangeStart + GetScrollRangeSpan() - GetVisibleSpan())
        ScrollToTime(start);
    if (changed)
        UpdateScrollTool(true);
    TimeScroller.SetPos(start);
    m_requests |= RequestInvalidateAll;
}

void CVisGraphTime::SetRangeMode(ScrollRange mode)
{
    // A range mode other than Whole Document starts at the scroller's current position.
    RangeStart = mode == ScrollRange::WholeDocument ? m_documentStart : TimeScroller.Position;
    ScrollRangeMode = mode;
}

void CVisGraphTime::OnDocumentGrown(bool follow, std::int64_t from, bool lastSampleBar)
{
    // Tells whether the visible window reached the time the document grew from.
    const bool reached = SaturatingAdd(VisibleStart, GetVisibleSpan()) >= from;
    UpdateScrollTool(reached);
    if (!reached && lastSampleBar)
        m_requests |= RequestRedrawSampleBar;
    // The view stays where it is unless following was asked for or the range start left the
    // document.
    if (RangeStart >= m_documentStart && RangeStart <= m_documentEnd && !follow)
        return;
    ScrollToEnd();
}

void CVisGraphTime::ResetView()
{
    RangeStart = m_documentStart;
    ScrollRangeMode = ScrollRange::WholeDocument;
    TimeScale = InitialTimeScale;
    UpdateScrollTool(true);
    TimeScroller.SetPos(0);
}

std::int64_t CVisGraphTime::TimeAtX(int x) const
{
    // x is clamped into the plot. Example: plot left 100 and width 500 map x = 50 to VisibleStart
    // and x = 700 to offset 499.
    const int dx = std::max(0, std::min(x - m_layout.GetPlotLeft(), m_layout.PlotWidth - 1));
    return static_cast<std::int64_t>(dx / TimeScale) + VisibleStart;
}

int CVisGraphTime::XAtTime(std::int64_t t) const
{
    return GraphTimeToX(t, VisibleStart, TimeScale, m_layout.GetPlotLeft());
}

void CVisGraphTime::OnUpdate(int hint, double maxZoomScale, bool current)
{
    switch (hint) {
    case 1:
        ResetView();
        break;
    case 2:
        m_requests |= RequestRedrawSignalArea;
        break;
    case 3:
        m_requests |= RequestSelectNoSignal;
        break;
    case 4:
        m_requests |= RequestRedrawSampleBar | RequestInvalidateWindow;
        break;
    // This hint only lowers the scale to a smaller maximum and never raises it.
    case 5: {
        const double scale = std::min(TimeScale, maxZoomScale);
        if (scale != TimeScale) {
            TimeScale = scale;
            UpdateScrollTool(true);
        } else {
            m_requests |= RequestInvalidateAll;
        }
        break;
    }
    case 6: {
        // In Whole Document mode, scroller bounds that no longer match the document range mean the
        // range must be rebuilt.
        const bool wholeRangeStale = ScrollRangeMode == ScrollRange::WholeDocument &&
                                     (TimeScroller.Minimum != m_documentStart || TimeScroller.Maximum != m_documentEnd);
        if (TimeScroller.Position < m_documentStart || wholeRangeStale) {
            RangeStart = m_documentStart;
            UpdateScrollTool(true);
        } else if (TimeScroller.Position > m_documentEnd) {
            UpdateScrollTool(true);
        }
        break;
    }
    case 7:
        if (current)
            m_requests |= RequestUpdatePropertyToolBox;
        m_requests |= RequestUpdateRowScrollBar | RequestInvalidateAll;
        break;
    default:
        break;
    }
}

unsigned CVisGraphTime::TakeRequests()
{
    // Reading and clearing together means each request is handed out once.
    const unsigned requests = m_requests;
    m_requests = RequestNone;
    return requests;
}
