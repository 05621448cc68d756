#include "platform/MdiArrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plat {

namespace {

// One dimension of a window's frame.
struct Span {
    int start = 0;
    int length = 0;
};

RECT RectOf(Span x, Span y) { return RECT{x.start, y.start, x.start + x.length, y.start + y.length}; }

// The span made no longer than the room, nor shorter than the minimum, and
// moved into it. One that is still longer keeps in the room the end its
// title bar needs: its start (the top) or, with keepEnd, its end (the right
// edge, where the buttons are).
Span Fit(Span span, int room, int minimum, bool keepEnd)
{
    room = std::max(room, 0);
    span.length = std::max(std::min(span.length, room), minimum);
    if (span.length > room)
        span.start = keepEnd ? room - span.length : 0;
    else
        span.start = std::clamp(span.start, 0, room - span.length);
    return span;
}

int Part(int room, int k, int parts) { return int(std::int64_t(room) * k / parts); }

// The room split into that many parts, in order: equal shares, or where a
// share would be less than the minimum, parts of the minimum spread evenly
// from one end of the room to the other, overlapping.
std::vector<Span> Split(int room, int parts, int minimum, bool keepEnd)
{
    room = std::max(room, 0);
    std::vector<Span> spans;
    const bool shares = room / parts >= minimum;
    const int length = std::min(minimum, room);
    for (int k = 0; k < parts; ++k) {
        if (shares)
            spans.push_back(Span{Part(room, k, parts), Part(room, k + 1, parts) - Part(room, k, parts)});
        else
            spans.push_back(
                Fit(Span{parts > 1 ? Part(room - length, k, parts - 1) : 0, length}, room, minimum, keepEnd));
    }
    return spans;
}

} // namespace

namespace {

// The windows in lanes across the tiling: columns of stacked windows when
// horizontal, rows of windows side by side when vertical; the last lanes
// take the windows left over.
int WindowsInLane(int windows, int lanes, int lane)
{
    return windows / lanes + (lane >= lanes - windows % lanes ? 1 : 0);
}

// How far neighbours of that many parts of the minimum lie apart in the
// room: their share where it holds the minimum (they do not overlap), else
// the step of their spread.
int Step(int room, int parts, int minimum)
{
    room = std::max(room, 0);
    if (parts <= 1 || room / parts >= minimum)
        return room;
    return (room - std::min(minimum, room)) / (parts - 1);
}

// How well tiles in that many lanes keep the steps between overlapping
// neighbours: the least ratio of a step to the one asked for, at most 1.
double StepsKept(SIZE area, int windows, int lanes, bool horizontal, SIZE minimum, SIZE step)
{
    const int most = WindowsInLane(windows, lanes, lanes - 1);
    const int across = horizontal ? Step(area.cx, lanes, minimum.cx) : Step(area.cy, lanes, minimum.cy);
    const int along = horizontal ? Step(area.cy, most, minimum.cy) : Step(area.cx, most, minimum.cx);
    const auto kept = [](int actual, int wanted) { return wanted > 0 ? std::min(1.0, double(actual) / wanted) : 1.0; };
    const SIZE actual = horizontal ? SIZE{across, along} : SIZE{along, across};
    return std::min(kept(actual.cx, step.cx), kept(actual.cy, step.cy));
}

// The square root of the count from four windows on; where the windows
// overlap closer than the steps, the count of lanes nearest to it that keeps
// them, or else the one that comes closest.
int LaneCount(SIZE area, int windows, bool horizontal, SIZE minimum, SIZE step)
{
    const int square = windows < 4 ? 1 : int(std::sqrt(double(windows)));
    int best = square;
    double bestKept = StepsKept(area, windows, square, horizontal, minimum, step);
    for (int distance = 1; bestKept < 1.0 && distance < windows; ++distance)
        for (const int lanes : {square - distance, square + distance}) {
            if (lanes < 1 || lanes > windows)
                continue;
            const double kept = StepsKept(area, windows, lanes, horizontal, minimum, step);
            if (kept > bestKept) {
                best = lanes;
                bestKept = kept;
            }
        }
    return best;
}

} // namespace

std::vector<RECT> TileRects(SIZE area, size_t count, bool horizontal, SIZE minimum, SIZE step)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    // Across the width a window keeps its right edge in the area, down the
    // height its top.
    const int windows = int(count);
    const int lanes = LaneCount(area, windows, horizontal, minimum, step);
    const std::vector<Span> across = horizontal ? Split(area.cx, lanes, minimum.cx, true)
                                                : Split(area.cy, lanes, minimum.cy, false);
    for (int lane = 0; lane < lanes; ++lane) {
        const int inLane = WindowsInLane(windows, lanes, lane);
        const std::vector<Span> along = horizontal ? Split(area.cy, inLane, minimum.cy, false)
                                                   : Split(area.cx, inLane, minimum.cx, true);
        for (const Span& place : along)
            rects.push_back(horizontal ? RectOf(across[lane], place) : RectOf(place, across[lane]));
    }
    return rects;
}

