#pragma once
// Inside the layer only: the exact pixels of the original platform's solid
// one-pixel pen, as rectangles to fill. Qt's aliased one-pixel lines leave
// out the right or bottom end whatever the direction, and its aliased
// ellipses are not symmetric; the program's pictures need both exact.
//
// Lines colour their start pixel and leave out their end pixel. A slanted
// line takes one pixel per step along its longer axis: the pixel whose centre
// is nearest the ideal line, a tie going to the smaller coordinate (up or
// left). The rule depends only on the pixel's position, so a line and its
// reverse cover the same pixels apart from their end pixels.

#include <QRect>
#include <QVector>

namespace plat {

// Appends the runs of the line from `from` to `to` (end pixel left out), in
// horizontal runs for lines wider than tall and vertical runs otherwise.
// Only steps inside `visible` along the longer axis are produced.
void AppendLineRuns(QPoint from, QPoint to, const QRect& visible, QVector<QRect>& runs);

// The ellipse in `box` (right and bottom edges exclusive), symmetric about
// both of the box's axes and touching its four edges: `outline` gets the
// pixels of the one-pixel outline, `inside` those enclosed by it.
void AppendEllipseRuns(const QRect& box, QVector<QRect>& outline, QVector<QRect>& inside);

} // namespace plat
