#include "platform/MdiArrangement.h"

#include <algorithm>
#include <cmath>

namespace plat {

std::vector<RECT> TileRects(SIZE area, size_t count, bool horizontal)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    // Lanes run across the tiling: columns of stacked windows when
    // horizontal, rows of windows side by side when vertical.
    const int lanes = count < 4 ? 1 : int(std::sqrt(double(count)));
    const int across = horizontal ? area.cx : area.cy;
    const int along = horizontal ? area.cy : area.cx;
    const int windows = int(count);
    for (int lane = 0; lane < lanes; ++lane) {
        // The last lanes take the windows left over.
        const int inLane = windows / lanes + (lane >= lanes - windows % lanes ? 1 : 0);
        const int laneStart = across * lane / lanes;
        const int laneEnd = across * (lane + 1) / lanes;
        for (int k = 0; k < inLane; ++k) {
            const int start = along * k / inLane;
            const int end = along * (k + 1) / inLane;
            rects.push_back(horizontal ? RECT{laneStart, start, laneEnd, end} : RECT{start, laneStart, end, laneEnd});
        }
    }
    return rects;
}

std::vector<RECT> CascadeRects(SIZE area, size_t count, int step)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    step = std::max(step, 1);
    // Steps that still leave a window of two thirds of the area.
    const int room = std::min(area.cx, area.cy) / 3;
    const int steps = std::min(int(count) - 1, std::max(0, room / step));
    const int width = area.cx - steps * step;
    const int height = area.cy - steps * step;
    for (size_t i = 0; i < count; ++i) {
        const int offset = int(i % size_t(steps + 1)) * step;
        rects.push_back(RECT{offset, offset, offset + width, offset + height});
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

RECT NewWindowRect(SIZE area, SIZE window, size_t index, int step)
{
    step = std::max(step, 1);
    const int width = std::min(window.cx, area.cx);
    const int height = std::min(window.cy, area.cy);
    // The steps that keep the window inside in both directions.
    const int steps = std::max(0, std::min((int(area.cx) - width) / step, (int(area.cy) - height) / step));
    const int offset = int(index % size_t(steps + 1)) * step;
    return RECT{offset, offset, offset + width, offset + height};
}

} // namespace plat
