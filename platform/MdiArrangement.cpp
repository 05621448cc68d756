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

std::vector<RECT> TileRects(SIZE area, size_t count, bool horizontal, SIZE minimum)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    // Lanes run across the tiling: columns of stacked windows when
    // horizontal, rows of windows side by side when vertical. Across the
    // width a window keeps its right edge in the area, down the height its top.
    const int lanes = count < 4 ? 1 : int(std::sqrt(double(count)));
    const int windows = int(count);
    const std::vector<Span> across = horizontal ? Split(area.cx, lanes, minimum.cx, true)
                                                : Split(area.cy, lanes, minimum.cy, false);
    for (int lane = 0; lane < lanes; ++lane) {
        // The last lanes take the windows left over.
        const int inLane = windows / lanes + (lane >= lanes - windows % lanes ? 1 : 0);
        const std::vector<Span> along = horizontal ? Split(area.cy, inLane, minimum.cy, false)
                                                   : Split(area.cx, inLane, minimum.cx, true);
        for (const Span& place : along)
            rects.push_back(horizontal ? RectOf(across[lane], place) : RectOf(place, across[lane]));
    }
    return rects;
}

std::vector<size_t> TileStackingOrder(const std::vector<RECT>& tiles)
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
    std::stable_sort(order.begin(), order.end(), [&tiles](size_t a, size_t b) {
        return tiles[a].top != tiles[b].top ? tiles[a].top < tiles[b].top : tiles[a].left > tiles[b].left;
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