std::vector<size_t> TileStackingOrder(const std::vector<RECT>& tiles, bool horizontal)
{
    const auto overlap = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    bool any = false;
    for (size_t a = 0; a < tiles.size() && !any; ++a)
        for (size_t b = a + 1; b < tiles.size() && !any; ++b)
            any = overlap(tiles[a], tiles[b]);
    if (!any)
        return {};
    std::vector<size_t> order(tiles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Lanes first: a column of stacked windows comes over the one to its
    // right, a row over the one above it. Inside a lane, a lower window
    // comes over a higher one and a left one over a right one.
    std::stable_sort(order.begin(), order.end(), [&tiles, horizontal](size_t a, size_t b) {
        const RECT& x = tiles[a];
        const RECT& y = tiles[b];
        if (horizontal)
            return x.left != y.left ? x.left > y.left : x.top < y.top;
        return x.top != y.top ? x.top < y.top : x.left > y.left;
    });
    return order;
}

std::vector<RECT> CascadeRects(SIZE area, size_t count, int step, SIZE minimum)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    step = std::max(step, 1);
    const int width = std::max(int(area.cx), 0);
    const int height = std::max(int(area.cy), 0);
    // Steps that still leave a window of two thirds of the area, and of the
    // minimum where the area has room for it.
    const int steps = std::max(0, std::min({int(count) - 1, std::min(width, height) / 3 / step,
                                            (width - std::min(int(minimum.cx), width)) / step,
                                            (height - std::min(int(minimum.cy), height)) / step}));
    for (size_t i = 0; i < count; ++i) {
        const int offset = int(i % size_t(steps + 1)) * step;
        rects.push_back(RectOf(Fit(Span{offset, width - steps * step}, width, minimum.cx, true),
                               Fit(Span{offset, height - steps * step}, height, minimum.cy, false)));
    }
    return rects;
}

namespace {

// An icon of no size still takes a place of one pixel.
SIZE IconPlace(SIZE icon) { return SIZE{std::max(int(icon.cx), 1), std::max(int(icon.cy), 1)}; }

// An area narrower than one icon still holds one a row.
size_t IconsPerRow(SIZE area, SIZE place) { return size_t(std::max(int(area.cx) / int(place.cx), 1)); }

} // namespace

std::vector<RECT> IconRects(SIZE area, SIZE icon, size_t count)
{
    std::vector<RECT> rects;
    const SIZE place = IconPlace(icon);
    const int width = place.cx;
    const int height = place.cy;
    const size_t perRow = IconsPerRow(area, place);
    for (size_t i = 0; i < count; ++i) {
        const int left = int(i % perRow) * width;
        const int bottom = int(area.cy) - int(i / perRow) * height;
        rects.push_back(RECT{left, bottom - height, left + width, bottom});
    }
    return rects;
}

SIZE AreaAboveIcons(SIZE area, SIZE icon, size_t count)
{
    if (count == 0)
        return area;
    const SIZE place = IconPlace(icon);
    const size_t perRow = IconsPerRow(area, place);
    const int rows = int((count + perRow - 1) / perRow);
    return SIZE{area.cx, std::max(int(area.cy) - rows * int(place.cy), 0)};
}

RECT NewWindowRect(SIZE area, SIZE window, size_t index, int step, SIZE minimum)
{
    step = std::max(step, 1);
    const Span x = Fit(Span{0, window.cx}, area.cx, minimum.cx, true);
    const Span y = Fit(Span{0, window.cy}, area.cy, minimum.cy, false);
    // The steps that keep the window inside in both directions.
    const int steps = std::max(0, std::min((int(area.cx) - x.length) / step, (int(area.cy) - y.length) / step));
    const int offset = int(index % size_t(steps + 1)) * step;
    return RectOf(Span{x.start + offset, x.length}, Span{y.start + offset, y.length});
}

RECT FitRect(SIZE area, const RECT& window, SIZE minimum)
{
    return RectOf(Fit(Span{window.left, window.right - window.left}, area.cx, minimum.cx, true),
                  Fit(Span{window.top, window.bottom - window.top}, area.cy, minimum.cy, false));
}

} // namespace plat
