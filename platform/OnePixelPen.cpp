#include "platform/qt/OnePixelPen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

// The integer nearest to num / den (den > 0), a half going to the smaller:
// ceil(num / den - 1/2).
std::int64_t NearestRoundingHalfDown(std::int64_t num, std::int64_t den)
{
    const std::int64_t n = 2 * num - den;
    const std::int64_t d = 2 * den;
    return n >= 0 ? (n + d - 1) / d : -(-n / d);
}

} // namespace

void AppendLineRuns(QPoint from, QPoint to, const QRect& visible, QVector<QRect>& runs)
{
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    if ((dx == 0 && dy == 0) || visible.isEmpty())
        return;
    const bool wide = std::abs(dx) >= std::abs(dy);
    const std::int64_t major0 = wide ? from.x() : from.y();
    const std::int64_t minor0 = wide ? from.y() : from.x();
    const std::int64_t majorDelta = wide ? dx : dy;
    const std::int64_t minorDelta = wide ? dy : dx;
    const std::int64_t steps = std::abs(majorDelta);
    const std::int64_t dir = majorDelta > 0 ? 1 : -1;
    const std::int64_t majorLow = wide ? visible.left() : visible.top();
    const std::int64_t majorHigh = wide ? visible.right() : visible.bottom();
    const std::int64_t minorLow = wide ? visible.top() : visible.left();
    const std::int64_t minorHigh = wide ? visible.bottom() : visible.right();

    // Steps i in [0, steps) whose major coordinate major0 + dir * i is visible.
    const std::int64_t first = std::max<std::int64_t>(0, dir > 0 ? majorLow - major0 : major0 - majorHigh);
    const std::int64_t last = std::min<std::int64_t>(steps - 1, dir > 0 ? majorHigh - major0 : major0 - majorLow);
    if (first > last)
        return;

    auto addRun = [&](std::int64_t runFirst, std::int64_t runLast, std::int64_t minor) {
        if (minor < minorLow || minor > minorHigh)
            return;
        const int start = static_cast<int>(std::min(major0 + dir * runFirst, major0 + dir * runLast));
        const int length = static_cast<int>(runLast - runFirst + 1);
        const int across = static_cast<int>(minor);
        runs.append(wide ? QRect(start, across, length, 1) : QRect(across, start, 1, length));
    };
    if (minorDelta == 0) {
        addRun(first, last, minor0);
        return;
    }
    // The minor coordinate of step i is minor0 + m with m the nearest
    // integer to minorDelta * i / steps, a half going down: the smallest m
    // with 2 * steps * m >= 2 * minorDelta * i - steps. The error term e is
    // the excess of the left side over the right, kept in [0, 2 * steps);
    // since |minorDelta| <= steps, each step moves m by at most one.
    const std::int64_t twoSteps = 2 * steps;
    const std::int64_t twoDelta = 2 * minorDelta;
    std::int64_t m = NearestRoundingHalfDown(minorDelta * first, steps);
    std::int64_t e = twoSteps * m - (twoDelta * first - steps);
    std::int64_t runFirst = first;
    for (std::int64_t i = first + 1; i <= last; ++i) {
        const std::int64_t previous = m;
        e -= twoDelta;
        if (e < 0) {
            ++m;
            e += twoSteps;
        } else if (e >= twoSteps) {
            --m;
            e -= twoSteps;
        }
        if (m != previous) {
            addRun(runFirst, i - 1, minor0 + previous);
            runFirst = i;
        }
    }
    addRun(runFirst, last, minor0 + m);
}

void AppendEllipseRuns(const QRect& box, QVector<QRect>& outline, QVector<QRect>& inside)
{
    const int w = box.width();
    const int h = box.height();
    if (w <= 0 || h <= 0)
        return;
    // Pixels of each row, centred in the box. A pixel is in when its centre
    // lies in the ellipse inscribed in the box; the middle row(s) and
    // column(s) are always in, so that the ellipse touches all four edges.
    // Rows mirror each other, and so does each row about the middle.
    const double halfWidth = w / 2.0;
    const double halfHeight = h / 2.0;
    const int fewest = w % 2 == 0 ? std::min(w, 2) : 1;
    std::vector<int> counts(static_cast<size_t>(h));
    for (int j = 0; j < (h + 1) / 2; ++j) {
        const double offset = (h - 1) / 2.0 - j;
        int count = w;
        if (offset > 0.5) {
            const double ratio = offset / halfHeight;
            const double reach = halfWidth * std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
            // Column centres lie at whole offsets from the middle for odd
            // widths and at halves for even widths.
            count = w % 2 != 0 ? 1 + 2 * static_cast<int>(std::floor(reach))
                               : 2 * static_cast<int>(std::floor(reach + 0.5));
            count = std::clamp(count, fewest, w);
        }
        counts[static_cast<size_t>(j)] = count;
        counts[static_cast<size_t>(h - 1 - j)] = count;
    }
    // The outline is every pixel with a side neighbour outside the ellipse.
    auto countAt = [&](int j) { return j < 0 || j >= h ? 0 : counts[static_cast<size_t>(j)]; };
    for (int j = 0; j < h; ++j) {
        const int count = countAt(j);
        const int y = box.top() + j;
        const int left = box.left() + (w - count) / 2;
        const int enclosed = std::min({count - 2, countAt(j - 1), countAt(j + 1)});
        if (enclosed <= 0) {
            outline.append(QRect(left, y, count, 1));
            continue;
        }
        const int side = (count - enclosed) / 2;
        outline.append(QRect(left, y, side, 1));
        outline.append(QRect(left + count - side, y, side, 1));
        inside.append(QRect(left + side, y, enclosed, 1));
    }
}

} // namespace plat
