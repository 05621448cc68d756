/*
 * Plans and draws the graph's time axis. ChooseTimeTick turns a minimum label spacing into a step
 * from the table. PlanTimeAxis aligns the first major tick and turns majors, minors and local
 * midnights into pixel columns. DrawTimeAxis measures a label, calls the planner and paints the
 * day band, ticks, labels, midnight marks and day texts. When local-time conversion throws, the
 * helpers fall back to UTC day boundaries or empty text, and NextLocalMidnight falls back to a
 * plain 24-hour day when the local hour can't be read.
 */
#include "kelvora-app/views/graph/GraphTimeAxis.h"

#include "core/LocalTime.h"
#include "core/TimeStamp.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "kelvora-app/views/HalftoneFill.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace {

constexpr std::int64_t kHour = 3600000000000;

// Steps in nanoseconds with their minor tick count, in rising order, so the first step above a
// spacing is the smallest one that fits; the last entry equals kNanosecondsPerDay.
constexpr TimeTick kTicks[] = {
    {5, 5},           {10, 10},          {50, 5},           {100, 10},          {500, 5},
    {1000, 10},       {5000, 5},         {10000, 10},       {50000, 5},         {100000, 10},
    {500000, 5},      {1000000, 10},     {5000000, 5},      {10000000, 10},     {50000000, 5},
    {100000000, 10},  {500000000, 5},    {1000000000, 10},  {5000000000, 5},    {10000000000, 10},
    {30000000000, 3}, {60000000000, 6},  {300000000000, 5}, {900000000000, 3},  {1800000000000, 3},
    {3600000000000, 6}, {10800000000000, 3}, {21600000000000, 6}, {43200000000000, 6}, {86400000000000, 6},
};

// Signed remainder as the integer division of the platform leaves it.
std::int64_t Mod(std::int64_t a, std::int64_t b) { return a % b; }

bool LocalHour(std::int64_t time, int* hour)
{
    tm fields{};
    // Floor division into seconds, so negative times round down. For example, -1 ns gives 0 - 1 =
    // -1 s rather than 0.
    const time_t seconds = time_t(time / 1000000000 - (time % 1000000000 < 0 ? 1 : 0));
    if (!localtime64::ToLocal(seconds, fields))
        return false;
    *hour = fields.tm_hour;
    return true;
}

std::int64_t DayStart(std::int64_t time)
{
    try {
        return TimeStamp().FromNanoseconds(time).GetDayStart();
    } catch (const std::exception&) {
        // Outside what local time can represent: days counted in UTC.
        return time - (time % kNanosecondsPerDay + kNanosecondsPerDay) % kNanosecondsPerDay;
    }
}

