#!/usr/bin/env python3
"""Draws the main window's tool-bar pictures as XPM strips, one piece per button.

resources/bitmaps/145.xpm and 287.xpm: Zoom (Zoom In, Zoom Out, All, Cursor
Zoom) in 16 and 24 pixels; resources/bitmaps/444.xpm and 443.xpm: Mark and
Measure (Set Flags, Time Spans, Binary Signals) in 16 and 24 pixels.
Magenta is transparent. Run from the repository root.
"""

import importlib.util
import os

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("glyphs", os.path.join(_here, "make-signal-glyphs.py"))
glyphs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(glyphs)
# The tool bars' red is a little brighter than the Signals window's.
glyphs.PALETTE.update({"r": "#C02020"})


class Canvas(glyphs.Canvas):
    def disc(self, cx, cy, r, c, fill):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.set(x, y, c if d > (r - 1.2) ** 2 else fill)


def magnifier(c, ox, s, sign):
    """A lens with a handle; sign '+', '-' or None."""
    r = s * 5 // 16
    cx, cy = ox + r + 1, r + 1
    c.disc(cx, cy, r, "k", "p")
    for i in range(s * 5 // 16):
        for t in range(2):
            c.set(cx + r - 1 + i + t, cy + r - 1 + i, "b")
    if sign:
        c.hline(cx - r // 2, cx + r // 2, cy, "k")
        if sign == "+":
            c.vline(cx, cy - r // 2, cy + r // 2, "k")


def double_arrow(c, ox, s, head, colour):
    """A level line across the middle with a head of the given reach at each end."""
    m = s // 2
    c.hline(ox + 3, ox + s - 4, m, colour)
    for i in range(1, head + 1):
        c.vline(ox + 2 + i, m - i, m + i, colour)
        c.vline(ox + s - 3 - i, m - i, m + i, colour)


def all_range(c, ox, s):
    """Two arrows pointing out to a full-width bar."""
    c.vline(ox + 1, 2, s - 3, "k")
    c.vline(ox + s - 2, 2, s - 3, "k")
    double_arrow(c, ox, s, s // 5, "b")


def cursor_zoom(c, ox, s):
    """A small lens between a red and a blue cursor line."""
    c.vline(ox + 1, 0, s - 1, "r")
    c.vline(ox + s - 2, 0, s - 1, "b")
    r = s // 4
    c.disc(ox + s // 2, s // 2 - 1, r, "k", "p")
    c.hline(ox + s // 2 - r // 2, ox + s // 2 + r // 2, s // 2 - 1, "k")
    c.vline(ox + s // 2, s // 2 - 1 - r // 2, s // 2 - 1 + r // 2, "k")
    for i in range(s // 5):
        c.set(ox + s // 2 + r - 1 + i, s // 2 + r - 2 + i, "b")


def flag(c, ox, s):
    """A pole with a waving red flag."""
    c.vline(ox + 3, 1, s - 1, "k")
    h = s // 2
    for y in range(1, h):
        c.hline(ox + 4, ox + s - 3 - (1 if y in (1, h - 1) else 0), y, "r")
    c.hline(ox + 2, ox + 5, s - 1, "k")


def time_span(c, ox, s):
    """|<-->| between two cursor lines."""
    c.vline(ox + 1, 1, s - 2, "r")
    c.vline(ox + s - 2, 1, s - 2, "b")
    double_arrow(c, ox, s, s // 6, "k")


def binary(c, ox, s):
    """A square wave."""
    lo, hi = s - 3, 2
    x = ox
    level = lo
    step = s // 4
    for k in range(4):
        c.hline(x, min(x + step, ox + s - 1), level, "G")
        x += step
        if k < 3:
            nxt = hi if level == lo else lo
            c.vline(x, level, nxt, "G")
            level = nxt


def strip(s, drawings):
    c = Canvas(s * len(drawings), s)
    for i, draw in enumerate(drawings):
        draw(c, i * s, s)
    return c


ZOOM = [lambda c, o, s: magnifier(c, o, s, "+"), lambda c, o, s: magnifier(c, o, s, "-"), all_range, cursor_zoom]
MARK = [flag, time_span, binary]

if __name__ == "__main__":
    glyphs.write_xpm("resources/bitmaps/145.xpm", "zoom_bar", strip(16, ZOOM))
    glyphs.write_xpm("resources/bitmaps/287.xpm", "zoom_bar_large", strip(24, ZOOM))
    glyphs.write_xpm("resources/bitmaps/444.xpm", "mark_bar", strip(16, MARK))
    glyphs.write_xpm("resources/bitmaps/443.xpm", "mark_bar_large", strip(24, MARK))
