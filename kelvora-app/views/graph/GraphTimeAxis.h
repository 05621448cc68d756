#pragma once
// The graph's time axis: the tick step for a minimum label spacing, where the
// major and minor ticks, labels and local midnights of a time range fall, and
// the drawing of the axis with its day band on screen and on paper. The graph
// window supplies what depends on its document and scale through
// TimeAxisContext.

#include "core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {
class DC;
class Font;
} // namespace plat

constexpr std::int64_t kNanosecondsPerDay = 86400000000000;

struct TimeTick {
    std::int64_t Step = 0;
    int Minor = 0;
};

// The first step of the table strictly greater than the spacing (ns); from
// one day on, the spacing rounded up to whole days with one minor tick.
TimeTick ChooseTimeTick(double minimumSpacing);

// How tick times are aligned.
enum class TimeAxisAlignment {
    // Absolute times: to local midnight, with midnight marks and day texts.
    LocalMidnight,
    // Relative times of a document without relative signals: to its start.
    DocumentStart,
    // Relative times with relative signals: to time 0.
    Zero,
};

struct TimeAxisMajor {
    std::int64_t Time = 0;
    int X = 0;
};

struct TimeAxisPlan {
    TimeTick Tick;
    std::vector<TimeAxisMajor> Majors;
    std::vector<int> MinorX;
    // Local midnights inside [t0, t1] (absolute alignment only).
    std::vector<int> MidnightX;
    // t1 lies on another local day than t0 (absolute alignment only).
    bool SecondDay = false;
};

struct TimeAxisRange {
    std::int64_t From = 0;
    std::int64_t To = 0;
    int Left = 0;
    int Width = 0;
    // Pixels per nanosecond on the target (screen scale × print factor).
    double PixelsPerNs = 0;
    int LabelWidth = 50;
    TimeAxisAlignment Alignment = TimeAxisAlignment::LocalMidnight;
    std::int64_t DocumentStart = 0;
};

// Labels may fill 70 % of the width.
TimeAxisPlan PlanTimeAxis(const TimeAxisRange& range);

// The next local midnight after the midnight m, also across daylight-saving
// days (23 or 25 hours long).
std::int64_t NextLocalMidnight(std::int64_t midnight);

struct TimeAxisContext {
    bool Printing = false;
    // Horizontal factor of the print transform; 1 on screen.
    double PrintScale = 1.0;
    double TimeScale = 0;
    TimeAxisAlignment Alignment = TimeAxisAlignment::LocalMidnight;
    std::int64_t DocumentStart = 0;
    // The document's time-of-day text of a time.
    std::function<std::wstring(std::int64_t)> FormatTime;
    // Null: the shared bold and default fonts.
    const plat::Font* TickFont = nullptr;
    const plat::Font* DayFont = nullptr;
    // Free pixels left of the rectangle that tick labels may reach into, so
    // that a label centred on a tick near the left end is not cut in half.
    int LabelRoomLeft = 0;
};

// Draws the axis for [t0, t1) into the lowest lines of rect (nothing without
// a rectangle) and answers the height it needs: 2 × text height + 8. Ticks
// left of rect are left out; labels of the others may reach LabelRoomLeft
// pixels beyond its left edge, and a label that would not show whole is left
// out.
int DrawTimeAxis(plat::DC& dc, const RECT* rect, std::int64_t t0, std::int64_t t1, const TimeAxisContext& context);