// Weekday and locale date of a time; empty text when it can't be formatted.
std::wstring DayText(std::int64_t time)
{
    try {
        return TimeStamp().FromNanoseconds(time).FormatLocal(L"%A, %x");
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TimeTick ChooseTimeTick(double minimumSpacing)
{
    // From one day on the table is skipped. For example, a spacing of 1.5 days gives ceil = 2, a
    // step of two days with a single minor tick.
    if (minimumSpacing >= double(kNanosecondsPerDay)) {
        const double days = std::ceil(minimumSpacing / double(kNanosecondsPerDay));
        // A spacing beyond any time range the program holds still gives a usable step.
        const double capped = std::min(days, 106751.0);
        return {std::int64_t(capped) * kNanosecondsPerDay, 1};
    }
    for (const TimeTick& tick : kTicks)
        if (double(tick.Step) > minimumSpacing)
            return tick;
    // Only a NaN spacing gets here, because it fails every comparison above.
    return kTicks[std::size(kTicks) - 1];
}

std::int64_t NextLocalMidnight(std::int64_t midnight)
{
    const std::int64_t next = midnight + 24 * kHour;
    int hour = 0;
    // A local hour of 23 after 24 hours means the day was 25 hours long, and a local hour of 1
    // means it was 23 hours long. A failed lookup keeps 24 hours.
    if (!LocalHour(next, &hour))
        return next;
    if (hour == 23)
        return midnight + 25 * kHour;
    if (hour == 1)
        return midnight + 23 * kHour;
    return next;
}

TimeAxisPlan PlanTimeAxis(const TimeAxisRange& range)
{
    TimeAxisPlan plan;
    const std::int64_t t0 = range.From;
    const std::int64_t t1 = range.To;
    // An empty plan comes back for no width, an empty or inverted range, or a scale that is zero,
    // negative or NaN (the negated test catches NaN).
    if (range.Width <= 0 || t1 <= t0 || !(range.PixelsPerNs > 0))
        return plan;
    // Nanoseconds per label slot when labels fill 70 % of the width. For example, width 700, label
    // width 70 and a 70 s range give a spacing of 10 s; the 10 s step is not strictly greater, so
    // the 30 s step with 3 minors is chosen.
    const double spacing = double(t1 - t0) / (range.Width * 0.7 / std::max(1, range.LabelWidth));
    plan.Tick = ChooseTimeTick(spacing);
    const std::int64_t step = plan.Tick.Step;
    const double minor = double(step) / plan.Tick.Minor;

    // w0 is t0 minus its remainder modulo the step, measured from the document start, from 0 or
    // from the local day start. For example, step 10 s, t0 = 37 s and Zero alignment give w0 = 30
    // s.
    std::int64_t w0 = 0;
    switch (range.Alignment) {
    case TimeAxisAlignment::DocumentStart: w0 = t0 - Mod(t0 - range.DocumentStart, step); break;
    case TimeAxisAlignment::Zero: w0 = t0 - Mod(t0, step); break;
    case TimeAxisAlignment::LocalMidnight: {
        const std::int64_t dayStart = DayStart(t0);
        const std::int64_t tod = t0 - dayStart;
        w0 = dayStart + tod - Mod(tod, step);
        break;
    }
    }

    // Pixel x of w0, usually left of Left. It is advanced by whole minor intervals in double and
    // rounded only for output, so rounding errors don't add up.
    double d = range.Left - double(t0 - w0) * range.PixelsPerNs;
    int e = int(std::lround(d));
    for (std::int64_t w = w0; w < t1; w += step) {
        plan.Majors.push_back({w, e});
        // Each major adds exactly Minor minor columns, the last of which lands on the next major.
        // DrawTimeAxis relies on this count to walk MinorX alongside Majors.
        for (int k = 0; k < plan.Tick.Minor; ++k) {
            d += range.PixelsPerNs * minor;
            e = int(std::lround(d));
            plan.MinorX.push_back(e);
        }
    }

    if (range.Alignment == TimeAxisAlignment::LocalMidnight) {
        const std::int64_t firstDay = DayStart(t0);
        // Midnights are walked from t0's local day start through t1 inclusive; only those at or
        // after t0 are kept.
        for (std::int64_t m = firstDay; m <= t1; m = NextLocalMidnight(m))
            if (m >= t0)
                plan.MidnightX.push_back(int(std::lround(range.PixelsPerNs * double(m - t0) + range.Left)));
        plan.SecondDay = DayStart(t1) != firstDay;
    }
    return plan;
}

int DrawTimeAxis(plat::DC& dc, const RECT* rect, std::int64_t t0, std::int64_t t1, const TimeAxisContext& context)
{
    // Pen, font, clip and text settings changed below are undone by RestoreDC on both return
    // paths.
    const int saved = dc.SaveDC();
    const COLORREF textColour = context.Printing ? RGB(0, 0, 0) : plat::GetSysColor(COLOR_WINDOWTEXT);
    const double factor = context.Printing ? context.PrintScale : 1.0;
    const plat::Font* tickFont = context.TickFont != nullptr ? context.TickFont : GetBoldFont();
    const plat::Font* dayFont = context.DayFont != nullptr ? context.DayFont : GetDefaultFont();
    dc.SelectObject(plat::Pen(PS_SOLID, 1, textColour));
    if (tickFont != nullptr && !tickFont->IsEmpty())
        dc.SelectObject(*tickFont);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const int tmH = metrics.tmHeight;
    // Two text lines: the day band on top and the tick labels at the bottom, plus 8 pixels for the
    // separator and the ticks.
    const int height = 2 * tmH + 8;
    if (rect == nullptr) {
        dc.RestoreDC(saved);
        return height;
    }

    // The clip reaches LabelRoomLeft pixels left of rect, so the label of a tick near the left
    // edge can show.
    dc.IntersectClipRect(RECT{rect->left - std::max(0, context.LabelRoomLeft), rect->top, rect->right, rect->bottom});
    const int bottom = rect->bottom;
    // Upper text line of the axis. A rule at bottom - tmH - 7 separates it from the ticks, which
    // start one pixel lower.
    const RECT band{rect->left, bottom - 2 * tmH - 8, rect->right, bottom - tmH - 7};
    // Paper gets a flat light grey, the screen a gradient when layered windows are usable, else a
    // halftone. It is reused at 397 to paint over the first day's text after the last midnight.
    auto fillBand = [&](const RECT& area) {
        if (context.Printing)
            dc.FillSolidRect(area, RGB(0xF0, 0xF0, 0xF0));
        else if (CanUseLayeredWindows())
            FillGradientRoundRect(dc, area,
                                  BlendColor(plat::GetSysColor(COLOR_WINDOW), plat::GetSysColor(COLOR_BTNFACE), 1), 1,
                                  1, false);
        else
            FillHalftoneBackground(dc, area, false);
    };
    fillBand(band);
    dc.MoveTo(rect->left, bottom - tmH - 7);
    dc.LineTo(rect->right, bottom - tmH - 7);

    TimeAxisRange range;
    range.From = t0;
    range.To = t1;
    range.Left = rect->left;
    range.Width = rect->right - rect->left;
    range.PixelsPerNs = factor * context.TimeScale;
    range.Alignment = context.Alignment;
    range.DocumentStart = context.DocumentStart;
    const auto format = [&](std::int64_t time) { return context.FormatTime ? context.FormatTime(time) : std::wstring(); };
    // Measured with the tick font selected above, using t1's label as the sample width, and never
    // under 50 pixels.
    range.LabelWidth = std::max(50, int(dc.GetTextExtent(format(t1)).cx));
    const TimeAxisPlan plan = PlanTimeAxis(range);

    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);
    std::size_t minorIndex = 0;
    // Majors left of rect lose their label and tick, but their minors are still consumed so
    // minorIndex stays aligned with the major.
    for (const TimeAxisMajor& major : plan.Majors) {
        if (major.X >= rect->left) {
            const std::wstring label = format(major.Time);
            const int width = dc.GetTextExtent(label).cx;
            const int left = major.X - width / 2;
            // A label that would be cut at either end is left out; its tick stays.
            if (left >= rect->left - std::max(0, context.LabelRoomLeft) && left + width <= rect->right)
                dc.TextOut(left, bottom - tmH, label);
            // The major tick is three pixels wide; the centre line reaches one pixel further down
            // than its two sides.
            for (int dx : {-1, 1}) {
                dc.MoveTo(major.X + dx, bottom - tmH - 6);
                dc.LineTo(major.X + dx, bottom - tmH - 1);
            }
            dc.MoveTo(major.X, bottom - tmH - 6);
            dc.LineTo(major.X, bottom - tmH);
        }
        for (int k = 0; k < plan.Tick.Minor && minorIndex < plan.MinorX.size(); ++k, ++minorIndex) {
            if (plan.MinorX[minorIndex] < rect->left)
                continue;
            // Minor ticks are three pixels shorter than the major's centre line.
            dc.MoveTo(plan.MinorX[minorIndex], bottom - tmH - 6);
            dc.LineTo(plan.MinorX[minorIndex], bottom - tmH - 3);
        }
    }

    if (context.Alignment == TimeAxisAlignment::LocalMidnight) {
        for (int x : plan.MidnightX)
            FillHalftone(dc, RECT{x, band.top, x + 2, bottom - 1}, textColour, plat::GetSysColor(COLOR_WINDOW));
        int textX = band.left + 2;
        if (!context.Printing) {
            // The time of day at t0, between 6:00 and 20:00, chooses which of the two bitmaps is
            // shown. The day text then starts 12 pixels further right to clear it.
            const std::int64_t tod = t0 - DayStart(t0);
            const bool day = tod >= 6 * kHour && tod < 20 * kHour;
            DrawBitmapResource(dc, day ? 141 : 142, band.left + 2, band.top + tmH / 2 - 3, SRCCOPY);
            textX = band.left + 14;
        }
        if (dayFont != nullptr && !dayFont->IsEmpty())
            dc.SelectObject(*dayFont);
        dc.TextOut(textX, band.top, DayText(t0));
        // When t1 lies on a later day, the band right of the last midnight is refilled and the
        // second day's text is drawn there.
        if (plan.SecondDay && !plan.MidnightX.empty()) {
            const int mark = plan.MidnightX.back();
            fillBand(RECT{mark + 2, band.top, band.right, band.bottom - 1});
            dc.SetTextColor(textColour);
            dc.TextOut(mark + 4, band.top, DayText(t1));
        }
    }
    dc.RestoreDC(saved);
    return height;
}
